/*
 * A window for appointments kept in the AGENDA table, opened into the shared recordset
 * Session().Agenda. The grid model reads its cells straight from that recordset. The buttons move
 * the recordset's cursor, and ShowAppointment copies the current row into the calendar and the
 * three text boxes. SALVA writes the boxes into the current or pending new row and then refills
 * the grid. FillAgendaGrid leaves no row current, so navigation, a double click or NUOVO must come
 * before SALVA or ELIMINA act on a row. Each recordset call goes through attempt, which yields an
 * error on failure, so a failing step is skipped and the rest still runs.
 */
#include "gui/agenda/AGENDA.h"

#include "core/shell/FailureCause.h"
#include "core/shell/SessionState.h"
#include "gui/shell/AskBox.h"
#include "gui/ui/Controls.h"
#include "gui/ui/Theme.h"
#include "storage/Attempt.h"
#include "storage/OpenTable.h"

#include <QAbstractTableModel>
#include <QCalendarWidget>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include <array>

namespace {

struct GridColumn {
    // The caption shown in the grid's header.
    const char* header;
    // The recordset column whose values fill this grid column.
    const char16_t* column;
    int width; // pixels at 96 dpi
};

// Places at 96 dpi.
namespace Place {
constexpr QSize Window{1075, 495};
constexpr QRect Calendar1{8, 24, 445, 270};
constexpr QPoint DataLabel{8, 4};
constexpr QRect Text1{8, 320, 150, 30};
constexpr QRect Text2{166, 320, 287, 30};
constexpr QRect Text12{8, 376, 445, 58};
// Each text box's caption stands this many pixels above its top-left corner.
constexpr int LabelRise = 18;
constexpr QRect MSF1{495, 24, 550, 410};
constexpr int ButtonTop = 444;
constexpr QSize NavigationButton{105, 40};
// The left edges of the "<<", "<", ">" and ">>" buttons, in that order.
constexpr int NavigationLefts[] = {8, 121, 234, 348};
constexpr QSize CommandButton{130, 40};
constexpr int CommandLefts[] = {495, 635, 775, 915};
// The order is relied on elsewhere. data() formats column 1 as a date, and GridDoubleClicked reads
// column 0 as the ID and column 1 as the date.
constexpr std::array<GridColumn, 5> Grid{{
    {"NR", u"ID", 33},
    {"DATA", u"DATA", 100},
    {"ORA", u"ORARIO", 87},
    {"NOME", u"NOME", 133},
    {"MOTIVO", u"MOTIVO", 267},
}};
} // namespace Place

// A text box shows a Null column as empty; texts are shown as stored, spaces included.
QString shownText(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

// Short enough for the alert: what was not done and why; the boxes keep what was typed.
QString notDoneMessage(const QString& what, const DbError& error)
{
    // Both codes mean the recordset had no row to act on. For example, "SALVATO" gives
    // "L'APPUNTAMENTO NON E' STATO SALVATO: NESSUN APPUNTAMENTO E' SELEZIONATO."
    const QString cause = error.number() == DbCode::NoCurrentRow || error.number() == DbCode::NothingToUpdate
                              ? QStringLiteral("NESSUN APPUNTAMENTO E' SELEZIONATO")
                              : FailureCause(error);
    return QStringLiteral("L'APPUNTAMENTO NON E' STATO %1: %2.").arg(what, cause);
}

} // namespace

// The rows of Session().Agenda as they were at the last refill; cells are read from the
// recordset when the view draws them.
class AgendaGridModel final : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void refill()
    {
        // Resetting tells the view to drop every cached row and header before the counts change.
        beginResetModel();
        DbRecordset& agenda = Session().Agenda;
        // Cleared first, so a failed read leaves an empty grid rather than stale row indices.
        m_rows = 0;
        attempt([&] {
            for (size_t i = 0; i < Place::Grid.size(); ++i)
                m_columns[i] = agenda.columnIndex(Place::Grid[i].column);
            m_rows = agenda.rowCount();
        });
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(Place::Grid.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        QVariant value;
        // A cell that cannot be read shows as empty instead of stopping the drawing.
        if (attempt([&] { value = Session().Agenda.valueAt(index.row(), m_columns[size_t(index.column())]); }))
            return QString();
        if (value.isNull())
            return QString();
        if (index.column() == 1)
            return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        return value.toString();
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < int(Place::Grid.size()))
            return QString::fromLatin1(Place::Grid[size_t(section)].header);
        return {};
    }

private:
    int m_rows = 0;
    // The recordset index of each grid column, valid only after refill().
    std::array<int, Place::Grid.size()> m_columns{};
};

