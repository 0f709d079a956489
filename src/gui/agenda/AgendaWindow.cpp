/*
 * Builds the appointment book window and keeps its grid, calendar and three boxes in step with the
 * appointment binding m_appointment. FillAgendaGrid reads every appointment into AgendaGridModel.
 * m_position is the current grid row, and the row count means past the last row. ShowAppointment
 * opens the key of a row in m_appointment and copies its values into the boxes; SaveAppointment
 * and DeleteAppointment hand the typed values back to the binding and act on the outcome it
 * reports. A successful change is announced through Changes(), and any AGENDA announcement makes
 * the window reread its grid through RefreshAgendaGrid.
 */
#include "gui/agenda/AgendaWindow.h"

#include "core/shell/Clock.h"
#include "core/shell/FailureCause.h"
#include "core/shell/SessionState.h"
#include "core/shell/TableChanges.h"
#include "gui/shell/AskBox.h"
#include "gui/ui/Controls.h"
#include "gui/ui/Theme.h"
#include "storage/Attempt.h"

#include <QAbstractTableModel>
#include <QCalendarWidget>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include <array>

namespace {

// One grid column: header is the text headerData returns for it, and width is the pixel width the
// constructor sets on the view.
struct GridColumn {
    const char* header;
    const char16_t* column;
    int width; // pixels at 96 dpi
};

// Places at 96 dpi.
namespace Place {
// Given to setFixedSize, so the window cannot be resized.
constexpr QSize Window{1075, 495};
constexpr QRect calendar{8, 24, 445, 270};
constexpr QPoint DataLabel{8, 4};
constexpr QRect timeBox{8, 320, 150, 30};
constexpr QRect nameBox{166, 320, 287, 30};
constexpr QRect reasonBox{8, 376, 445, 58};
// How far above its box a caption label sits: the time box at y 320 gets its "Orario:" label at y
// 302.
constexpr int LabelRise = 18;
constexpr QRect appointmentGrid{495, 24, 550, 410};
constexpr int ButtonTop = 444;
constexpr QSize NavigationButton{105, 40};
// The x of the four navigation buttons, in the order Command5 to Command8 that the constructor
// passes to newNavigationButtons.
constexpr int NavigationLefts[] = {8, 121, 234, 348};
constexpr QSize CommandButton{130, 40};
// The x of the command buttons, used in the order NUOVO, SALVA, ELIMINA, FINE.
constexpr int CommandLefts[] = {495, 635, 775, 915};
// The order here must match the switch in AgendaGridModel::data, which picks values by column
// number; moving an entry without changing data() would put a header over the wrong values.
constexpr std::array<GridColumn, 5> Grid{{
    {"NR", u"ID", 33},
    {"DATA", u"DATA", 100},
    {"ORA", u"ORARIO", 87},
    {"NOME", u"NOME", 133},
    {"MOTIVO", u"MOTIVO", 267},
}};
} // namespace Place

// Short enough for the alert: what was not done and why; the boxes keep what was typed.
QString notDoneMessage(const QString& what, const QString& cause)
{
    // For example, "SALVATO" with kNothingSelected gives "L'APPUNTAMENTO NON E' STATO SALVATO:
    // NESSUN APPUNTAMENTO E' SELEZIONATO.".
    return QStringLiteral("L'APPUNTAMENTO NON E' STATO %1: %2.").arg(what, cause);
}

const QString kNothingSelected = QStringLiteral("NESSUN APPUNTAMENTO E' SELEZIONATO");
// The table name compared with every TableChanges::changed signal, and passed to announce after a
// save or delete.
const QString kAgenda = QStringLiteral("AGENDA");

} // namespace

