// The spreadsheet writer: a sheet of typed cells written as .xlsx, read back by openpyxl, and as
// Italian CSV; either whole or not at all.
#include "SheetReadBack.h"
#include "TestDatabases.h"
#include "core/printing/PdfWriter.h"
#include "core/printing/Spreadsheet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Turns a count of cents into an Amount by multiplying by Amount::Scale / 100 units per cent. For
// example, euros(850000) is 8,500.00 euros, which the xlsx test reads back as 8500.0 and the CSV
// writes as 8500,00.
Amount euros(qint64 cents)
{
    return Amount{cents * (Amount::Scale / 100)};
}

// The sheet has a title, a header row, three data rows and one totals row, so the xlsx read-back
// sees six rows. The first customer holds a semicolon and double quotes to exercise CSV quoting,
// and the second holds letters outside Latin-1. The third row has an empty SheetCell date and a
// null QString customer, which come back as null xlsx cells and as nothing between CSV separators.
Sheet sample()
{
    Sheet s;
    s.title = QStringLiteral("REGISTRO DOCUMENTI 2026");
    s.headers = {QStringLiteral("NUMERO"), QStringLiteral("DATA"), QStringLiteral("CLIENTE"), QStringLiteral("TOTALE")};
    // Widths follow the headers' order; the 40 for CLIENTE is what the read-back check on column C
    // above 39 relies on.
    s.widths = {8, 12, 40, 14};
    s.rows = {
        {qint64(1), QDate(2026, 3, 2), QStringLiteral("ROSSI MARIO; \"IL ROSSO\""), euros(850000)},
        {qint64(2), QDate(2026, 3, 9), QStringLiteral("Łukasz Żółć"), euros(123456789)},
        {qint64(3), SheetCell{}, QString(), euros(5)},
    };
    // The total is the sum of the three rows: 850000 + 123456789 + 5 = 124306794 cents, which is
    // 1,243,067.94. The label sits in the first column, with two empty cells before the amount.
    s.totals = {{QStringLiteral("TOTALE"), SheetCell{}, SheetCell{}, euros(124306794)}};
    return s;
}

// Returns an empty array when the file cannot be opened, so a missing file fails the byte
// comparison instead of stopping the test.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class SpreadsheetTest final : public QObject {
    Q_OBJECT

