/*
 * Shows the used-car registers in a fixed dialog: a summary of the period report for a month,
 * quarter or year, and the stock book of a date range. The constructor builds the controls, starts
 * on the current quarter of the current year, and takes the margin method stored for the company.
 * Each change of kind, year or period rereads the report through ShowSummary. The four commands
 * read first, through readReport or readStockBook, and then hand the sheets to print or write.
 * Those two record the paths they produced in m_written only when they succeed. Choosing a method
 * stores it at once and redraws the summary.
 */
#include "gui/purchases/RegistersWindow.h"

#include "core/company/CompanyHeader.h"
#include "core/printing/PdfWriter.h"
#include "core/printing/TableDocument.h"
#include "core/purchases/Purchase.h"
#include "core/shell/Clock.h"
#include "core/shell/CommonRoutines.h"
#include "core/shell/FailureCause.h"
#include "core/shell/SessionState.h"
#include "gui/shell/AskBox.h"
#include "gui/shell/PrintedDocument.h"
#include "gui/ui/Controls.h"
#include "gui/ui/DatePicker.h"
#include "gui/ui/Theme.h"
#include "storage/Attempt.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>

namespace {

// Places at 96 dpi.
namespace Place {
constexpr QSize Window{700, 470};
constexpr QRect Kind{10, 40, 150, 26};
constexpr QRect Year{170, 40, 90, 26};
constexpr QRect Period{270, 40, 180, 26};
constexpr QRect Method{460, 40, 230, 26};
constexpr QRect Summary{10, 76, 680, 110};
constexpr QRect ReportPdf{10, 192, 330, 44};
constexpr QRect ReportSheet{360, 192, 330, 44};
constexpr QRect From{10, 296, 140, 26};
constexpr QRect To{160, 296, 140, 26};
constexpr QRect StockPdf{10, 332, 330, 44};
constexpr QRect StockSheet{360, 332, 330, 44};
constexpr QRect Close{580, 400, 110, 56};
// Captions sit this many pixels above their control's top edge: the Kind box at y 40 gets
// "PERIODO:" at y 22.
constexpr int LabelRise = 18;
} // namespace Place

// The euro sign and a space put in front of EuroText, for the summary lines.
QString euro(Amount amount)
{
    return QStringLiteral("€ ") + EuroText(amount);
}

QString companyName()
{
    // The company heading from the "Intesta" field, trimmed; a blank heading falls back to the
    // window title, so printed registers always carry a heading.
    const QString name = ReadCompanyHeader().value(QStringLiteral("Intesta")).toString().trimmed();
    return name.isEmpty() ? QStringLiteral("REGISTRI DELL'USATO") : name;
}

} // namespace

