#pragma once

// What the sale tests share: a dealer database with a company header, clients of the three
// kinds and vehicles in stock, written through the recordset, and the stored rows read back.

#include "TestDatabases.h"
#include "core/printing/PrintLayer.h"
#include "core/shell/SessionState.h"
#include "storage/Amount.h"
#include "storage/OpenTable.h"

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <memory>

namespace SaleFixture {

using Values = QList<std::pair<const char16_t*, QVariant>>;

inline QVariant addRow(const DbConnection& db, const char* table, const Values& values)
{
    DbRecordset rs;
    OpenTable(rs, db, QString::fromLatin1(table));
    rs.AddNew();
    const QVariant key = rs.Fields(QString::fromLatin1(Schema::findTable(QString::fromLatin1(table))->key)).Value();
    for (const auto& [column, value] : values)
        rs.Fields(column).setValue(value);
    rs.Update();
    return key;
}

inline QVariant euros(qint64 whole)
{
    return QVariant::fromValue(Amount{whole * Amount::Scale});
}

inline constexpr char DealerVat[] = "02456780713";

struct Dealer {
    QVariant privateClient; // ROSSI MARIO, a fiscal code only
    QVariant company;       // TRASPORTI DAUNI S.R.L., a VAT number and a recipient code
    QVariant soleTrader;    // VERDI LUCIA, a VAT number and her own fiscal code
    QVariant usedCar;       // FG652NY, in stock for 100 days
    QVariant newCar;        // GA001AA, new, in stock for 10 days
};

inline Dealer seed(const DbConnection& db, const QDate& today)
{
    addRow(db, "intesta",
           {{u"Intesta", QStringLiteral("AUTOSALONE DAUNIA S.R.L.")},
            {u"Indiriz", QStringLiteral("VIALE MICHELANGELO 120")},
            {u"Cap", QStringLiteral("71121")},
            {u"Citta", QStringLiteral("FOGGIA")},
            {u"Prov", QStringLiteral("FG")},
            {u"Piva", QLatin1String(DealerVat)},
            {u"CodFisc", QLatin1String(DealerVat)}});
    Dealer d;
    const Values address{{u"Indirizzo", QStringLiteral("VIA ROMA 12")},
                         {u"Citta", QStringLiteral("ROMA")},
                         {u"Cap", euros(184)},
                         {u"Provincia", QStringLiteral("RM")}};
    d.privateClient = addRow(db, "CLIENTI",
                             Values{{u"Cognome", QStringLiteral("ROSSI")},
                                    {u"Nome", QStringLiteral("MARIO")},
                                    {u"CodiceFiscale", QStringLiteral("RSSMRA70A01H501S")}} +
                                 address);
    d.company = addRow(db, "CLIENTI",
                       Values{{u"RagioneSociale", QStringLiteral("TRASPORTI DAUNI S.R.L.")},
                              {u"Cognome", QStringLiteral("BIANCHI")},
                              {u"PIVA", QStringLiteral("09876543217")},
                              {u"CodiceFiscale", QStringLiteral("09876543217")},
                              {u"CodiceDestinatario", QStringLiteral("M5UXCR1")}} +
                           address);
    d.soleTrader = addRow(db, "CLIENTI",
                          Values{{u"Cognome", QStringLiteral("VERDI")},
                                 {u"Nome", QStringLiteral("LUCIA")},
                                 {u"PIVA", QStringLiteral("01122334459")},
                                 {u"CodiceFiscale", QStringLiteral("VRDLCU85M41F205J")},
                                 {u"PEC", QStringLiteral("lucia.verdi@pec.example.it")}} +
                              address);
    d.usedCar = addRow(db, "VEICOLI",
                       {{u"TARGA", QStringLiteral("FG652NY")},
                        {u"DESCRIZIONE", QStringLiteral("FIAT PANDA 1.2 EASY")},
                        {u"TELAIO", QStringLiteral("ZFA31200000123456")},
                        {u"PREZZO", euros(8500)},
                        {u"DCARICO", today.addDays(-100)}});
    d.newCar = addRow(db, "VEICOLI",
                      {{u"TARGA", QStringLiteral("GA001AA")},
                       {u"DESCRIZIONE", QStringLiteral("TOYOTA YARIS HYBRID")},
                       {u"PREZZO", euros(21900)},
                       {u"NUOVO", qint16(1)},
                       {u"DCARICO", today.addDays(-10)}});
    return d;
}

inline QString reference(const DbConnection& db, const char* table)
{
    return Schema::tableReference(db.backend(), QString::fromLatin1(table));
}

inline int count(const DbConnection& db, const char* table)
{
    QSqlQuery query = db.exec(QStringLiteral("SELECT COUNT(*) FROM ") + reference(db, table));
    query.next();
    return query.value(0).toInt();
}

// One column of the row of table whose key is key.
inline QVariant stored(const DbConnection& db, const char* table, const QVariant& key, const char16_t* column)
{
    DbRecordset rs;
    const QString keyColumn = QString::fromLatin1(Schema::findTable(QString::fromLatin1(table))->key);
    OpenTable(rs, db, QString::fromLatin1(table),
              QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(reference(db, table), keyColumn), {key});
    return rs.Eof() ? QStringLiteral("<no row>") : rs.Fields(column).Value();
}

// Every row of every dealer table a database of the version has, by the columns it had then.
inline QStringList contentsAt(const DbConnection& db, int version)
{
    QStringList rows;
    for (const TableDef& table : Schema::dealerTables()) {
        if (table.since > version)
            continue;
        QStringList columns{QLatin1String(table.key), QLatin1String(Schema::RowVersionColumn)};
        for (const ColumnDef& column : table.columns)
            if (Schema::hasAt(column, version))
                columns << QLatin1String(column.name);
        QSqlQuery query = db.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                      .arg(columns.join(QStringLiteral(", ")),
                                           Schema::tableReference(db.backend(), QLatin1String(table.name)),
                                           QLatin1String(table.key)));
        while (query.next()) {
            QStringList values{QLatin1String(table.name)};
            for (int i = 0; i < query.record().count(); ++i)
                values << (query.isNull(i) ? QStringLiteral("NULL") : query.value(i).toString());
            rows << values.join(u'|');
        }
    }
    return rows;
}

// A new session on a fresh dealer database seeded on today (db, dealer), its documents in a new
// temporary folder (folder, the session's archive folder), printed in Times New Roman 8.
inline void StartSaleSession(DbBackend backend, const QDate& today, DbConnection& db, Dealer& dealer,
                             std::unique_ptr<QTemporaryDir>& folder)
{
    Session() = SessionState();
    Printing() = PrintState{};
    db = connectTo(TestDatabases::server(backend), TestDatabases::createFresh(backend));
    dealer = seed(db, today);
    folder = std::make_unique<QTemporaryDir>();
    SessionState& s = Session();
    s.Connection = db;
    s.ArchivePath = folder->path() + u'/';
    s.BaseFontName = QStringLiteral("Times New Roman");
    s.BaseFontSize = 8;
}

} // namespace SaleFixture
