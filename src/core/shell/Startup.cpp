#include "core/shell/Startup.h"

#include "core/shell/CommonRoutines.h"
#include "core/shell/PasswordHash.h"
#include "core/shell/SessionState.h"
#include "storage/Attempt.h"
#include "storage/OpenTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>

namespace {

bool OpenDatabase(const AppSettings& settings, const QString& database)
{
    SessionState& s = Session();
    s.Connection = DbConnection(settings.server.backend);
    qint32 status = 0;
    s.Connection.OpenConnection(settings.server.host, settings.server.user, settings.server.password, database,
                                settings.server.port, status);
    return status == 0;
}

QString AgendaLine(DbRecordset& agenda)
{
    const QVariant date = agenda.Fields(u"Data").Value();
    const QString day = date.isNull() ? QString() : QLocale().toString(date.toDate(), QStringLiteral("ddd dd/MM/yyyy"));
    const QString separator = QStringLiteral(" => ");
    return day + separator + agenda.Fields(u"Nome").Value().toString() + separator +
           agenda.Fields(u"Motivo").Value().toString();
}

} // namespace

bool OpenCentralDatabase(const AppSettings& settings)
{
    return OpenDatabase(settings, settings.centralDatabase);
}

LoginOutcome CheckLogin(const AppSettings& settings, const QString& userName, const QString& password)
{
    SessionState& s = Session();
    if (s.Connection.ErrorState() != 0 && !OpenCentralDatabase(settings))
        return LoginOutcome::AccountsUnreadable;

    DbRecordset accounts;
    bool found = false;
    const auto failed = attempt([&] {
        OpenTable(accounts, s.Connection, QStringLiteral("user"));
        accounts.MoveFirst();
        while (!accounts.Eof()) {
            const QVariant name = accounts.Fields(u"username").Value();
            const QVariant hash = accounts.Fields(u"password").Value();
            // The cheap exact name test first: a hash check costs tens of milliseconds.
            if (!name.isNull() && !hash.isNull() && name.toString() == userName &&
                VerifyPassword(password, hash.toString())) {
                found = true;
                s.LoggedIn = -1;
                s.DatabaseName = accounts.Fields(u"DB").Value().toString();
                s.UploadBaseUrl = accounts.Fields(u"httppath").Value().toString();
                return;
            }
            accounts.MoveNext();
        }
    });
    if (found)
        return LoginOutcome::LoggedIn;
    return failed ? LoginOutcome::AccountsUnreadable : LoginOutcome::Refused;
}

bool IsGuestName(const QString& text, const AppSettings& settings)
{
    return text.toUpper() == settings.guestUser.toUpper();
}

void GuestLogin(const AppSettings& settings)
{
    SessionState& s = Session();
    s.LoggedIn = -1;
    s.DatabaseName = settings.guestDatabase;
    s.UploadBaseUrl = settings.guestUploadUrl;
}

bool ConnectDealerDatabase(const AppSettings& settings)
{
    SessionState& s = Session();
    if (!OpenDatabase(settings, s.DatabaseName))
        return false;
    QueryVehicles();
    attempt([&] { OpenTable(s.CompanyHeader, s.Connection, QStringLiteral("intesta")); });
    // A connection lost while the vehicles were read shows here.
    return s.Connection.ErrorState() == 0;
}

void QueryVehicles()
{
    DbRecordset vehicles;
    qint32 affected = 0;
    attempt([&] {
        vehicles.Execute(QStringLiteral("SELECT ALL * FROM VEICOLI ORDER By TARGA"), Session().Connection, -1, -1, -1,
                         &affected);
    });
}

bool CompanyHeaderMissing()
{
    qint32 rows = -1;
    attempt([&] { rows = Session().CompanyHeader.RecordCount(); });
    return rows == 0;
}

QString ArchiveFolder(const QString& folderText)
{
    const QString folder = folderText.trimmed();
    return (folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder) + QDir::separator();
}

QString ArchiveFolderOfHeader()
{
    QString folder;
    attempt([&] { folder = TextOf(Session().CompanyHeader.Fields(u"ArcPath")); });
    return ArchiveFolder(folder);
}

QStringList AgendaLines(DbRecordset& agenda)
{
    QStringList lines;
    qint32 rows = 0;
    if (attempt([&] { rows = agenda.RecordCount(); }) || rows <= 0)
        return lines;
    attempt([&] { agenda.MoveLast(); });
    for (;;) {
        bool atStart = true;
        if (attempt([&] { atStart = agenda.Bof(); }) || atStart)
            break;
        attempt([&] { lines << AgendaLine(agenda); });
        if (attempt([&] { agenda.MovePrevious(); }))
            break;
    }
    return lines;
}

void ExitSession()
{
    SessionState& s = Session();
    s.Connection.CloseConnection();
    s.Connection = DbConnection(s.Connection.backend());
    RemoveTemporaryDocuments(s.ArchivePath);
}

void RemoveTemporaryDocuments(const QString& folder)
{
    QDir archive(folder);
    const QStringList documents = archive.entryList({QStringLiteral("~*.pdf")}, QDir::Files | QDir::CaseSensitive);
    for (const QString& name : documents)
        archive.remove(name);
}