AGENDA::AGENDA(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("AGENDA"));
    setWindowTitle(QStringLiteral("AGENDA APPUNTAMENTI"));
    setFixedSize(Place::Window);
    Theme::paintForm(this, Theme::WindowRed);

    Controls::newLabel(this, QStringLiteral("Data:"), QRect(Place::DataLabel, QSize()));
    Calendar1 = new QCalendarWidget(this);
    Calendar1->setObjectName(QStringLiteral("Calendar1"));
    Calendar1->setGeometry(Place::Calendar1);
    Calendar1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);

    auto textArea = [this](const QString& name, const QString& caption, const QRect& place) {
        Controls::newLabel(this, caption, QRect(place.topLeft() - QPoint(0, Place::LabelRise), QSize()));
        return Controls::newTextArea(this, name, place);
    };
    Text1 = textArea(QStringLiteral("Text1"), QStringLiteral("Orario:"), Place::Text1);
    Text2 = textArea(QStringLiteral("Text2"), QStringLiteral("Nome:"), Place::Text2);
    Text12 = textArea(QStringLiteral("Text12"), QStringLiteral("Motivo:"), Place::Text12);

    m_grid = new AgendaGridModel(this);
    MSF1 = new QTableView(this);
    MSF1->setObjectName(QStringLiteral("MSF1"));
    MSF1->setGeometry(Place::MSF1);
    MSF1->setModel(m_grid);
    MSF1->setSelectionBehavior(QAbstractItemView::SelectRows);
    MSF1->setSelectionMode(QAbstractItemView::SingleSelection);
    MSF1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSF1->verticalHeader()->hide();
    MSF1->setFont(Theme::font(9, false));
    for (size_t i = 0; i < Place::Grid.size(); ++i)
        MSF1->setColumnWidth(int(i), Place::Grid[i].width);

    auto button = [this](const char* name, const char* caption, int left, QSize size) {
        return Controls::newButton(this, QLatin1String(name), QString::fromLatin1(caption),
                                   QRect(QPoint(left, Place::ButtonTop), size), Theme::ButtonRed, Theme::font(9.75));
    };
    Command5 = button("Command5", "<<", Place::NavigationLefts[0], Place::NavigationButton);
    Command6 = button("Command6", "<", Place::NavigationLefts[1], Place::NavigationButton);
    Command7 = button("Command7", ">", Place::NavigationLefts[2], Place::NavigationButton);
    Command8 = button("Command8", ">>", Place::NavigationLefts[3], Place::NavigationButton);
    Command1 = button("Command1", "NUOVO", Place::CommandLefts[0], Place::CommandButton);
    Command3 = button("Command3", "SALVA", Place::CommandLefts[1], Place::CommandButton);
    Command2 = button("Command2", "ELIMINA", Place::CommandLefts[2], Place::CommandButton);
    Command4 = button("Command4", "FINE", Place::CommandLefts[3], Place::CommandButton);

    connect(Command5, &QPushButton::clicked, this, &AGENDA::MoveToFirst);
    connect(Command6, &QPushButton::clicked, this, &AGENDA::MoveBack);
    connect(Command7, &QPushButton::clicked, this, &AGENDA::MoveForward);
    connect(Command8, &QPushButton::clicked, this, &AGENDA::MoveToLast);
    connect(Command1, &QPushButton::clicked, this, &AGENDA::NewAppointment);
    connect(Command3, &QPushButton::clicked, this, &AGENDA::SaveAppointment);
    connect(Command2, &QPushButton::clicked, this, &AGENDA::DeleteAppointment);
    connect(Command4, &QPushButton::clicked, this, &QWidget::close);
    connect(MSF1, &QTableView::doubleClicked, this, &AGENDA::GridDoubleClicked);

    SessionState& s = Session();
    Calendar1->setSelectedDate(s.Today);
    // The calendar starts on today's date. A table that fails to open still yields a window, with
    // an empty grid.
    attempt([&] { OpenTable(s.Agenda, s.Connection, QStringLiteral("AGENDA"), QStringLiteral("DATA")); });
    FillAgendaGrid();
    Theme::centreOnScreen(this);
}

void AGENDA::FillAgendaGrid()
{
    m_grid->refill();
    // No row is current afterwards: the cursor stands past the last row.
    DbRecordset& agenda = Session().Agenda;
    // Moving past the last row makes SALVA without a current row end in the "no appointment
    // selected" message.
    attempt([&] { agenda.MoveLast(); });
    attempt([&] { agenda.MoveNext(); });
}

