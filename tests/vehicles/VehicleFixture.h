#pragma once

// What the vehicle and lookup-editor tests share: a session on a fresh dealer database, rows
// written through the recordset, and the stored rows read back through a connection of their own.

#include "../shell/SessionFixture.h"

#include "storage/Amount.h"

#include <QSqlQuery>

namespace VehicleFixture {

using Values = QList<std::pair<const char16_t*, QVariant>>;

// A fresh dealer database that the session is connected to.
inline DbConnection openSession(DbBackend backend)
{
    Fixture::resetSession();
    DbConnection db = TestDatabases::freshDealer(backend);
    Session().Connection = db;
    return db;
}

// Adds a row and returns the key the database gave it.
inline int addRow(const DbConnection& db, const QString& table, const Values& values)
{
    DbRecordset rs;
    OpenTable(rs, db, table);
    rs.AddNew();
    const int key = rs.Fields(QString::fromLatin1(Schema::findTable(table)->key)).Value().toInt();
    for (const auto& [column, value] : values)
        rs.Fields(column).setValue(value);
    rs.Update();
    return key;
}

inline int addCode(const DbConnection& db, const char* table, const char16_t* column, const QString& text)
{
    return addRow(db, QString::fromLatin1(table), {{column, text}});
}

inline QString reference(const DbConnection& db, const char* table)
{
    return Schema::tableReference(db.backend(), QString::fromLatin1(table));
}

// One column of a stored row, read by its key.
inline QVariant stored(const DbConnection& db, const char* table, int key, const char16_t* column)
{
    DbRecordset rs;
    const QString keyColumn = QString::fromLatin1(Schema::findTable(QString::fromLatin1(table))->key);
    OpenTable(rs, db, QString::fromLatin1(table),
              QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(reference(db, table), keyColumn), {key});
    if (rs.RecordCount() != 1)
        return QStringLiteral("<%1 rows>").arg(rs.RecordCount());
    return rs.Fields(column).Value();
}

inline int count(const DbConnection& db, const char* table, const QString& where = {}, const QVariantList& binds = {})
{
    QSqlQuery query = db.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(reference(db, table)) +
                                  (where.isEmpty() ? QString() : u' ' + where),
                              binds);
    query.next();
    return query.value(0).toInt();
}

// The catalogue IDs fitted to a vehicle, in row order.
inline QList<int> fitted(const DbConnection& db, int vehicle)
{
    QSqlQuery query = db.exec(
        QStringLiteral("SELECT ID_EQUIPAG FROM %1 WHERE ID_CNT = ? ORDER BY ID").arg(reference(db, "ACCESSORI")),
        {vehicle});
    QList<int> ids;
    while (query.next())
        ids << query.value(0).toInt();
    return ids;
}

inline void fit(const DbConnection& db, int vehicle, int equipment)
{
    addRow(db, QStringLiteral("ACCESSORI"), {{u"ID_CNT", vehicle}, {u"ID_EQUIPAG", equipment}});
}

inline QVariant amount(qint64 whole)
{
    return QVariant::fromValue(Amount{whole * Amount::Scale});
}

} // namespace VehicleFixture
