/*
 * Runs a statement through libpq in one call and packs its text-format answer into PackedRows.
 * numbered rewrites each '?' to $n while copying quoted texts, quoted names and comments
 * unchanged, and parameterOf turns each bound QVariant into the text, or raw bytes, sent beside
 * the statement. readPostgresRows checks the placeholder count against the binds, executes, hands
 * failures to the connection, and for a row result reads the column names and type Oids once, then
 * converts each cell by its column's Oid in appendValue, row after row.
 */
#include "storage/PostgresRowReader.h"

#include "storage/ColumnValues.h"

#include <QDateTime>
#include <QSqlError>
#include <cctype>
#include <libpq-fe.h>
#include <memory>

namespace {

// The types whose values are not read as text (pg_type.h).
enum : Oid {
    BoolOid = 16,
    ByteaOid = 17,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    OidOid = 26,
    Float4Oid = 700,
    Float8Oid = 701,
    DateOid = 1082,
    TimeOid = 1083,
    TimestampOid = 1114,
    TimestampTzOid = 1184,
};

// The statement with its '?' numbered as PostgreSQL numbers parameters ($1, $2, ...), leaving
// those inside quoted texts and names, and comments; count receives how many there were.
QByteArray numbered(const QString& statement, int& count)
{
    const QByteArray sql = statement.toUtf8();
    QByteArray out;
    out.reserve(sql.size() + 16);
    count = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (c == '?') {
            out += '$' + QByteArray::number(++count);
            continue;
        }
        out += c;
        // end is the last byte of a quoted text or comment; bytes i+1..end are copied verbatim, so
        // a '?' inside stays, e.g. "a = ? AND b = '?'" gives "a = $1 AND b = '?'" with count 1.
        qsizetype end = i;
        if (c == '\'' || c == '"') {
            // A quote doubled stands for itself; E'...' texts also take a backslash before one.
            const auto word = [&](qsizetype at) { return at >= 0 && (std::isalnum(uchar(sql[at])) || sql[at] == '_'); };
            // Only a lone E, not one that ends a word such as "TYPE'", opens an escape text, where
            // a backslash skips the next byte so "E'it\'s ?'" ends at its last quote.
            const bool backslashes = c == '\'' && i > 0 && (sql[i - 1] == 'E' || sql[i - 1] == 'e') && !word(i - 2);
            for (end = i + 1; end < sql.size(); ++end) {
                if (backslashes && sql[end] == '\\') {
                    ++end;
                } else if (sql[end] == c) {
                    if (end + 1 < sql.size() && sql[end + 1] == c)
                        ++end;
                    else
                        break;
                }
            }
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            end = sql.indexOf('\n', i);
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            end = sql.indexOf("*/", i + 2);
            if (end >= 0)
                ++end;
        } else {
            continue;
        }
        // An unterminated text or comment, or a line comment with no newline, runs to the end of
        // the statement.
        if (end < 0 || end >= sql.size())
            end = sql.size() - 1;
        out += sql.mid(i + 1, end - i);
        i = end;
    }
    return out;
}

// A bound value as the text PostgreSQL reads for its parameter (binary for bytes); isNull
// for what ColumnValues::isNull calls null.
struct Parameter {
    QByteArray data;
    bool isNull = false;
    bool binary = false;
};

Parameter parameterOf(const QVariant& value)
{
    // isNull leaves data empty, so the value sent is nullptr with length 0.
    if (ColumnValues::isNull(value))
        return {{}, true};
    switch (value.typeId()) {
    case QMetaType::Bool: // the number a flag column holds; a boolean column reads it too
        return {value.toBool() ? QByteArrayLiteral("1") : QByteArrayLiteral("0")};
    case QMetaType::QByteArray:
        // The third field marks raw bytes, sent in binary format so they need no escaping.
        return {value.toByteArray(), false, true};
    case QMetaType::QDate:
        return {value.toDate().toString(Qt::ISODate).toLatin1()};
    case QMetaType::QDateTime:
        return {value.toDateTime().toString(Qt::ISODateWithMs).toLatin1()};
    case QMetaType::QTime:
        return {value.toTime().toString(QStringLiteral("hh:mm:ss.zzz")).toLatin1()};
    default:
        return {value.toString().toUtf8()};
    }
}

