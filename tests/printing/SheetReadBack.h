#pragma once

// A spreadsheet read back by Python's openpyxl, a reader of .xlsx that is not the program's: each
// row of a sheet as its cells, and what the tests look at besides the values.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

namespace SheetReadBack {

// {"rows": [[cell...]...], "bold": [[bool...]...], "formats": [[text...]...], "widths": {"A": n},
// "names": [sheet names]} of the sheet at index, with every cell as JSON (a date as "YYYY-MM-DD");
// an object with "error" when it cannot be read.
inline QJsonObject Read(const QString& path, int index = 0)
{
    static const char script[] = R"(
import json, sys, datetime, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[int(sys.argv[2])]
def value(v):
    if isinstance(v, datetime.datetime): return v.date().isoformat()
    return v
rows = [[value(c.value) for c in row] for row in sheet.iter_rows()]
bold = [[bool(c.font and c.font.b) for c in row] for row in sheet.iter_rows()]
formats = [[c.number_format for c in row] for row in sheet.iter_rows()]
widths = {k: d.width for k, d in sheet.column_dimensions.items()}
print(json.dumps({"rows": rows, "bold": bold, "formats": formats, "widths": widths, "names": book.sheetnames}))
)";
    QProcess python;
    // Debian's own Python, which python3-openpyxl installs into.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(script), path, QString::number(index)});
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return {{QStringLiteral("error"), QString::fromUtf8(python.readAllStandardError())}};
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

} // namespace SheetReadBack
