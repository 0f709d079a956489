#include "gui/shell/MainWindow.h"

#include "core/shell/FailureCause.h"
#include "core/shell/SessionState.h"
#include "core/shell/Startup.h"
#include "core/shell/TableChanges.h"
#include "gui/agenda/AgendaWindow.h"
#include "gui/clients/ClientRegisterForm.h"
#include "gui/company/CompanyHeaderForm.h"
#include "gui/lookups/LookupEditor.h"
#include "gui/shell/AskBox.h"
#include "gui/shell/LoginWindow.h"
#include "gui/shell/Shape.h"
#include "gui/ui/Controls.h"
#include "gui/ui/Pictures.h"
#include "gui/ui/Theme.h"
#include "gui/vehicles/VehicleForm.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>

namespace {

struct MenuButton {
    QPushButton* MainWindow::*control;
    const char* name;
    const char* caption;
    int top;
};

// Places at 96 dpi.
namespace Place {
constexpr QSize Window{989, 638};
constexpr QRect Image1{9, 13, 799, 339};
constexpr QRect Label1{62, 384, 734, 73};
constexpr QRect Shape3{7, 399, 52, 39};
constexpr QRect List1{7, 469, 799, 156};
constexpr int ButtonLeft = 818;
constexpr QSize Button{160, 46};
// Top to bottom; "F I N E" comes first in the tab order, then the others from the top.
constexpr MenuButton Buttons[] = {
    {&MainWindow::Command1, "Command1", "AZIENDA", 6},     {&MainWindow::Command2, "Command2", "VEICOLI", 58},
    {&MainWindow::Command3, "Command3", "CLIENTI", 110},   {&MainWindow::Command4, "Command4", "AGENDA", 162},
    {&MainWindow::Command5, "Command5", "ACCESSORI", 215}, {&MainWindow::Command6, "Command6", "ALIMENTAZIONE", 267},
    {&MainWindow::Command7, "Command7", "CATEGORIE", 319}, {&MainWindow::Command8, "Command8", "MODELLI", 371},
    {&MainWindow::Command9, "Command9", "COLORI", 423},    {&MainWindow::Command10, "Command10", "TIPI", 475},
    {&MainWindow::Command11, "Command11", "MARCHE", 527},  {&MainWindow::Command12, "Command12", "F I N E", 580},
};
} // namespace Place

constexpr QColor Red{255, 0, 0};
constexpr QColor Green{0, 255, 0};
constexpr QColor Yellow{255, 255, 0};

// Shows a modeless window, made by create the first time; one already open comes to the front
// as it is, without being loaded again.
template <typename Window, typename Create> void showModeless(QPointer<Window>& window, Create create)
{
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
    setFont(Theme::font(48, true, true));

    Image1 = Controls::newLabel(this, QString(), Place::Image1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(Pictures::showroom());
    Image1->setScaledContents(true);

    Label1 = Controls::newLabel(this, QString(), Place::Label1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QPalette yellow = Label1->palette();
    yellow.setColor(QPalette::WindowText, Theme::LightYellow);
    Label1->setPalette(yellow);

    Shape3 = new Shape(Yellow, Red, this);
    Shape3->setObjectName(QStringLiteral("Shape3"));
    Shape3->setGeometry(Place::Shape3);

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setGeometry(Place::List1);
    List1->setFont(Theme::font(12, true, true));
    QPalette pink = List1->palette();
    pink.setColor(QPalette::Base, Theme::Pink);
    List1->setPalette(pink);

    for (const MenuButton& entry : Place::Buttons)
        this->*entry.control = Controls::newButton(this, QLatin1String(entry.name), QLatin1String(entry.caption),
                                                   QRect(QPoint(Place::ButtonLeft, entry.top), Place::Button),
                                                   Theme::ButtonRed, Theme::font(9.75));
    QWidget* previous = Command12;
    for (const MenuButton& entry : Place::Buttons) {
        if (entry.control == &MainWindow::Command12)
            continue;
        setTabOrder(previous, this->*entry.control);
        previous = this->*entry.control;
    }
    setTabOrder(previous, List1);
    Command12->setFocus();

    connect(Command1, &QPushButton::clicked, this, &MainWindow::ShowCompanyHeader);
    connect(Command3, &QPushButton::clicked, this, &MainWindow::ShowClients);
    connect(Command4, &QPushButton::clicked, this, &MainWindow::ShowAgenda);
    connect(Command2, &QPushButton::clicked, this, [this] {
        VehicleForm vehicles(this);
        vehicles.exec();
    });
    const std::pair<QPushButton*, const LookupEditorConfig*> modal[] = {{Command5, &LookupEditors::Accessor},
                                                                        {Command8, &LookupEditors::frmMOD},
                                                                        {Command10, &LookupEditors::TIPO},
                                                                        {Command11, &LookupEditors::Marc}};
    for (const auto& [button, config] : modal)
        connect(button, &QPushButton::clicked, this, [this, config] {
            LookupEditor editor(*config, this);
            editor.exec();
        });
    const std::pair<QPushButton*, int> modeless[] = {{Command6, 0}, {Command7, 1}, {Command9, 2}};
    for (const auto& [button, index] : modeless)
        connect(button, &QPushButton::clicked, this, [this, index] { ShowLookupEditor(index); });
    connect(Command12, &QPushButton::clicked, this, &MainWindow::Exit);
    // The list shows the appointments as they are, also after the agenda has changed them.
    connect(&Changes(), &TableChanges::changed, this, [this](const QString& table) {
        if (table == QLatin1String("AGENDA"))
            FillAgendaList();
    });

    Theme::centreOnScreen(this);
}

bool MainWindow::Load()
{
    // Nothing starts on settings that could point at the wrong database.
    if (m_settings.problem) {
        AskBox(m_settings.problem->message(), QStringLiteral("F I N E"), QString(), QString(), QString());
        return false;
    }
    for (;;) {
        if (!ConnectCentralDatabase() || !Login())
            return false;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const OpenResult connected = ConnectDealerDatabase(m_settings);
        QGuiApplication::restoreOverrideCursor();
        if (connected)
            break;
        const QString message =
            QStringLiteral("IMPOSSIBILE COLLEGARSI AL DATABASE DELL'AZIENDA \"%1\".\r").arg(Session().DatabaseName) +
            DatabaseFailure(m_settings.server, Session().DatabaseName, *connected.failure) +
            QStringLiteral("\rRIPROVA ripete l'accesso.");
        if (AskBox(message, QStringLiteral("RIPROVA"), QStringLiteral("F I N E"), QString(), QString()) != 1)
            return false;
    }
    FillMainWindow();
    return true;
}

bool MainWindow::ConnectCentralDatabase()
{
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
    Shape3->setFillColour(s.Connection.ErrorState() == 0 ? Green : Red);
    s.BaseFontName = QStringLiteral("Times New Roman");
    s.BaseFontSize = 8;
    s.Today = QDate::currentDate();
    ShowDate(QLocale().toString(s.Today, QStringLiteral("dddd dd MMMM yyyy")));
    if (CompanyHeaderMissing()) {
        Alert(QStringLiteral("NON E' STATA INSERITA NESSUNA INTESTAZIONE AZIENDA"));
        CompanyHeaderForm companyHeader(this);
        companyHeader.exec();
    }
    s.ArchivePath = ArchiveFolderOfHeader();
    FillAgendaList();
}

void MainWindow::ShowDate(const QString& date)
{
    // Most dates are wider than the label in the window's 48-point face: they are drawn
    // smaller rather than cut off at both ends.
    QFont face = font();
    const int room = Label1->contentsRect().width();
    while (face.pointSizeF() > 8 && QFontMetrics(face).horizontalAdvance(date) > room)
        face.setPointSizeF(face.pointSizeF() - 1);
    Label1->setFont(face);
    Label1->setText(date);
}

void MainWindow::FillAgendaList()
{
    List1->clear();
    List1->addItems(AgendaLines());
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
    showModeless(m_lookupEditors[size_t(index)], [this, index] { return new LookupEditor(*Configs[index], this); });
}

void MainWindow::Exit()
{
    ExitSession();
    QCoreApplication::quit();
}
