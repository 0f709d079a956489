/*
 * Stores what a dealer sets for its document years: a start row per year in INIZIOANNO, and the
 * closed VAT year in the intesta header row. SetYearStart checks three things inside one
 * transaction: no start stored for the year, no document of that year, and a progressive above
 * every one used in FATTURE and SCARTI. It appends the row only when all three hold.
 */
#include "core/sales/DocumentYear.h"

#include "core/sales/Invoice.h"
#include "storage/DbTransaction.h"
#include "storage/OpenTable.h"

namespace {

const QString YearStarts = QStringLiteral("INIZIOANNO");
const QString Header = QStringLiteral("intesta");

QString reference(const DbConnection& connection, const QString& table)
{
    return Schema::tableReference(connection.backend(), table);
}

// Reads column N of the first row. No row, or a null value such as MAX over an empty table, gives
// 0.
qint64 single(const DbConnection& connection, const QString& statement, const QVariantList& binds)
{
    DbRecordset row;
    OpenTable(row, connection, QString(), statement, binds);
    return row.Eof() ? 0 : row.Fields(u"N").Value().toLongLong();
}

} // namespace

std::optional<YearStart> ReadYearStart(const DbConnection& connection, int year)
{
    DbRecordset row;
    OpenTable(row, connection, YearStarts,
              QStringLiteral("SELECT * FROM %1 WHERE ANNO = ?").arg(reference(connection, YearStarts)), {year});
    if (row.Eof())
        return std::nullopt;
    return YearStart{year, row.Fields(u"NUMERO").Value().toLongLong(), row.Fields(u"PROGRESSIVO").Value().toLongLong()};
}

QStringList SetYearStart(const DbConnection& connection, const YearStart& start)
{
    QStringList problems;
    // This check returns before the transaction is opened.
    if (start.number < 1 || start.progressive < 1)
        return {QStringLiteral("IL NUMERO E IL PROGRESSIVO DEVONO ESSERE MAGGIORI DI ZERO")};
    DbTransaction transaction(connection);
    // Each failed check adds its reason, so the user sees all of them at once.
    if (ReadYearStart(connection, start.year))
        problems << QStringLiteral("I PRIMI NUMERI DEL %1 SONO GIA' STATI IMPOSTATI: SI IMPOSTANO UNA VOLTA SOLA")
                        .arg(start.year);
    const QString invoices = reference(connection, QStringLiteral("FATTURE"));
    if (single(connection, QStringLiteral("SELECT COUNT(*) AS N FROM %1 WHERE ANNO = ?").arg(invoices), {start.year}))
        problems << QStringLiteral("ESISTE GIA' UN DOCUMENTO DEL %1: I PRIMI NUMERI SI IMPOSTANO PRIMA DEL PRIMO "
                                   "DOCUMENTO DELL'ANNO")
                        .arg(start.year);
    const qint64 used = std::max(
        single(connection, QStringLiteral("SELECT MAX(PROGRESSIVO) AS N FROM %1").arg(invoices), {}),
        single(
            connection,
            QStringLiteral("SELECT MAX(PROGRESSIVO) AS N FROM %1").arg(reference(connection, QStringLiteral("SCARTI"))),
            {}));
    // For example, with 36 used, shown as "00010", a start progressive of 36 is refused and 37 is
    // accepted.
    if (start.progressive <= used)
        problems << QStringLiteral("IL PROGRESSIVO %1 E' GIA' STATO USATO: L'ULTIMO USATO E' %2")
                        .arg(ProgressiveCode(start.progressive), ProgressiveCode(used));
    if (!problems.isEmpty())
        return problems;
    AppendRows(connection, YearStarts,
               {QStringLiteral("ANNO"), QStringLiteral("NUMERO"), QStringLiteral("PROGRESSIVO")},
               {{start.year, start.number, start.progressive}});
    transaction.Commit();
    return {};
}

int ClosedVatYear(const DbConnection& connection)
{
    DbRecordset header;
    OpenTable(header, connection, Header, QLatin1String(Schema::HiddenKeyColumn));
    return header.Eof() ? 0 : header.Fields(u"AnnoIvaChiuso").Value().toInt();
}

void SetClosedVatYear(const DbConnection& connection, int year)
{
    DbRecordset header;
    OpenTable(header, connection, Header, QLatin1String(Schema::HiddenKeyColumn));
    // With no header row one is added, so the closed year can be stored.
    if (header.Eof())
        header.AddNew();
    // A year of 0 or below is stored as null, which ClosedVatYear reads back as 0.
    header.Fields(u"AnnoIvaChiuso").setValue(year > 0 ? QVariant(year) : QVariant());
    header.Update();
}