private slots:
    // Writes the sample as .xlsx and reads it back through SheetReadBack. It returns rows, bold
    // flags, number formats and column widths as JSON, or an "error" key when reading failed.
    void xlsxReadBack()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("registro.xlsx"));
        WriteXlsx(sample(), path);
        const QJsonObject read = SheetReadBack::Read(path);
        QVERIFY2(!read.contains(QStringLiteral("error")), qPrintable(read.value(QStringLiteral("error")).toString()));
        const QJsonArray rows = read.value(QStringLiteral("rows")).toArray();
        // The six rows are title, headers, three data rows and totals; index 2 is the first data
        // row.
        QCOMPARE(rows.size(), 6);
        QCOMPARE(rows[0].toArray()[0].toString(), QStringLiteral("REGISTRO DOCUMENTI 2026"));
        QCOMPARE(rows[1].toArray()[3].toString(), QStringLiteral("TOTALE"));
        const QJsonArray first = rows[2].toArray();
        // Integers and amounts come back as numbers and the date as ISO text, while its display
        // format is checked separately below as dd/mm/yyyy.
        QCOMPARE(first[0].toDouble(), 1.0);
        QCOMPARE(first[1].toString(), QStringLiteral("2026-03-02"));
        QCOMPARE(first[2].toString(), QStringLiteral("ROSSI MARIO; \"IL ROSSO\""));
        QCOMPARE(first[3].toDouble(), 8500.0);
        QCOMPARE(rows[3].toArray()[2].toString(), QStringLiteral("Łukasz Żółć"));
        QCOMPARE(rows[3].toArray()[3].toDouble(), 1234567.89);
        // The empty date and the null customer of the third data row must be empty cells, not
        // empty strings.
        QVERIFY(rows[4].toArray()[1].isNull());
        QVERIFY(rows[4].toArray()[2].isNull());
        QCOMPARE(rows[5].toArray()[3].toDouble(), 1243067.94);

        // bold and formats are indexed [row][column] like rows: the title, headers and totals are
        // bold and the data rows are not.
        const QJsonArray bold = read.value(QStringLiteral("bold")).toArray();
        QVERIFY(bold[0].toArray()[0].toBool());
        QVERIFY(bold[1].toArray()[2].toBool());
        QVERIFY(!bold[2].toArray()[2].toBool());
        QVERIFY(bold[5].toArray()[3].toBool());
        const QJsonArray formats = read.value(QStringLiteral("formats")).toArray();
        QCOMPARE(formats[2].toArray()[3].toString(), QStringLiteral("#,##0.00"));
        QCOMPARE(formats[5].toArray()[3].toString(), QStringLiteral("#,##0.00"));
        QCOMPARE(formats[2].toArray()[1].toString(), QStringLiteral("dd/mm/yyyy"));
        const QJsonObject widths = read.value(QStringLiteral("widths")).toObject();
        // Column C is CLIENTE, so its width reflects the requested 40.
        QVERIFY(widths.value(QStringLiteral("C")).toDouble() > 39);
        // Only the file itself is left in the folder.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("registro.xlsx")});
    }

    // The CSV uses semicolons, CRLF line ends, dd/mm/yyyy dates and a decimal comma with no
    // thousands separator. A field containing a semicolon or a quote is enclosed in quotes, with
    // each inner quote doubled. The name outside Latin-1 is written as UTF-8.
    void csv()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("registro.csv"));
        WriteCsv(sample(), path);
        // The title line carries no trailing separators, while the totals row keeps all four
        // fields, with empty ones between.
        QCOMPARE(bytesOf(path), QByteArray("\xEF\xBB\xBF"
                                           "REGISTRO DOCUMENTI 2026\r\n"
                                           "NUMERO;DATA;CLIENTE;TOTALE\r\n"
                                           "1;02/03/2026;\"ROSSI MARIO; \"\"IL ROSSO\"\"\";8500,00\r\n"
                                           "2;09/03/2026;") +
                                    QStringLiteral("Łukasz Żółć").toUtf8() +
                                    QByteArray(";1234567,89\r\n"
                                               "3;;;0,05\r\n"
                                               "TOTALE;;;1243067,94\r\n"));
    }

    // A file that cannot be written whole is not there at all, and an older one stays as it was.
    void wholeOrNothing_data()
    {
        // One row per writer, so the same failure check runs for both formats.
        QTest::addColumn<bool>("xlsx");
        QTest::newRow("xlsx") << true;
        QTest::newRow("csv") << false;
    }
    void wholeOrNothing()
    {
        QFETCH(bool, xlsx);
        QTemporaryDir folder;
        const QString path = folder.filePath(xlsx ? QStringLiteral("r.xlsx") : QStringLiteral("r.csv"));
        // An older file already at the target path, whose five bytes must survive the failed
        // write.
        QFile older(path);
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write("older");
        older.close();
        const TestDatabases::FilePermissionsHold permissions;
        // The folder is left with read and execute but no write, so nothing new can be created in
        // it, not even a file beside the target.
        QVERIFY(QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        try {
            // Either writer must throw PrintError; returning normally reaches QFAIL.
            xlsx ? WriteXlsx(sample(), path) : WriteCsv(sample(), path);
            QFAIL("written into a folder that cannot be written");
        } catch (const PrintError& error) {
            // The message must begin with the path in native separators, inside quotes.
            QVERIFY2(
                QString::fromUtf8(error.what())
                    .startsWith(QStringLiteral("IMPOSSIBILE SCRIVERE IL FILE \"") + QDir::toNativeSeparators(path)),
                error.what());
        }
        // Write permission is given back before listing, so QTemporaryDir can remove the folder
        // afterwards.
        QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Only the older file is left: no partial or extra file remains, and its content is
        // unchanged.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});
        QCOMPARE(bytesOf(path), QByteArray("older"));
    }
};

// A core application is enough, since no widget is shown.
QTEST_GUILESS_MAIN(SpreadsheetTest)
#include "tst_spreadsheet.moc"