// The appointments as they were at the last refill.
class AgendaGridModel final : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The reset tells every attached view that all rows may differ. Row numbers taken before the
    // call no longer hold, so callers set m_position again afterwards.
    void refill(QList<AgendaEntry> entries)
    {
        beginResetModel();
        m_entries = std::move(entries);
        endResetModel();
    }

    // The key of the appointment in row; null past the last row.
    QVariant keyAt(int row) const { return row >= 0 && row < m_entries.size() ? m_entries[row].key : QVariant(); }
    // The row of the appointment with key; -1 when none has it.
    int rowOf(const QVariant& key) const
    {
        // A null key stops the loop at once, so it never matches even a row whose own key is null.
        // The search is linear, and the first matching row wins.
        for (qsizetype row = 0; !key.isNull() && row < m_entries.size(); ++row)
            if (m_entries[row].key == key)
                return int(row);
        return -1;
    }

    // A flat table: only the invisible root has rows, so a valid parent always gets 0 rows and 0
    // columns.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_entries.size()); }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(Place::Grid.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Only the display role is served. Every other role returns an empty value, so the view
        // uses its defaults for fonts, colours and alignment.
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        // The row is not range-checked: the view only asks for rows below rowCount.
        const AgendaEntry& entry = m_entries[index.row()];
        switch (index.column()) {
        case 0:
            // A null key or date shows as empty text. ShowGridRow relies on the empty date text in
            // column 1 to skip such rows.
            return entry.key.isNull() ? QString() : entry.key.toString();
        case 1:
            // A two-digit day and month and a four-digit year, separated by slashes.
            return entry.date.isNull() ? QString() : entry.date.toString(QStringLiteral("dd/MM/yyyy"));
        case 2:
            return entry.time;
        case 3:
            return entry.name;
        default:
            // Column 4, and any column past it, shows the reason.
            return entry.reason;
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Only horizontal headers get text; the vertical header is hidden by the constructor.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < int(Place::Grid.size()))
            return QString::fromLatin1(Place::Grid[size_t(section)].header);
        return {};
    }

private:
    QList<AgendaEntry> m_entries;
};

// Qt::Window makes this a top-level window even when it has a parent. The object names set below
// repeat the member names of AGENDA (Calendar1, Text1, MSF1, Command1…).
AgendaWindow::AgendaWindow(QWidget* parent) : QWidget(parent, Qt::Window), m_appointment(AppointmentBinding())
{
    setObjectName(QStringLiteral("AGENDA"));
    setWindowTitle(QStringLiteral("AGENDA APPUNTAMENTI"));
    setFixedSize(Place::Window);
    Theme::paintForm(this, Theme::WindowRed);

    Controls::newLabel(this, QStringLiteral("Data:"), QRect(Place::DataLabel, QSize()));
    calendar = new QCalendarWidget(this);
    calendar->setObjectName(QStringLiteral("Calendar1"));
    calendar->setGeometry(Place::calendar);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);

    // Each box gets its caption label LabelRise pixels above its top-left corner.
    auto textArea = [this](const QString& name, const QString& caption, const QRect& place) {
        Controls::newLabel(this, caption, QRect(place.topLeft() - QPoint(0, Place::LabelRise), QSize()));
        return Controls::newTextArea(this, name, place);
    };
    timeBox = textArea(QStringLiteral("Text1"), QStringLiteral("Orario:"), Place::timeBox);
    nameBox = textArea(QStringLiteral("Text2"), QStringLiteral("Nome:"), Place::nameBox);
    reasonBox = textArea(QStringLiteral("Text12"), QStringLiteral("Motivo:"), Place::reasonBox);

    m_grid = new AgendaGridModel(this);
    appointmentGrid = new QTableView(this);
    appointmentGrid->setObjectName(QStringLiteral("MSF1"));
    appointmentGrid->setGeometry(Place::appointmentGrid);
    appointmentGrid->setModel(m_grid);
    // Whole-row, single, read-only selection: a click stands for one appointment and never edits a
    // cell.
    appointmentGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    appointmentGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    appointmentGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    appointmentGrid->verticalHeader()->hide();
    appointmentGrid->setFont(Theme::font(9, false));
    // The widths are applied by index, in the same column order as Place::Grid.
    for (size_t i = 0; i < Place::Grid.size(); ++i)
        appointmentGrid->setColumnWidth(int(i), Place::Grid[i].width);

    auto button = [this](const char* name, const char* caption, int left, QSize size) {
        return Controls::newButton(this, QLatin1String(name), QString::fromLatin1(caption),
                                   QRect(QPoint(left, Place::ButtonTop), size), Theme::ButtonRed, Theme::font(9.75));
    };
    std::array<QRect, 4> navigationPlaces;
    for (size_t i = 0; i < navigationPlaces.size(); ++i)
        navigationPlaces[i] = QRect(QPoint(Place::NavigationLefts[i], Place::ButtonTop), Place::NavigationButton);
    // The four buttons call Move with the Step that newNavigationButtons gives each one;
    // navigation[0] to navigation[3] come back in the order of the names passed.
    const auto navigation = Controls::newNavigationButtons(this,
                                                           {QStringLiteral("Command5"), QStringLiteral("Command6"),
                                                            QStringLiteral("Command7"), QStringLiteral("Command8")},
                                                           navigationPlaces, Theme::ButtonRed, Theme::font(9.75),
                                                           [this](Step step) { Move(step); });
    firstButton = navigation[0];
    previousButton = navigation[1];
    nextButton = navigation[2];
    lastButton = navigation[3];
    // On screen the order is NUOVO, SALVA, ELIMINA, FINE, while the object names run Command1,
    // Command3, Command2, Command4.
    newButton = button("Command1", "NUOVO", Place::CommandLefts[0], Place::CommandButton);
    saveButton = button("Command3", "SALVA", Place::CommandLefts[1], Place::CommandButton);
    deleteButton = button("Command2", "ELIMINA", Place::CommandLefts[2], Place::CommandButton);
    closeButton = button("Command4", "FINE", Place::CommandLefts[3], Place::CommandButton);

    connect(newButton, &QPushButton::clicked, this, &AgendaWindow::NewAppointment);
    connect(saveButton, &QPushButton::clicked, this, &AgendaWindow::SaveAppointment);
    connect(deleteButton, &QPushButton::clicked, this, &AgendaWindow::DeleteAppointment);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    // A click shows the row, as the double click does.
    connect(appointmentGrid, &QTableView::clicked, this, &AgendaWindow::ShowGridRow);
    connect(appointmentGrid, &QTableView::doubleClicked, this, &AgendaWindow::ShowGridRow);
    // Any AGENDA announcement rereads the grid, including those made by this window's own save and
    // delete.
    connect(&Changes(), &TableChanges::changed, this, [this](const QString& table) {
        if (table == kAgenda)
            RefreshAgendaGrid();
    });

    // The calendar starts on today. FillAgendaGrid leaves m_position past the last row, so no row
    // is current until a click or a navigation button picks one.
    calendar->setSelectedDate(Today());
    FillAgendaGrid();
    Theme::centreOnScreen(this);
}

