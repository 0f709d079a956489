/*
 * Builds the main menu window and runs the start-up that comes before it is used. Load() checks
 * the settings, connects to the central user database and repeats the login dialog until a user is
 * in. It then connects to that user's company database, retrying or ending on the user's answer.
 * Only after that does it fill the window: the connection light, the date, the company header, the
 * archive path, the agenda list and a check of the document files. Buttons open editors either
 * modally through exec() or through showModeless, which keeps one QPointer per window. A
 * one-minute timer and the AGENDA change signal keep the date and the list current.
 */
#include "gui/shell/MainWindow.h"

#include "core/sales/DocumentFiles.h"
#include "core/shell/Clock.h"
#include "core/shell/FailureCause.h"
#include "core/shell/SessionState.h"
#include "core/shell/Startup.h"
#include "core/shell/TableChanges.h"
#include "gui/agenda/AgendaWindow.h"
#include "gui/clients/ClientRegisterForm.h"
#include "gui/company/CompanyHeaderForm.h"
#include "gui/lookups/LookupEditor.h"
#include "gui/purchases/BusinessChartWindow.h"
#include "gui/purchases/RegistersWindow.h"
#include "gui/sales/DocumentRegisterWindow.h"
#include "gui/shell/AskBox.h"
#include "gui/shell/LoginWindow.h"
#include "gui/shell/Shape.h"
#include "gui/ui/Controls.h"
#include "gui/ui/Pictures.h"
#include "gui/ui/Theme.h"
#include "gui/vehicles/VehicleForm.h"
#include "storage/Attempt.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTimer>

