#pragma once

#include "storage/DbBackend.h"
#include "storage/Schema.h"

#include <QVariant>

// A column's values as callers see them and as each backend stores them. Callers see an
// integer for keys, whole numbers and flags, an Amount for amounts, a QDate for dates and a
// QString for texts. SQLite stores amounts as their ten-thousandths and dates as ISO text;
// PostgreSQL as exact numerics and dates (the column types are SqlDialect's).
namespace ColumnValues {

// Whether a value is written and bound as NULL, the same on every backend and as Qt's drivers
// take it: no value, a null text or null bytes, an invalid date, time or date and time.
bool isNull(const QVariant& value);

// A value as the server returned it, turned into what callers see. Rows keep the server's
// values and convert them as they are read, so a walk pays only for the columns it reads;
// values already converted (rows written through the recordset) pass unchanged. A column that
// is not one of the table's (nullptr) passes its values unchanged.
QVariant fromStorage(DbBackend backend, const ColumnDef* column, const QVariant& raw);

// A value a caller wrote, checked and normalised for its column. Throws DbError:
// ConversionFailed for a value that is not of the column's kind, ValueTooLong for a text over
// the column's limit.
QVariant normalised(const ColumnDef& column, const QVariant& value);

// A normalised value as it is bound into a statement for the backend.
QVariant toStorage(DbBackend backend, const QVariant& value);

} // namespace ColumnValues
