/*
 * Runs one SQL statement directly through an SQLite handle and packs its result rows, matching
 * Qt's SQLite driver in how values are bound and how columns are named. readSqliteRows prepares
 * the UTF-16 text and refuses trailing statements and a wrong number of values. It binds each
 * value with bindNative and collects column names, then steps through every row, storing each cell
 * by the type SQLite reports for it. Native failures go through connection.failNative, and rule
 * breaks throw DbError.
 */
#include "storage/SqliteRowReader.h"

#include "storage/ColumnValues.h"

#include <QDateTime>
#include <memory>
#include <sqlite3.h>

namespace {

// A value bound as Qt's SQLite driver binds it, so both paths find the same rows.
int bindNative(sqlite3_stmt* statement, int index, const QVariant& value)
{
    // The raw pointer is used only to reach the QByteArray without copying it.
    const void* data = value.constData();
    // Nullness is checked before the type, so a null value of any type binds SQL NULL.
    if (ColumnValues::isNull(value))
        return sqlite3_bind_null(statement, index);
    QString text;
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray& bytes = *static_cast<const QByteArray*>(data);
        return sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    // Bool binds as 32-bit integer: true becomes 1 and false 0.
    case QMetaType::Bool:
    case QMetaType::Int:
        return sqlite3_bind_int(statement, index, value.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, index, value.toDouble());
    // UInt goes to 64 bits so values above the int range keep their value.
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    case QMetaType::QDateTime:
        // Date-times become ISO text that always carries milliseconds.
        text = value.toDateTime().toString(Qt::ISODateWithMs);
        break;
    case QMetaType::QTime:
        text = value.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
        break;
    default: // texts, and dates as ISO text
        text = value.toString();
    }
    // The length is in bytes of UTF-16, two per QChar. SQLITE_TRANSIENT makes SQLite copy the
    // text, since it is a local that is destroyed on return.
    return sqlite3_bind_text16(statement, index, text.constData(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
}

} // namespace

RowsRead readSqliteRows(const DbConnection& connection, sqlite3* db, const QString& sql, const QVariantList& binds,
                        const QString& doing)
{
    sqlite3_stmt* prepared = nullptr;
    const void* tail = nullptr;
    // tail receives where the first statement ended in the UTF-16 text; it is used below to find
    // anything after it.
    const int status = sqlite3_prepare16_v2(db, sql.constData(), int(sql.size() * sizeof(QChar)), &prepared, &tail);
    // Finalizes the statement on every exit, throws included; sqlite3_finalize accepts the null
    // statement left by blank text or a failed prepare.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(prepared, sqlite3_finalize);
    if (status != SQLITE_OK)
        connection.failNative(doing);
    RowsRead result;
    if (!prepared) // nothing but blanks or comments
        return result;
    // Qt's driver runs one statement at a time, and so does this.
    if (!QStringView(sql).sliced(static_cast<const QChar*>(tail) - sql.constData()).trimmed().isEmpty())
        throw DbError(DbCode::StatementFailed, QStringLiteral("only one statement can be run at a time"), doing);
    // Every placeholder must get exactly one value; SQLite numbers parameters from 1, hence i + 1
    // below.
    if (sqlite3_bind_parameter_count(prepared) != binds.size())
        throw DbError(DbCode::StatementFailed,
                      QStringLiteral("the statement takes %1 values, %2 given")
                          .arg(sqlite3_bind_parameter_count(prepared))
                          .arg(binds.size()),
                      doing);
    for (int i = 0; i < binds.size(); ++i)
        if (bindNative(prepared, i + 1, binds[i]) != SQLITE_OK)
            connection.failNative(doing);

    // A width of 0 means the statement yields no columns, as an UPDATE does, and such statements
    // report affected rows instead.
    const int width = sqlite3_column_count(prepared);
    result.hasRows = width > 0;
    for (int i = 0; i < width; ++i) {
        // As Qt's driver names a column: without quotes, and without a table before a dot.
        QString name = QString(static_cast<const QChar*>(sqlite3_column_name16(prepared, i))).remove(u'"');
        // Only the part after the last dot is kept, so "V.TARGA" becomes "TARGA"; a name without a
        // dot is kept whole, since lastIndexOf gives -1.
        result.names << name.sliced(name.lastIndexOf(u'.') + 1);
    }
    result.rows = PackedRows(width);
    int step;
    while ((step = sqlite3_step(prepared)) == SQLITE_ROW) {
        for (int i = 0; i < width; ++i) {
            // The type is the one SQLite gives this cell, not the column's declared type, so one
            // column can mix integers and text across rows.
            switch (sqlite3_column_type(prepared, i)) {
            case SQLITE_INTEGER:
                result.rows.appendInteger(sqlite3_column_int64(prepared, i));
                break;
            case SQLITE_FLOAT:
                result.rows.appendDouble(sqlite3_column_double(prepared, i));
                break;
            case SQLITE_TEXT: {
                // As SQLite keeps it: no conversion, nothing allocated.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(prepared, i));
                if (!text)
                    connection.failNative(doing); // out of memory
                // The byte count is read after sqlite3_column_text, as SQLite requires for it to
                // describe the text just returned.
                result.rows.appendUtf8(text, size_t(sqlite3_column_bytes(prepared, i)));
                break;
            }
            case SQLITE_BLOB:
                result.rows.append(QByteArray(static_cast<const char*>(sqlite3_column_blob(prepared, i)),
                                              sqlite3_column_bytes(prepared, i)));
                break;
            // SQLITE_NULL is the remaining storage class.
            default:
                result.rows.appendNull();
            }
        }
    }
    // The loop stops on SQLITE_DONE or on any other result, and only SQLITE_DONE means every row
    // was read.
    if (step != SQLITE_DONE)
        connection.failNative(doing);
    result.count = result.rows.rowCount();
    // sqlite3_changes counts the rows changed by the latest INSERT, UPDATE or DELETE on this
    // handle.
    if (!result.hasRows)
        result.affected = sqlite3_changes(db);
    return result;
}