void AgendaWindow::FillAgendaGrid()
{
    QList<AgendaEntry> entries;
    // The error from attempt is not used here: if the read fails, entries stays empty and the grid
    // is emptied.
    attempt([&] { entries = ReadAgenda(Session().Connection); });
    m_grid->refill(std::move(entries));
    // With 5 rows m_position becomes 5, where keyAt returns null.
    m_position = m_grid->rowCount();
}

void AgendaWindow::RefreshAgendaGrid()
{
    // The key is taken before the refill because the row number may point to another appointment
    // afterwards. When m_position is past the end, the key is null, rowOf gives -1, and m_position
    // stays at the new row count. The same happens when the appointment has been deleted
    // elsewhere.
    const QVariant key = m_grid->keyAt(m_position);
    FillAgendaGrid();
    if (const int row = m_grid->rowOf(key); row >= 0)
        m_position = row;
}

void AgendaWindow::ShowAppointment(int row)
{
    // Showing a row ends any pending NUOVO.
    m_adding = false;
    // If opening fails, the alert is shown, and the boxes are then still filled from whatever
    // m_appointment.read() gives.
    if (const auto error = attempt([&] { m_appointment.open(Session().Connection, m_grid->keyAt(row)); }))
        Alert(QStringLiteral("IMPOSSIBILE LEGGERE L'APPUNTAMENTO: %1.").arg(FailureCause(*error)));
    ShowValues(m_appointment.read());
}

void AgendaWindow::ShowValues(const ShownAppointment& shown)
{
    if (!shown.date.isNull()) // a row without a date leaves the calendar where it is
        calendar->setSelectedDate(shown.date);
    timeBox->setPlainText(shown.time);
    nameBox->setPlainText(shown.name);
    reasonBox->setPlainText(shown.reason);
}

ShownAppointment AgendaWindow::TypedValues() const
{
    // Aggregate order of ShownAppointment: date, time, name, reason.
    return {calendar->selectedDate(), timeBox->toPlainText(), nameBox->toPlainText(), reasonBox->toPlainText()};
}

void AgendaWindow::ShowGridRow(const QModelIndex& index)
{
    // A row without a date is not opened.
    if (m_grid->index(index.row(), 1).data().toString().trimmed().isEmpty())
        return;
    m_position = index.row();
    ShowAppointment(m_position);
}