RegistersWindow::RegistersWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("RegistriUsato"));
    setWindowTitle(QStringLiteral("REGISTRI DELL'USATO"));
    setFixedSize(Place::Window);
    Theme::paintForm(this, Theme::WindowRed);
    // Puts a caption label LabelRise pixels above the control placed at place.
    auto caption = [this](const QString& text, const QRect& place) {
        Controls::newLabel(this, text, QRect(place.topLeft() - QPoint(0, Place::LabelRise), QSize()));
    };
    auto combo = [this](const char* name, const QRect& place) {
        auto* box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setGeometry(place);
        return box;
    };
    // Every command button gets the same red style and 9.75 pt font.
    auto button = [this](const char* name, const char* text, const QRect& place) {
        return Controls::newButton(this, QString::fromLatin1(name), QString::fromUtf8(text), place, Theme::ButtonRed,
                                   Theme::font(9.75));
    };

    kindBox = combo("kindBox", Place::Kind);
    // Each item carries its PeriodKind as an int; FillPeriods and period() read it back through
    // currentData.
    kindBox->addItem(QStringLiteral("MESE"), int(PeriodKind::Month));
    kindBox->addItem(QStringLiteral("TRIMESTRE"), int(PeriodKind::Quarter));
    kindBox->addItem(QStringLiteral("ANNO"), int(PeriodKind::Year));
    caption(QStringLiteral("PERIODO:"), Place::Kind);
    yearBox = new QSpinBox(this);
    yearBox->setObjectName(QStringLiteral("yearBox"));
    yearBox->setGeometry(Place::Year);
    yearBox->setRange(2000, 2100);
    caption(QStringLiteral("ANNO:"), Place::Year);
    // The period box stays empty until FillPeriods fills it for the chosen kind.
    periodBox = combo("periodBox", Place::Period);
    methodBox = combo("methodBox", Place::Method);
    // The item data is the method's code string; MarginMethodOf turns currentData back into a
    // MarginMethod wherever the report is read or saved.
    methodBox->addItem(QStringLiteral("ANALITICO (PER VEICOLO)"), MarginMethodCode(MarginMethod::Analytic));
    methodBox->addItem(QStringLiteral("GLOBALE (PER PERIODO)"), MarginMethodCode(MarginMethod::Global));
    methodBox->setToolTip(QStringLiteral("Come si calcola il margine (art. 36 D.L. 41/1995): scelta dell'azienda"));
    caption(QStringLiteral("METODO DEL MARGINE:"), Place::Method);
    summaryLabel = Controls::newLabel(this, QString(), Place::Summary);
    summaryLabel->setObjectName(QStringLiteral("summaryLabel"));
    summaryLabel->setWordWrap(true);
    summaryLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette yellow = summaryLabel->palette();
    yellow.setColor(QPalette::WindowText, Theme::LightYellow);
    summaryLabel->setPalette(yellow);
    reportPdfButton = button("reportPdfButton", "STAMPA REGISTRO DEL PERIODO", Place::ReportPdf);
    reportSheetButton = button("reportSheetButton", "REGISTRO DEL PERIODO IN .XLSX E CSV", Place::ReportSheet);

    Controls::newLabel(this, QStringLiteral("REGISTRO DI CARICO E SCARICO DEI VEICOLI"), QRect(10, 252, 0, 0));
    fromBox = new DatePicker(this);
    fromBox->setObjectName(QStringLiteral("fromBox"));
    fromBox->setGeometry(Place::From);
    caption(QStringLiteral("DAL:"), Place::From);
    toBox = new DatePicker(this);
    toBox->setObjectName(QStringLiteral("toBox"));
    toBox->setGeometry(Place::To);
    caption(QStringLiteral("AL:"), Place::To);
    stockPdfButton = button("stockPdfButton", "STAMPA CARICO E SCARICO", Place::StockPdf);
    stockSheetButton = button("stockSheetButton", "CARICO E SCARICO IN .XLSX E CSV", Place::StockSheet);
    closeButton = button("closeButton", "FINE", Place::Close);

    // The starting values are set before any signal is connected, so none of them triggers a read;
    // the one summary comes at the end of the constructor.
    const QDate today = Today();
    yearBox->setValue(today.year());
    // Index 1 is TRIMESTRE. FillPeriods must run before the period index is set, because the box
    // is empty until then.
    kindBox->setCurrentIndex(1);
    FillPeriods();
    // (month - 1) / 3 gives the quarter's index: in August this is 7 / 3 = 2, the third quarter.
    periodBox->setCurrentIndex((today.month() - 1) / 3);
    MarginMethod method = MarginMethod::Analytic;
    // When the stored method cannot be read, the failure is ignored and the analytic method stays
    // chosen.
    attempt([&] { method = ReadMarginMethod(Session().Connection); });
    methodBox->setCurrentIndex(method == MarginMethod::Global ? 1 : 0);
    // The stock book range starts as the period shown, so at first it covers the current quarter.
    const Period shown = period();
    fromBox->setValue(shown.from);
    toBox->setValue(shown.to);

    // A new kind refills the periods first, so ShowSummary reads with the new kind and its first
    // month or quarter.
    connect(kindBox, &QComboBox::currentIndexChanged, this, [this] {
        FillPeriods();
        ShowSummary();
    });
    connect(periodBox, &QComboBox::currentIndexChanged, this, &RegistersWindow::ShowSummary);
    connect(yearBox, &QSpinBox::valueChanged, this, &RegistersWindow::ShowSummary);
    // activated fires only on a user's choice, not on setCurrentIndex, so the initial selection
    // above is never written back.
    connect(methodBox, &QComboBox::activated, this, &RegistersWindow::SaveMethod);
    connect(reportPdfButton, &QPushButton::clicked, this, &RegistersWindow::PrintReport);
    connect(reportSheetButton, &QPushButton::clicked, this, &RegistersWindow::WriteReport);
    connect(stockPdfButton, &QPushButton::clicked, this, &RegistersWindow::PrintStockBook);
    connect(stockSheetButton, &QPushButton::clicked, this, &RegistersWindow::WriteStockBook);
    connect(closeButton, &QPushButton::clicked, this, [this] { done(Accepted); });

    // The tab order follows the screen: the period row, the report commands, then the stock book
    // dates and commands, then FINE.
    QWidget* const order[] = {kindBox, yearBox, periodBox,      methodBox,        reportPdfButton, reportSheetButton,
                              fromBox, toBox,   stockPdfButton, stockSheetButton, closeButton};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    ShowSummary();
    kindBox->setFocus();
    Theme::centreOnScreen(this);
}

