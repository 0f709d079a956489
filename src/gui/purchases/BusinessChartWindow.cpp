/*
 * Shows one year's business month by month. A bar chart shows vehicles bought and sold, with
 * revenue and margin lines in thousands of euros. A thirteen-row table repeats the same figures
 * with a year total, and a line gives today's stock value. Every change of the year spin box calls
 * ShowYear, which rereads the BusinessYear from the session connection, builds a new chart to
 * replace the old one and rewrites the table cells; the constructor calls it once for the current
 * year. STAMPA hands the whole window to the WindowPrinter seam.
 */
#include "gui/purchases/BusinessChartWindow.h"

#include "core/shell/Clock.h"
#include "core/shell/CommonRoutines.h"
#include "core/shell/FailureCause.h"
#include "core/shell/SessionState.h"
#include "gui/shell/AskBox.h"
#include "gui/shell/WindowPrinter.h"
#include "gui/ui/Controls.h"
#include "gui/ui/Theme.h"
#include "storage/Attempt.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QValueAxis>

namespace {

// Places at 96 dpi.
namespace Place {
constexpr QSize Window{1100, 600};
constexpr QRect Year{70, 10, 90, 26};
constexpr QRect Chart{10, 46, 560, 490};
constexpr QRect Figures{580, 46, 510, 352};
// Widths of the six table columns in order, 490 of the table's 510 pixels.
constexpr int FigureWidths[] = {88, 70, 62, 100, 100, 70};
constexpr QRect Stock{580, 408, 510, 60};
constexpr QRect Print{760, 540, 160, 50};
constexpr QRect Close{930, 540, 160, 50};
} // namespace Place

QString whole(Amount amount)
{
    // Rounded to whole euros and written in the user's locale, so 12345.67 shows as 12,346 in an
    // English locale and 12.346 in an Italian one.
    return QLocale().toString(amount.toDouble(), 'f', 0);
}

} // namespace

BusinessChartWindow::BusinessChartWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Andamento"));
    setWindowTitle(QStringLiteral("ANDAMENTO DELL'ATTIVITA'"));
    setFixedSize(Place::Window);
    Theme::paintForm(this, Theme::WindowRed);

    Controls::newLabel(this, QStringLiteral("ANNO:"), QRect(10, 14, 0, 0));
    yearBox = new QSpinBox(this);
    yearBox->setObjectName(QStringLiteral("yearBox"));
    yearBox->setGeometry(Place::Year);
    yearBox->setRange(2000, 2100);
    // Set before the valueChanged connection exists, so this value loads nothing by itself.
    yearBox->setValue(Today().year());

    chartView = new QChartView(this);
    chartView->setObjectName(QStringLiteral("chartView"));
    chartView->setGeometry(Place::Chart);
    chartView->setRenderHint(QPainter::Antialiasing);

    // Rows 0 to 11 hold the months and row 12 holds the year's totals.
    figuresGrid = new QTableWidget(13, 6, this);
    figuresGrid->setObjectName(QStringLiteral("figuresGrid"));
    figuresGrid->setGeometry(Place::Figures);
    figuresGrid->setHorizontalHeaderLabels({QStringLiteral("MESE"), QStringLiteral("ACQUIST."), QStringLiteral("VEND."),
                                            QStringLiteral("RICAVI €"), QStringLiteral("MARGINE €"),
                                            QStringLiteral("GG. MEDI")});
    figuresGrid->verticalHeader()->hide();
    figuresGrid->verticalHeader()->setDefaultSectionSize(24);
    for (int column = 0; column < 6; ++column)
        figuresGrid->setColumnWidth(column, Place::FigureWidths[column]);
    figuresGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    figuresGrid->setSelectionMode(QAbstractItemView::NoSelection);
    figuresGrid->setFont(Theme::font(8.25, false));

    stockLabel = Controls::newLabel(this, QString(), Place::Stock);
    stockLabel->setObjectName(QStringLiteral("stockLabel"));
    stockLabel->setWordWrap(true);
    QPalette yellow = stockLabel->palette();
    yellow.setColor(QPalette::WindowText, Theme::LightYellow);
    stockLabel->setPalette(yellow);

    printButton = Controls::newButton(this, QStringLiteral("printButton"), QStringLiteral("STAMPA"), Place::Print,
                                      Theme::ButtonRed, Theme::font(9.75));
    closeButton = Controls::newButton(this, QStringLiteral("closeButton"), QStringLiteral("FINE"), Place::Close,
                                      Theme::ButtonRed, Theme::font(9.75));

    // Every change of year rebuilds the chart, the table cells and the stock line.
    connect(yearBox, &QSpinBox::valueChanged, this, &BusinessChartWindow::ShowYear);
    connect(printButton, &QPushButton::clicked, this, [this] { Seam<WindowPrinter>::current().Print(*this); });
    connect(closeButton, &QPushButton::clicked, this, [this] { done(Accepted); });
    setTabOrder(yearBox, printButton);
    setTabOrder(printButton, closeButton);

    // The first load has to be called explicitly, because the year was set before the connection.
    ShowYear();
    yearBox->setFocus();
    Theme::centreOnScreen(this);
}

