/*
 * Lists the vehicles that a stock query returns for a number of days typed by the user, and lets
 * one be picked by double click. FillStock runs the query into m_rows with the spin box value and
 * today's date, then hands those rows to StockList, which copies plate, description, load date and
 * a day count into its own rows for the grid. The window closes only through a double click, which
 * accepts and keeps that row's key, or through "FINE", which rejects.
 */
#include "gui/sales/StockAgeWindow.h"

#include "core/sales/Sale.h"
#include "core/shell/Clock.h"
#include "core/shell/CommonRoutines.h"
#include "core/shell/FailureCause.h"
#include "core/shell/SessionState.h"
#include "gui/shell/AskBox.h"
#include "gui/ui/Controls.h"
#include "gui/ui/Theme.h"
#include "storage/Attempt.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

namespace {

namespace Place {
constexpr QSize Window{640, 420};
constexpr QRect Days{250, 12, 80, 26};
constexpr QRect Search{340, 8, 120, 34};
constexpr QRect Grid{10, 50, 620, 290};
// One width per column, summing to 600 of the grid's 620. There must be as many entries as the
// four columns that the loop below and StockList::columnCount use.
constexpr int GridWidths[] = {110, 330, 90, 70};
constexpr QRect Close{520, 350, 110, 60};
} // namespace Place

// The vehicles a dealer looks at first: three months in stock.
constexpr int DefaultDays = 90;

} // namespace

StockAgeWindow::StockAgeWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Giacenze"));
    setWindowTitle(QStringLiteral("VEICOLI IN GIACENZA"));
    setFixedSize(Place::Window);
    Theme::paintForm(this, Theme::WindowRed);

    Controls::newLabel(this, QStringLiteral("IN STOCK DA PIU' DI GIORNI:"), QRect(10, 16, 236, 20));
    daysBox = new QSpinBox(this);
    daysBox->setObjectName(QStringLiteral("daysBox"));
    daysBox->setGeometry(Place::Days);
    // The box accepts no negative or five-digit day counts.
    daysBox->setRange(0, 9999);
    daysBox->setValue(DefaultDays);
    searchButton = Controls::newButton(this, QStringLiteral("searchButton"), QStringLiteral("CERCA"), Place::Search,
                                       Theme::ButtonRed, Theme::font(9.75));
    m_stock = new StockList(this);
    stockGrid = new QTableView(this);
    stockGrid->setObjectName(QStringLiteral("stockGrid"));
    stockGrid->setGeometry(Place::Grid);
    stockGrid->setModel(m_stock);
    stockGrid->verticalHeader()->hide();
    stockGrid->verticalHeader()->setDefaultSectionSize(18);
    for (int column = 0; column < 4; ++column)
        stockGrid->setColumnWidth(column, Place::GridWidths[column]);
    stockGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    stockGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    stockGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    stockGrid->setTabKeyNavigation(false);
    stockGrid->setWordWrap(false);
    stockGrid->setFont(Theme::font(8.25, false));
    closeButton = Controls::newButton(this, QStringLiteral("closeButton"), QStringLiteral("FINE"), Place::Close,
                                      Theme::ButtonRed, Theme::font(9.75));

    connect(searchButton, &QPushButton::clicked, this, &StockAgeWindow::FillStock);
    // Enter, or leaving the box, runs the search too, so a typed number takes effect without
    // "CERCA".
    connect(daysBox, &QSpinBox::editingFinished, this, &StockAgeWindow::FillStock);
    connect(stockGrid, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // keyAt gives Null for a row outside the list.
        m_chosen = m_stock->keyAt(index.row());
        // Accepted tells the caller that chosen() holds a key. "FINE" closes with Rejected and
        // leaves it Null, since only this handler sets it.
        done(Accepted);
    });
    connect(closeButton, &QPushButton::clicked, this, [this] { done(Rejected); });

    // The list is already filled with the default 90 days when the window first appears.
    FillStock();
    daysBox->setFocus();
    Theme::centreOnScreen(this);
}

void StockAgeWindow::FillStock()
{
    // attempt returns the caught error instead of throwing, and the user is told its cause, as in
    // "IMPOSSIBILE LEGGERE I VEICOLI: <cause>.".
    if (const auto error =
            attempt([&] { OpenVehiclesInStockOver(m_rows, Session().Connection, daysBox->value(), Today()); }))
        Alert(QStringLiteral("IMPOSSIBILE LEGGERE I VEICOLI: ") + FailureCause(*error) + u'.');
    m_stock->fill(m_rows, Today());
}

void StockList::fill(DbRecordset& vehicles, const QDate& today)
{
    // The reset makes attached views drop the old rows and ask again for counts and data once
    // endResetModel runs.
    beginResetModel();
    m_rows.clear();
    attempt([&] {
        const int count = vehicles.rowCount();
        const auto value = [&](int row, QStringView column) {
            return vehicles.valueAt(row, vehicles.columnIndex(column));
        };
        // All rows are sized first, so the loop fills them in place by index.
        m_rows.resize(size_t(count));
        for (int row = 0; row < count; ++row) {
            Row& r = m_rows[size_t(row)];
            r.key = value(row, u"ID_CNT");
            r.plate = TextOf(value(row, u"TARGA"));
            r.description = TextOf(value(row, u"DESCRIZIONE"));
            r.loaded = value(row, u"DCARICO").toDate();
            // When DaysInStock gives no count for the load date, the row shows 0 days.
            r.days = DaysInStock(r.loaded, QDate(), today).value_or(0);
        }
    });
    endResetModel();
}

QVariant StockList::keyAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].key : QVariant();
}

int StockList::rowCount(const QModelIndex& parent) const
{
    // The model is a flat table: any valid parent has no child rows or columns.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int StockList::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant StockList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const Row& row = m_rows[size_t(index.row())];
    // Checked before the display role, so the days column is right-aligned for every role that
    // asks for alignment.
    if (role == Qt::TextAlignmentRole && index.column() == 3)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 0:
        return row.plate;
    case 1:
        return row.description;
    case 2:
        return TextOf(row.loaded);
    case 3:
        return QString::number(row.days);
    }
    return {};
}

QVariant StockList::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QString Captions[] = {QStringLiteral("TARGA"), QStringLiteral("DESCRIZIONE"), QStringLiteral("CARICO"),
                                       QStringLiteral("GIORNI")};
    // The bounds check keeps Captions indexed only within its four entries. Other orientations and
    // roles fall back to the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
        return Captions[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}