// Refills the period box for the chosen kind. Each month item carries its month number, and each
// quarter item carries the first month of that quarter.
void RegistersWindow::FillPeriods()
{
    const auto kind = PeriodKind(kindBox->currentData().toInt());
    // Clearing and refilling would emit currentIndexChanged several times; blocking it leaves the
    // caller to run ShowSummary once.
    const QSignalBlocker quiet(periodBox);
    periodBox->clear();
    if (kind == PeriodKind::Month)
        for (int month = 1; month <= 12; ++month)
            periodBox->addItem(QLocale().standaloneMonthName(month).toUpper(), month);
    else if (kind == PeriodKind::Quarter)
        for (int quarter = 1; quarter <= 4; ++quarter)
            periodBox->addItem(QStringLiteral("%1° TRIMESTRE").arg(quarter), quarter * 3 - 2);
    // For ANNO the box is left empty and disabled, and period() falls back to January.
    periodBox->setEnabled(kind != PeriodKind::Year);
}

// Builds the first day of the chosen month, or of the first month of the chosen quarter, and asks
// PeriodContaining for the period of the chosen kind around it: the third quarter gives day 1 of
// month 7.
Period RegistersWindow::period() const
{
    const int month = periodBox->currentData().isValid() ? periodBox->currentData().toInt() : 1;
    return PeriodContaining(PeriodKind(kindBox->currentData().toInt()), QDate(yearBox->value(), month, 1));
}

// Reads the report for the chosen period and method; on failure it alerts and returns false, and
// the caller must not use report.
bool RegistersWindow::readReport(PeriodReport& report)
{
    const MarginMethod method = MarginMethodOf(methodBox->currentData().toString());
    if (const auto error = attempt([&] { report = ReadPeriodReport(Session().Connection, period(), method); })) {
        Alert(QStringLiteral("IMPOSSIBILE LEGGERE IL PERIODO: ") + FailureCause(*error) + u'.');
        return false;
    }
    return true;
}

// Reads the same report as readReport, but a failure goes into the label instead of an alert,
// because this runs on every change of kind, year or period.
void RegistersWindow::ShowSummary()
{
    PeriodReport report;
    const MarginMethod method = MarginMethodOf(methodBox->currentData().toString());
    if (attempt([&] { report = ReadPeriodReport(Session().Connection, period(), method); })) {
        summaryLabel->setText(QStringLiteral("IMPOSSIBILE LEGGERE IL PERIODO."));
        return;
    }
    QString text = QStringLiteral("%1 - REGIME DEL MARGINE: VENDITE %2, ACQUISTI %3, COSTI %4")
                       .arg(report.period.name(), euro(report.marginSales), euro(report.marginPurchases),
                            euro(report.periodCosts));
    // Only the global method adds the line with the period's margin and the amounts carried in and
    // carried out.
    if (method == MarginMethod::Global)
        text += QStringLiteral("\nMARGINE GLOBALE %1 (RIPORTO DAL PERIODO PRECEDENTE %2, DA RIPORTARE %3)")
                    .arg(euro(report.global.margin), euro(report.global.carriedIn), euro(report.global.carriedOut));
    text += QStringLiteral("\nIVA SUL MARGINE %1 - VENDITE CON IVA 22%: IMPONIBILE %2, IVA %3")
                .arg(euro(report.marginVat), euro(report.vatTaxable), euro(report.vatTax));
    text += QStringLiteral("\nIVA DOVUTA SULLE VENDITE DEL PERIODO: %1").arg(euro(report.totalVat));
    summaryLabel->setText(text);
}