void BusinessChartWindow::ShowYear()
{
    // Reset first, so a failed read shows an empty year instead of the previous year's figures.
    m_year = BusinessYear{};
    if (const auto error = attempt([&] { m_year = ReadBusinessYear(Session().Connection, yearBox->value()); }))
        Alert(QStringLiteral("IMPOSSIBILE LEGGERE L'ANDAMENTO: ") + FailureCause(*error) + u'.');

    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("ANNO %1").arg(yearBox->value()));
    chart->setTitleFont(Theme::font(9.75));
    auto* bought = new QBarSet(QStringLiteral("Acquistati"));
    auto* sold = new QBarSet(QStringLiteral("Venduti"));
    auto* bars = new QBarSeries;
    auto* revenue = new QLineSeries;
    revenue->setName(QStringLiteral("Ricavi (migliaia di €)"));
    auto* margin = new QLineSeries;
    margin->setName(QStringLiteral("Margine (migliaia di €)"));
    QStringList months;
    // The ranges start at 1 vehicle and 0 to 1 thousand euros, so a year with no figures still
    // gets a non-empty axis; lowest stays 0 unless some month's revenue or margin is negative.
    int mostVehicles = 1;
    double highest = 1;
    double lowest = 0;
    Amount revenueTotal;
    Amount marginTotal;
    int boughtTotal = 0;
    int soldTotal = 0;
    // Each month read adds one category, one value to each bar set and one point to each line.
    for (const BusinessMonth& m : std::as_const(m_year.months)) {
        const QString name = QLocale().standaloneMonthName(m.month, QLocale::ShortFormat).toUpper();
        months << name;
        *bought << m.bought;
        *sold << m.sold;
        mostVehicles = std::max({mostVehicles, m.bought, m.sold});
        // Revenue and margin are drawn in thousands, so 12,500.00 euros becomes 12.5.
        const double thousands = m.revenue.toDouble() / 1000;
        const double left = m.margin.toDouble() / 1000;
        *revenue << QPointF(m.month - 1, thousands);
        *margin << QPointF(m.month - 1, left);
        highest = std::max({highest, thousands, left});
        lowest = std::min({lowest, thousands, left});
        // Totals are summed on the integer units of Amount, so the double conversion used for
        // drawing adds no rounding to them.
        revenueTotal.units += m.revenue.units;
        marginTotal.units += m.margin.units;
        boughtTotal += m.bought;
        soldTotal += m.sold;

        // The row comes from the month number, so January goes to row 0.
        const int row = m.month - 1;
        const QStringList cells{name,
                                QString::number(m.bought),
                                QString::number(m.sold),
                                whole(m.revenue),
                                whole(m.margin),
                                m.averageDays ? QLocale().toString(*m.averageDays, 'f', 0) : QStringLiteral("-")};
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            item->setTextAlignment(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
            figuresGrid->setItem(row, column, item);
        }
    }
    // The last column has no yearly figure and stays empty.
    const QStringList totals{QStringLiteral("ANNO"), QString::number(boughtTotal), QString::number(soldTotal),
                             whole(revenueTotal),    whole(marginTotal),           QString()};
    for (int column = 0; column < totals.size(); ++column) {
        auto* item = new QTableWidgetItem(totals[column]);
        // The totals row uses Theme::font without the false that the grid's font passes, which
        // sets it apart from the month rows.
        item->setFont(Theme::font(8.25));
        item->setTextAlignment(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
        figuresGrid->setItem(12, column, item);
    }
    bars->append(bought);
    bars->append(sold);
    chart->addSeries(bars);
    chart->addSeries(revenue);
    chart->addSeries(margin);
    auto* monthAxis = new QBarCategoryAxis;
    monthAxis->append(months);
    monthAxis->setLabelsFont(Theme::font(7, false));
    chart->addAxis(monthAxis, Qt::AlignBottom);
    auto* countAxis = new QValueAxis;
    // Five ticks on whole numbers: a top that is not a multiple of four labels 2.25 as "2".
    countAxis->setTickCount(5);
    // Rounds the top up to the multiple of four above mostVehicles, so the five ticks fall on
    // whole numbers: 7 gives (7 + 4) / 4 * 4 = 8, with ticks 0, 2, 4, 6 and 8, while 8 gives 12
    // and the minimum of 1 gives 4.
    countAxis->setRange(0, (mostVehicles + 4) / 4 * 4);
    countAxis->setLabelFormat(QStringLiteral("%d"));
    countAxis->setTitleText(QStringLiteral("veicoli"));
    chart->addAxis(countAxis, Qt::AlignLeft);
    auto* euroAxis = new QValueAxis;
    // Leaves ten percent of headroom above the highest point; the bottom is the lowest value, 0 at
    // most.
    euroAxis->setRange(lowest, highest * 1.1);
    euroAxis->setTitleText(QStringLiteral("migliaia di €"));
    chart->addAxis(euroAxis, Qt::AlignRight);
    // The series are attached only after all three axes are in the chart; the bars use the left
    // count axis and the lines the right euro axis, and both share the month axis.
    bars->attachAxis(monthAxis);
    bars->attachAxis(countAxis);
    for (QLineSeries* line : {revenue, margin}) {
        line->attachAxis(monthAxis);
        line->attachAxis(euroAxis);
    }
    chart->legend()->setAlignment(Qt::AlignBottom);
    // setChart releases the previous chart without deleting it, so the old chart is deleted here
    // once the new one is in place; otherwise each year change would leave one behind.
    QChart* old = chartView->chart();
    chartView->setChart(chart);
    delete old;

    // Stock value and count come from the same read as the year but describe today, whatever year
    // is chosen.
    stockLabel->setText(QStringLiteral("VALORE DELLO STOCK OGGI (ACQUISTO PIU' COSTI): € %1 - %2 VEICOLI IN STOCK")
                            .arg(EuroText(m_year.stockValue))
                            .arg(m_year.inStock));
}