namespace {

struct MenuButton {
    // control is a pointer to member, so one table row both creates a button and stores it in its
    // MainWindow field.
    QPushButton* MainWindow::*control;
    const char* name;
    const char* caption;
    int top;
};

// Places at 96 dpi.
namespace Place {
constexpr QSize Window{989, 638};
constexpr QRect showroomPicture{9, 13, 799, 339};
constexpr QRect dateLabel{62, 384, 734, 73};
constexpr QRect connectionLight{7, 399, 52, 39};
constexpr QRect agendaList{7, 469, 799, 156};
// In the free strip between the picture and the date, under the picture's right edge.
constexpr QRect documentsButton{648, 355, 160, 27};
// Beside it, leftwards, in the same strip.
constexpr QRect registersButton{482, 355, 160, 27};
constexpr QRect chartButton{316, 355, 160, 27};
// All menu buttons share this left edge and size; only their tops differ, 52 or 53 pixels apart.
constexpr int ButtonLeft = 818;
constexpr QSize Button{160, 46};
// Top to bottom; "F I N E" comes first in the tab order, then the others from the top.
constexpr MenuButton Buttons[] = {
    {&MainWindow::companyButton, "Command1", "AZIENDA", 6},
    {&MainWindow::vehiclesButton, "Command2", "VEICOLI", 58},
    {&MainWindow::clientsButton, "Command3", "CLIENTI", 110},
    {&MainWindow::agendaButton, "Command4", "AGENDA", 162},
    {&MainWindow::equipmentButton, "Command5", "ACCESSORI", 215},
    {&MainWindow::fuelsButton, "Command6", "ALIMENTAZIONE", 267},
    {&MainWindow::categoriesButton, "Command7", "CATEGORIE", 319},
    {&MainWindow::modelsButton, "Command8", "MODELLI", 371},
    {&MainWindow::coloursButton, "Command9", "COLORI", 423},
    {&MainWindow::typesButton, "Command10", "TIPI", 475},
    {&MainWindow::brandsButton, "Command11", "MARCHE", 527},
    {&MainWindow::exitButton, "Command12", "F I N E", 580},
};
} // namespace Place

constexpr QColor Red{255, 0, 0};
constexpr QColor Green{0, 255, 0};
constexpr QColor Yellow{255, 255, 0};

// Shows a modeless window, made by create the first time; one already open comes to the front
// as it is, without being loaded again.
template <typename Window, typename Create> void showModeless(QPointer<Window>& window, Create create)
{
    // QPointer turns null once the window is deleted, and WA_DeleteOnClose deletes it on close. A
    // click after a close therefore builds and loads a fresh window, while a click on an open one
    // only raises it.
    if (!window) {
        window = create();
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

MainWindow::MainWindow(AppSettings settings, QWidget* parent) : QWidget(parent), m_settings(std::move(settings))
{
    setObjectName(QStringLiteral("FormMenu"));
    setWindowTitle(QStringLiteral("VELTRIS"));
    setWindowIcon(Pictures::windowIcon());
    setFixedSize(Place::Window);
    Theme::paintBackground(this, Theme::DarkRed);
    // This 48-point face is inherited by dateLabel, which sets no font of its own, and ShowDate
    // shrinks from it.
    setFont(Theme::font(48, true, true));

    showroomPicture = Controls::newLabel(this, QString(), Place::showroomPicture);
    showroomPicture->setObjectName(QStringLiteral("Image1"));
    showroomPicture->setPixmap(Pictures::showroom());
    showroomPicture->setScaledContents(true);

    dateLabel = Controls::newLabel(this, QString(), Place::dateLabel);
    dateLabel->setObjectName(QStringLiteral("Label1"));
    dateLabel->setAlignment(Qt::AlignCenter);
    dateLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QPalette yellow = dateLabel->palette();
    yellow.setColor(QPalette::WindowText, Theme::LightYellow);
    dateLabel->setPalette(yellow);

    connectionLight = new Shape(Yellow, Red, this);
    connectionLight->setObjectName(QStringLiteral("Shape3"));
    connectionLight->setGeometry(Place::connectionLight);

    agendaList = new QListWidget(this);
    agendaList->setObjectName(QStringLiteral("List1"));
    agendaList->setGeometry(Place::agendaList);
    agendaList->setFont(Theme::font(12, true, true));
    QPalette pink = agendaList->palette();
    pink.setColor(QPalette::Base, Theme::Pink);
    agendaList->setPalette(pink);

    // Each row places its button at ButtonLeft and the row's top, then assigns it through the
    // member pointer.
    for (const MenuButton& entry : Place::Buttons)
        this->*entry.control = Controls::newButton(this, QLatin1String(entry.name), QLatin1String(entry.caption),
                                                   QRect(QPoint(Place::ButtonLeft, entry.top), Place::Button),
                                                   Theme::ButtonRed, Theme::font(9.75));
    documentsButton = Controls::newButton(this, QStringLiteral("documentsButton"), QStringLiteral("DOCUMENTI"),
                                          Place::documentsButton, Theme::ButtonRed, Theme::font(9.75));
    documentsButton->setToolTip(QStringLiteral("Fatture e note di credito: registro, ricevute, esportazione"));
    registersButton = Controls::newButton(this, QStringLiteral("registersButton"), QStringLiteral("REGISTRI USATO..."),
                                          Place::registersButton, Theme::ButtonRed, Theme::font(9.75));
    registersButton->setToolTip(
        QStringLiteral("Registro del margine e IVA del periodo, registro di carico e scarico dei veicoli"));
    chartButton = Controls::newButton(this, QStringLiteral("chartButton"), QStringLiteral("ANDAMENTO..."),
                                      Place::chartButton, Theme::ButtonRed, Theme::font(9.75));
    chartButton->setToolTip(QStringLiteral("Acquisti, vendite, ricavi e margine dell'anno mese per mese"));
    // The tab chain starts at F I N E, runs through the other rows in table order, then the three
    // strip buttons, and ends at the agenda list.
    QWidget* previous = exitButton;
    for (const MenuButton& entry : Place::Buttons) {
        if (entry.control == &MainWindow::exitButton)
            continue;
        setTabOrder(previous, this->*entry.control);
        previous = this->*entry.control;
    }
    setTabOrder(previous, documentsButton);
    setTabOrder(documentsButton, registersButton);
    setTabOrder(registersButton, chartButton);
    setTabOrder(chartButton, agendaList);
    exitButton->setFocus();

    connect(companyButton, &QPushButton::clicked, this, &MainWindow::ShowCompanyHeader);
    connect(clientsButton, &QPushButton::clicked, this, &MainWindow::ShowClients);
    connect(agendaButton, &QPushButton::clicked, this, &MainWindow::ShowAgenda);
    connect(documentsButton, &QPushButton::clicked, this,
            [this] { showModeless(m_documents, [this] { return new DocumentRegisterWindow(this); }); });
    connect(registersButton, &QPushButton::clicked, this, [this] {
        // Modal windows live on the stack and are destroyed when exec() returns, so each click
        // loads one anew.
        RegistersWindow registers(this);
        registers.exec();
    });
    connect(chartButton, &QPushButton::clicked, this, [this] {
        BusinessChartWindow chart(this);
        chart.exec();
    });
    connect(vehiclesButton, &QPushButton::clicked, this, [this] {
        VehicleForm vehicles(this);
        vehicles.exec();
    });
    const std::pair<QPushButton*, const LookupEditorConfig*> modal[] = {{equipmentButton, &LookupEditors::Accessor},
                                                                        {modelsButton, &LookupEditors::frmMOD},
                                                                        {typesButton, &LookupEditors::TIPO},
                                                                        {brandsButton, &LookupEditors::Marc}};
    for (const auto& [button, config] : modal)
        connect(button, &QPushButton::clicked, this, [this, config] {
            LookupEditor editor(*config, this);
            editor.exec();
        });
    // The indexes 0, 1 and 2 select, in ShowLookupEditor, both the config (Alimentaz, Causal, CLR)
    // and the slot of m_lookupEditors.
    const std::pair<QPushButton*, int> modeless[] = {{fuelsButton, 0}, {categoriesButton, 1}, {coloursButton, 2}};
    for (const auto& [button, index] : modeless)
        connect(button, &QPushButton::clicked, this, [this, index] { ShowLookupEditor(index); });
    connect(exitButton, &QPushButton::clicked, this, &MainWindow::Exit);
    // The list shows the appointments as they are, also after the agenda has changed them.
    connect(&Changes(), &TableChanges::changed, this, [this](const QString& table) {
        // Changes to other tables leave the list as it is.
        if (table == QLatin1String("AGENDA"))
            FillAgendaList();
    });

    // The window stays open across midnight: the date follows the clock.
    dayTimer = new QTimer(this);
    dayTimer->setObjectName(QStringLiteral("dayTimer"));
    dayTimer->setInterval(std::chrono::minutes(1));
    connect(dayTimer, &QTimer::timeout, this, [this] {
        // m_shownDay stays invalid until FillMainWindow calls ShowToday, so the timer paints no
        // date before Load has finished. A new day appears at most about a minute late.
        if (m_shownDay.isValid() && Today() != m_shownDay)
            ShowToday();
    });
    dayTimer->start();

    Theme::centreOnScreen(this);
}

bool MainWindow::Load()
{
    // Nothing starts on settings that could point at the wrong database.
    if (m_settings.problem) {
        // The only caption is F I N E, and whatever the answer, Load ends with false.
        AskBox(m_settings.problem->message(), QStringLiteral("F I N E"), QString(), QString(), QString());
        return false;
    }
    // A retry starts again from the central database and the login, as the message says, so the
    // user can also log in as someone else.
    for (;;) {
        if (!ConnectCentralDatabase() || !Login())
            return false;
        // The override cursor is restored straight after the blocking call, whether or not the
        // connection succeeded.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const OpenResult connected = ConnectDealerDatabase(m_settings);
        QGuiApplication::restoreOverrideCursor();
        // The result converts to true on success; failure is read only on the failed path below.
        if (connected)
            break;
        const QString message =
            QStringLiteral("IMPOSSIBILE COLLEGARSI AL DATABASE DELL'AZIENDA \"%1\".\r").arg(Session().DatabaseName) +
            DatabaseFailure(m_settings.server, Session().DatabaseName, *connected.failure) +
            QStringLiteral("\rRIPROVA ripete l'accesso.");
        // Any answer but 1 ends Load, both F I N E (2) and 0 for a box closed without a button.
        if (AskBox(message, QStringLiteral("RIPROVA"), QStringLiteral("F I N E"), QString(), QString()) != 1)
            return false;
    }
    FillMainWindow();
    return true;
}

bool MainWindow::ConnectCentralDatabase()
{
    // The loop repeats the attempt for as long as the user picks RIPROVA.
    for (;;) {
        const OpenResult opened = OpenCentralDatabase(m_settings);
        if (opened)
            return true;
        const QString message = QStringLiteral("IMPOSSIBILE COLLEGARSI AL DATABASE DEGLI UTENTI.\r") +
                                DatabaseFailure(m_settings.server, m_settings.centralDatabase, *opened.failure);
        if (AskBox(message, QStringLiteral("RIPROVA"), QStringLiteral("F I N E"), QString(), QString()) != 1)
            return false;
    }
}

bool MainWindow::Login()
{
    // A new LoginWindow is made on each pass. A close by its close box leaves LoggedIn at 0 and
    // shows the window again; only Finish ends with false.
    do {
        LoginWindow login(m_settings, this);
        if (login.exec() == LoginWindow::Finish)
            return false;
    } while (Session().LoggedIn != -1);
    return true;
}

void MainWindow::FillMainWindow()
{
    SessionState& s = Session();
    connectionLight->setFillColour(s.Connection.ErrorState() == 0 ? Green : Red);
    s.BaseFontName = QStringLiteral("Times New Roman");
    s.BaseFontSize = 8;
    ShowToday();
    // ArchivePath is read after the header form closes, so it can use a header just entered there.
    if (CompanyHeaderMissing()) {
        Alert(QStringLiteral("NON E' STATA INSERITA NESSUNA INTESTAZIONE AZIENDA"));
        CompanyHeaderForm companyHeader(this);
        companyHeader.exec();
    }
    s.ArchivePath = ArchiveFolderOfHeader();
    FillAgendaList();
    // The check runs after ArchivePath is set, because it reads that path from the session.
    CheckDocuments();
}

void MainWindow::CheckDocuments()
{
    // A crash after a sale, a full disk, a backup restored: said once, at start.
    QStringList messages;
    // attempt returns an error when the lambda throws. Its cause is then added after any messages
    // already collected, and everything is joined into a single alert, one line each.
    if (const auto error = attempt([&] { messages = CheckDocumentFiles(Session().Connection, Session().ArchivePath); }))
        messages << QStringLiteral("IMPOSSIBILE CONTROLLARE I FILE DEI DOCUMENTI: ") + FailureCause(*error) + u'.';
    if (!messages.isEmpty())
        Alert(messages.join(u'\r'));
}

void MainWindow::ShowToday()
{
    m_shownDay = Today();
    // The weekday and month names come from the default locale, for example a weekday name, a
    // two-digit day, the month name and a four-digit year.
    ShowDate(QLocale().toString(m_shownDay, QStringLiteral("dddd dd MMMM yyyy")));
}

void MainWindow::ShowDate(const QString& date)
{
    // Most dates are wider than the label in the window's 48-point face: they are drawn
    // smaller rather than cut off at both ends.
    QFont face = font();
    const int room = dateLabel->contentsRect().width();
    // The loop steps down one point at a time from the inherited 48 points until the date fits the
    // label's inner width, stopping at 8 points. A date that fits at 30 points takes 18 steps.
    while (face.pointSizeF() > 8 && QFontMetrics(face).horizontalAdvance(date) > room)
        face.setPointSizeF(face.pointSizeF() - 1);
    dateLabel->setFont(face);
    dateLabel->setText(date);
}

void MainWindow::FillAgendaList()
{
    // Clearing first keeps a refill after an AGENDA change from adding the lines a second time.
    agendaList->clear();
    agendaList->addItems(AgendaLines());
}

void MainWindow::ShowCompanyHeader()
{
    showModeless(m_companyHeader, [this] { return new CompanyHeaderForm(this); });
}

void MainWindow::ShowClients()
{
    ClientRegisterForm clients(this);
    clients.exec();
}

void MainWindow::ShowAgenda()
{
    showModeless(m_agenda, [this] { return new AgendaWindow(this); });
}

void MainWindow::ShowLookupEditor(int index)
{
    static const LookupEditorConfig* const Configs[] = {&LookupEditors::Alimentaz, &LookupEditors::Causal,
                                                        &LookupEditors::CLR};
    // index must be 0, 1 or 2. It picks both the config and the m_lookupEditors slot, so each of
    // the three editors can be open once at a time.
    showModeless(m_lookupEditors[size_t(index)], [this, index] { return new LookupEditor(*Configs[index], this); });
}

void MainWindow::Exit()
{
    // The session is closed before the event loop is told to quit.
    ExitSession();
    QCoreApplication::quit();
}