// Stores the chosen method. On failure the box still keeps the choice, and the summary is redrawn
// with it either way.
void RegistersWindow::SaveMethod()
{
    const MarginMethod method = MarginMethodOf(methodBox->currentData().toString());
    if (const auto error = attempt([&] { SaveMarginMethod(Session().Connection, method); }))
        Alert(QStringLiteral("IL METODO DEL MARGINE NON E' STATO SALVATO: ") + FailureCause(*error) + u'.');
    ShowSummary();
}

QString RegistersWindow::fileBase(const QString& name) const
{
    // A path inside the session's archive folder, without an extension; print and write add it.
    return QDir(Session().ArchivePath).filePath(name);
}

QString RegistersWindow::reportBase(const PeriodReport& report) const
{
    // The period's first and last day as yyyyMMdd, so each period has its own file name and
    // writing it again overwrites the earlier files.
    return fileBase(QStringLiteral("REGISTRO_USATO_%1_%2")
                        .arg(report.period.from.toString(QStringLiteral("yyyyMMdd")),
                             report.period.to.toString(QStringLiteral("yyyyMMdd"))));
}

void RegistersWindow::PrintReport()
{
    PeriodReport report;
    if (readReport(report))
        print(PeriodReportSheets(report), reportBase(report) + QStringLiteral(".pdf"));
}

void RegistersWindow::WriteReport()
{
    PeriodReport report;
    if (readReport(report))
        write(PeriodReportSheets(report), reportBase(report));
}

// Checks the range, reads the movements and builds one sheet with its file base. Both out
// parameters are set only when it returns true.
bool RegistersWindow::readStockBook(Sheet& sheet, QString& base)
{
    const QDate from = fromBox->value();
    const QDate to = toBox->value();
    // An invalid or reversed range is refused; from equal to to is accepted and covers a single
    // day.
    if (!from.isValid() || !to.isValid() || from > to) {
        Alert(QStringLiteral("INDICARE LE DATE DAL E AL, LA PRIMA NON DOPO LA SECONDA."));
        return false;
    }
    QList<StockMovement> book;
    if (const auto error = attempt([&] { book = ReadStockBook(Session().Connection, from, to); })) {
        Alert(QStringLiteral("IMPOSSIBILE LEGGERE I VEICOLI: ") + FailureCause(*error) + u'.');
        return false;
    }
    sheet = StockBookSheet(book, from, to);
    base = fileBase(QStringLiteral("CARICO_SCARICO_%1_%2")
                        .arg(from.toString(QStringLiteral("yyyyMMdd")), to.toString(QStringLiteral("yyyyMMdd"))));
    return true;
}

void RegistersWindow::PrintStockBook()
{
    Sheet sheet;
    QString base;
    if (readStockBook(sheet, base))
        print({sheet}, base + QStringLiteral(".pdf"));
}

void RegistersWindow::WriteStockBook()
{
    Sheet sheet;
    QString base;
    if (readStockBook(sheet, base))
        write({sheet}, base);
}

void RegistersWindow::print(const QList<Sheet>& sheets, const QString& file)
{
    try {
        // Only PrintError is caught here: its message is shown and m_written is left as it was.
        PrintTableDocument(companyName(), sheets, file);
    } catch (const PrintError& error) {
        Alert(QStringLiteral("IL REGISTRO NON E' STATO STAMPATO: ") + QString::fromUtf8(error.what()));
        return;
    }
    // m_written is replaced, not appended, so written() lists only this PDF.
    m_written = {file};
    TellUnshownDocument();
}

void RegistersWindow::write(const QList<Sheet>& sheets, const QString& base)
{
    try {
        // The .xlsx is written before the CSV. A failure of either keeps m_written from the
        // previous command, even when the .xlsx is already on disk.
        WriteXlsx(sheets, base + QStringLiteral(".xlsx"));
        WriteCsv(sheets, base + QStringLiteral(".csv"));
    } catch (const PrintError& error) {
        Alert(QString::fromUtf8(error.what()));
        return;
    }
    m_written = {base + QStringLiteral(".xlsx"), base + QStringLiteral(".csv")};
    // '\r' separates the lines of the alert: the heading and then one native path per line.
    Alert(QStringLiteral("IL REGISTRO E' STATO SCRITTO:\r") + QDir::toNativeSeparators(m_written.join(u'\r')));
}