void AgendaWindow::Move(Step step)
{
    // With no rows, the buttons do nothing and m_position stays unchanged.
    const int rows = m_grid->rowCount();
    if (rows == 0)
        return;
    m_position = StepTo(m_position, rows, step);
    ShowAppointment(m_position);
}

void AgendaWindow::NewAppointment()
{
    // The calendar and the boxes keep what they show: "SALVA" stores it as a new row.
    calendar->setFocus();
    // The binding is cleared, so no row is shown. m_adding then lets SaveAppointment pass its
    // first check.
    m_appointment.clear();
    m_adding = true;
}

void AgendaWindow::SaveAppointment()
{
    // A save needs either an appointment shown from the grid or a pending NUOVO.
    if (!m_appointment.isShown() && !m_adding) {
        Alert(notDoneMessage(QStringLiteral("SALVATO"), kNothingSelected));
        return;
    }
    using Outcome = ShownRow<ShownAppointment>::Outcome;
    const Outcome outcome = m_appointment.save(Session().Connection, TypedValues());
    switch (outcome.kind) {
    case Outcome::Done:
        // The key is read before clear() so that the announcement carries the stored appointment's
        // key.
        Changes().announce(kAgenda, m_appointment.key());
        // After a save no row is shown and none of the grid is current; the boxes keep their
        // texts, and the next "SALVA" stores what they show as a new appointment.
        m_appointment.clear();
        m_adding = true;
        // Whatever row a refresh may have chosen, m_position is set past the last row here, so no
        // row is current.
        m_position = m_grid->rowCount();
        return;
    case Outcome::Merged:
        // The boxes take the merged values from the binding and the alert lists the conflicting
        // fields. m_adding is left as it was.
        ShowValues(outcome.merged.shown);
        Alert(RowMergedMessage(outcome.merged.conflicts, outcome.merged.theirs));
        return;
    case Outcome::Gone:
        // What the boxes show is stored anew by the next "SALVA".
        m_adding = true;
        // The deleted appointment's key is no longer found, so m_position ends past the last row.
        RefreshAgendaGrid();
        Alert(notDoneMessage(QStringLiteral("SALVATO"), QStringLiteral("E' STATO ELIMINATO DA UN'ALTRA POSTAZIONE")) +
              QStringLiteral("\rI dati inseriti sono ancora nella scheda: premere SALVA per registrarli come "
                             "nuovo appuntamento."));
        return;
    case Outcome::Refused:
        // Nothing is changed: the boxes keep what was typed and the binding keeps its row.
        Alert(notDoneMessage(QStringLiteral("SALVATO"), FailureCause(*outcome.error)));
        return;
    }
}

void AgendaWindow::DeleteAppointment()
{
    // With a pending NUOVO no row is shown, so nothing can be deleted.
    if (!m_appointment.isShown()) {
        Alert(notDoneMessage(QStringLiteral("ELIMINATO"), kNothingSelected));
        return;
    }
    // Only answer 1, the "ELIMINO RECORD" button, goes on; any other answer cancels.
    if (AskBox(QStringLiteral("SEI SICURO"), QStringLiteral("ELIMINO RECORD"), QStringLiteral("ANNULLA"), QString(),
               QString()) != 1)
        return;
    // Taken before remove, so the announcement gets the deleted appointment's key whatever remove
    // leaves in the binding.
    const QVariant key = m_appointment.key();
    using Outcome = ShownRow<ShownAppointment>::Outcome;
    const Outcome outcome = m_appointment.remove(TypedValues());
    switch (outcome.kind) {
    case Outcome::Done:
        // After a delete, the calendar goes back to today and the boxes to their empty values,
        // with the time box set to "00:00:00".
        calendar->setSelectedDate(Today());
        timeBox->setPlainText(QStringLiteral("00:00:00"));
        nameBox->setPlainText(QString());
        reasonBox->setPlainText(QString());
        Changes().announce(kAgenda, key);
        m_position = m_grid->rowCount();
        return;
    // Merged, Gone and Refused all end at the shared alert after the switch.
    case Outcome::Merged:
        ShowValues(outcome.merged.shown);
        break;
    case Outcome::Gone:
        RefreshAgendaGrid();
        break;
    case Outcome::Refused:
        break;
    }
    Alert(notDoneMessage(QStringLiteral("ELIMINATO"), FailureCause(*outcome.error)));
}