void AGENDA::ShowAppointment()
{
    DbRecordset& agenda = Session().Agenda;
    attempt([&] {
        const QVariant date = agenda.Fields(u"DATA").Value();
        if (!date.isNull()) // a row without a date leaves the calendar where it is
            Calendar1->setSelectedDate(date.toDate());
    });
    attempt([&] { Text1->setPlainText(shownText(agenda.Fields(u"ORARIO").Value())); });
    attempt([&] { Text2->setPlainText(shownText(agenda.Fields(u"NOME").Value())); });
    attempt([&] { Text12->setPlainText(shownText(agenda.Fields(u"MOTIVO").Value())); });
}

void AGENDA::FindAppointment(const QString& number)
{
    DbRecordset& agenda = Session().Agenda;
    // The scan starts from the first row and compares each ID as text with number. If no row
    // matches, the cursor ends past the last row and the boxes keep what they showed.
    if (attempt([&] { agenda.MoveFirst(); }))
        return;
    for (;;) {
        bool past = true;
        // A failure to read the end-of-rows flag also ends the search.
        if (attempt([&] { past = agenda.Eof(); }) || past)
            return;
        bool found = false;
        attempt([&] { found = agenda.Fields(u"ID").Value().toString() == number; });
        if (found) {
            ShowAppointment();
            return;
        }
        if (attempt([&] { agenda.MoveNext(); }))
            return;
    }
}

void AGENDA::GridDoubleClicked(const QModelIndex& index)
{
    const QString date = m_grid->index(index.row(), 1).data().toString().trimmed();
    // Skips rows whose date cell is empty, which includes rows with a Null date and cells that
    // failed to read.
    if (date.isEmpty())
        return;
    FindAppointment(m_grid->index(index.row(), 0).data().toString().trimmed());
}

void AGENDA::MoveToFirst()
{
    attempt([] { Session().Agenda.MoveFirst(); });
    ShowAppointment();
}

void AGENDA::MoveBack()
{
    DbRecordset& agenda = Session().Agenda;
    // Stepping back from the first row lands before it; the next step brings the cursor back to
    // the first row, so the boxes keep showing a real row.
    attempt([&] { agenda.MovePrevious(); });
    attempt([&] {
        if (agenda.Bof())
            agenda.MoveFirst();
    });
    ShowAppointment();
}

void AGENDA::MoveForward()
{
    DbRecordset& agenda = Session().Agenda;
    // Stepping past the last row is undone by the next step, which moves back to the last row.
    attempt([&] { agenda.MoveNext(); });
    attempt([&] {
        if (agenda.Eof())
            agenda.MoveLast();
    });
    ShowAppointment();
}

void AGENDA::MoveToLast()
{
    attempt([] { Session().Agenda.MoveLast(); });
    ShowAppointment();
}

void AGENDA::NewAppointment()
{
    Calendar1->setFocus();
    // AddNew leaves the boxes as they are, so SALVA stores whatever they show. If AddNew fails,
    // the cursor stays where it was.
    if (const auto error = attempt([] { Session().Agenda.AddNew(); }))
        AskBox(QStringLiteral("IMPOSSIBILE INIZIARE UN NUOVO APPUNTAMENTO: %1.").arg(FailureCause(*error)), QString(),
               QString(), QString(), QString());
}

void AGENDA::SaveAppointment()
{
    DbRecordset& agenda = Session().Agenda;
    // All four values and Update run in one attempt, so a failure in any step stops the steps
    // after it.
    const auto error = attempt([&] {
        agenda.Fields(u"DATA").setValue(Calendar1->selectedDate());
        agenda.Fields(u"ORARIO").setValue(Text1->toPlainText());
        agenda.Fields(u"NOME").setValue(Text2->toPlainText());
        agenda.Fields(u"MOTIVO").setValue(Text12->toPlainText());
        agenda.Update();
    });
    if (error) {
        // The row stays as it is, pending or current, so that "SALVA" can be pressed again.
        AskBox(notDoneMessage(QStringLiteral("SALVATO"), *error), QString(), QString(), QString(), QString());
        return;
    }
    // Refilling shows the saved row in the grid and leaves no row current.
    FillAgendaGrid();
}

void AGENDA::DeleteAppointment()
{
    // Only the answer numbered 1 goes on to delete.
    if (AskBox(QStringLiteral("SEI SICURO"), QStringLiteral("ELIMINO RECORD"), QStringLiteral("ANNULLA"), QString(),
               QString()) != 1)
        return;
    if (const auto error = attempt([] { Session().Agenda.Delete(); })) {
        AskBox(notDoneMessage(QStringLiteral("ELIMINATO"), *error), QString(), QString(), QString(), QString());
        return;
    }
    // The boxes return to the defaults of a blank appointment: today, "00:00:00" and empty texts.
    Calendar1->setSelectedDate(Session().Today);
    Text1->setPlainText(QStringLiteral("00:00:00"));
    Text2->setPlainText(QString());
    Text12->setPlainText(QString());
    FillAgendaGrid();
}