// A date as the server writes it (ISO, "2024-01-10"); anything else as Qt's driver reads it.
QVariant dateOf(const char* text, int size)
{
    // Reads n decimal digits from position from, or -1 at the first non-digit.
    const auto digits = [&](int from, int n) {
        int value = 0;
        for (int i = from; i < from + n; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    // Only an exact "YYYY-MM-DD" takes the fast path; any other form, or a zero field, goes to
    // QDate::fromString.
    if (size == 10 && text[4] == '-' && text[7] == '-') {
        const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
        if (year > 0 && month > 0 && day > 0)
            return QDate(year, month, day);
    }
    return QDate::fromString(QLatin1String(text, size), Qt::ISODate);
}

void appendValue(PackedRows& rows, Oid type, const char* text, int size)
{
    switch (type) {
    case Int2Oid:
    case Int4Oid:
        return rows.appendInt(int(std::strtol(text, nullptr, 10)));
    case Int8Oid:
    case OidOid:
        return rows.appendInteger(std::strtoll(text, nullptr, 10));
    case Float4Oid:
    case Float8Oid:
        // fromRawData wraps the server's text without copying it.
        return rows.appendDouble(QByteArray::fromRawData(text, size).toDouble());
    case BoolOid:
        // The server writes booleans in text format as 't' or 'f'.
        return rows.append(QVariant(text[0] == 't'));
    case DateOid:
        return rows.append(dateOf(text, size));
    case TimeOid:
        return rows.append(QVariant(QTime::fromString(QLatin1String(text, size), Qt::ISODateWithMs)));
    case TimestampOid:
    case TimestampTzOid:
        return rows.append(QVariant(QDateTime::fromString(QLatin1String(text, size), Qt::ISODateWithMs)));
    case ByteaOid: {
        size_t length = 0;
        // The value arrives escaped as text; libpq allocates the decoded bytes, which QByteArray
        // copies before PQfreemem releases them.
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
        rows.append(QVariant(QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(length))));
        PQfreemem(bytes);
        return;
    }
    default: // texts, and numerics as their exact text
        rows.appendUtf8(text, size_t(size));
    }
}

} // namespace

RowsRead readPostgresRows(const DbConnection& connection, pg_conn* pg, const QString& statement,
                          const QVariantList& binds, const QString& doing)
{
    int count = 0;
    const QByteArray sql = numbered(statement, count);
    // A mismatch is rejected before anything is sent to the server.
    if (count != binds.size())
        throw DbError(DbCode::StatementFailed,
                      QStringLiteral("the statement takes %1 values, %2 given").arg(count).arg(binds.size()), doing);
    std::vector<Parameter> parameters;
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    // With capacity for every bind the vector never reallocates in the loop, so the elements whose
    // data values points into stay where they are.
    parameters.reserve(size_t(count));
    for (const QVariant& bind : binds) {
        parameters.push_back(parameterOf(bind));
        const Parameter& p = parameters.back();
        // A null pointer is how libpq is told that a parameter is SQL NULL.
        values.push_back(p.isNull ? nullptr : p.data.constData());
        lengths.push_back(int(p.data.size()));
        formats.push_back(p.binary ? 1 : 0);
    }
    const std::unique_ptr<PGresult, void (*)(PGresult*)> answer(
        PQexecParams(pg, sql.constData(), count, nullptr, values.data(), lengths.data(), formats.data(), 0), PQclear);
    // A null result, when libpq could not build one, counts as a fatal error.
    const ExecStatusType status = answer ? PQresultStatus(answer.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK && status != PGRES_EMPTY_QUERY) {
        const char* state = answer ? PQresultErrorField(answer.get(), PG_DIAG_SQLSTATE) : nullptr;
        // Without a result the message is read from the connection instead.
        const QString message = QString::fromUtf8(answer ? PQresultErrorMessage(answer.get()) : PQerrorMessage(pg));
        // As Qt's driver reports it: with no SQLSTATE the connection itself failed.
        connection.fail(QSqlError(QStringLiteral("QPSQL: Unable to create query"), message.trimmed(),
                                  QSqlError::StatementError, state ? QString::fromLatin1(state) : QString()),
                        doing);
    }

    RowsRead result;
    result.hasRows = status == PGRES_TUPLES_OK;
    if (!result.hasRows) {
        const char* affected = answer ? PQcmdTuples(answer.get()) : "";
        // PQcmdTuples gives an empty string for commands that report no row count, read here as 0.
        result.affected = *affected ? std::atoi(affected) : 0;
        return result;
    }
    PGresult* rows = answer.get();
    const int width = PQnfields(rows);
    std::vector<Oid> types;
    for (int i = 0; i < width; ++i) {
        result.names << QString::fromUtf8(PQfname(rows, i));
        types.push_back(PQftype(rows, i));
    }
    result.rows = PackedRows(width);
    result.count = PQntuples(rows);
    // Cells go in row by row, width per row, the order PackedRows expects for value(row, column).
    for (int row = 0; row < result.count; ++row) {
        for (int i = 0; i < width; ++i) {
            if (PQgetisnull(rows, row, i))
                result.rows.appendNull();
            else
                appendValue(result.rows, types[size_t(i)], PQgetvalue(rows, row, i), PQgetlength(rows, row, i));
        }
    }
    return result;
}
