#pragma once

#include "storage/DbConnection.h"

#include <QStringList>
#include <optional>

// What a dealer sets for the years of its documents: the first invoice number and file
// progressive of a year begun with other software, and the last year whose VAT returns are
// closed (no document is dated in it or before).

struct YearStart {
    int year = 0;
    qint64 number = 1;      // the next invoice number
    qint64 progressive = 1; // the next file progressive, as ProgressiveCode counts
};

// Nothing when none is set for year. Throw DbError.
std::optional<YearStart> ReadYearStart(const DbConnection& connection, int year);
// Sets them once, before the first document of the year and after every progressive used: the
// reasons it is refused, in Italian; empty when stored. Throws DbError.
QStringList SetYearStart(const DbConnection& connection, const YearStart& start);

// 0 when no year is closed. Throw DbError.
int ClosedVatYear(const DbConnection& connection);
void SetClosedVatYear(const DbConnection& connection, int year);
