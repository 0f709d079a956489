#include "core/shell/Startup.h"

#include "core/company/CompanyHeader.h"
#include "core/printing/DocumentFolder.h"
#include "core/printing/PrintLayer.h"
#include "core/shell/CommonRoutines.h"
#include "core/shell/PasswordHash.h"
#include "core/shell/SessionState.h"
#include "storage/Attempt.h"
#include "storage/OpenTable.h"

#include <QDir>
#include <QLocale>

namespace {

OpenResult OpenDatabase(const AppSettings& settings, const QString& database)
{
    SessionState& s = Session();
    s.Connection = DbConnection(settings.server.backend);
    qint32 status = 0;
    s.Connection.OpenConnection(settings.server.host, settings.server.user, settings.server.password, database,
                                settings.server.port, status);
    if (status == 0)
        return {};
    if (auto why = s.Connection.lastError())
        return {why};
    return {DbError(status, QStringLiteral("cannot open %1").arg(database))};
}

// Failures that concern the database as a whole rather than one statement: the start-up
// cannot go on past them.
bool databaseUnusable(const std::optional<DbError>& error)
{
    if (!error)
        return false;
    switch (error->number()) {
    case DbCode::ConnectionFailed:
    case DbCode::DatabaseBusy:
    case DbCode::DatabaseDamaged:
    case DbCode::DatabaseUnreadable:
    case DbCode::DatabaseReadOnly:
        return true;
    default:
        return false;
    }
}

struct RowCount {
    qint32 rows = -1;
    std::optional<DbError> failure;
};

// The rows of the company header table, counted through a recordset of its own.
RowCount companyHeaderRows()
{
    RowCount count;
    count.failure = attempt([&] {
        DbRecordset header;
        OpenTable(header, Session().Connection, QStringLiteral("intesta"));
        count.rows = header.RecordCount();
    });
    return count;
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

OpenResult OpenCentralDatabase(const AppSettings& settings)
{
    return OpenDatabase(settings, settings.centralDatabase);
}

LoginResult CheckLogin(const AppSettings& settings, const QString& userName, const QString& password)
{
    SessionState& s = Session();
    if (s.Connection.ErrorState() != 0)
        if (const OpenResult reopened = OpenCentralDatabase(settings); !reopened)
            return {LoginOutcome::AccountsUnreadable, reopened.failure};

    // Every lookup checks one password hash, also when no row has the name, so that the time
    // it takes does not tell whether an account exists.
    const QString& unknownAccount = DummyPasswordHash();
    bool verified = false;
    DbRecordset accounts;
    bool found = false;
    const auto failed = attempt([&] {
        OpenTable(accounts, s.Connection, QStringLiteral("user"));
        accounts.MoveFirst();
        while (!accounts.Eof()) {
            const QVariant name = accounts.Fields(u"username").Value();
            const QVariant hash = accounts.Fields(u"password").Value();
            // The cheap exact name test first: a hash check costs tens of milliseconds.
            if (!name.isNull() && !hash.isNull() && name.toString() == userName) {
                verified = true;
                if (VerifyPassword(password, hash.toString())) {
                    found = true;
                    s.LoggedIn = -1;
                    s.DatabaseName = accounts.Fields(u"DB").Value().toString();
                    s.UploadBaseUrl = accounts.Fields(u"httppath").Value().toString();
                    return;
                }
            }
            accounts.MoveNext();
        }
    });
    if (found)
        return {LoginOutcome::LoggedIn, std::nullopt};
    if (failed)
        return {LoginOutcome::AccountsUnreadable, failed};
    if (!verified)
        VerifyPassword(password, unknownAccount);
    return {LoginOutcome::Refused, std::nullopt};
}

bool IsGuestName(const QString& text, const AppSettings& settings)
{
    // An empty guest name switches the guest login off: an empty user box never logs in.
    return !settings.guestUser.isEmpty() && text.toUpper() == settings.guestUser.toUpper();
}

void GuestLogin(const AppSettings& settings)
{
    SessionState& s = Session();
    s.LoggedIn = -1;
    s.DatabaseName = settings.guestDatabase;
    s.UploadBaseUrl = settings.guestUploadUrl;
}

OpenResult ConnectDealerDatabase(const AppSettings& settings)
{
    SessionState& s = Session();
    if (OpenResult opened = OpenDatabase(settings, s.DatabaseName); !opened)
        return opened;
    // A file that is locked, damaged or unreadable, or a connection lost meanwhile, shows in
    // these first reads; any other failure of them is skipped.
    if (auto failed = QueryVehicles(); databaseUnusable(failed))
        return {failed};
    if (auto failed = companyHeaderRows().failure; databaseUnusable(failed))
        return {failed};
    // The documents earlier sessions printed and left, privacy forms with client data among them.
    RemoveTemporaryDocuments();
    return {};
}

std::optional<DbError> QueryVehicles()
{
    DbRecordset vehicles;
    qint32 affected = 0;
    return attempt([&] {
        vehicles.Execute(QStringLiteral("SELECT ALL * FROM VEICOLI ORDER By TARGA"), Session().Connection, -1, -1, -1,
                         &affected);
    });
}

bool CompanyHeaderMissing()
{
    return companyHeaderRows().rows == 0;
}

QString ArchiveFolder(const QString& folderText)
{
    const QString folder = folderText.trimmed();
    return folder.isEmpty() ? DefaultDocumentFolder() : folder + QDir::separator();
}

QString ArchiveFolderOfHeader()
{
    return ArchiveFolder(TextOf(ReadCompanyHeader().value(QStringLiteral("ArcPath"))));
}

QStringList AgendaLines()
{
    QStringList lines;
    DbRecordset agenda;
    qint32 rows = 0;
    if (attempt([&] {
            OpenTable(agenda, Session().Connection, QStringLiteral("AGENDA"));
            rows = agenda.RecordCount();
        }) ||
        rows <= 0)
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
    RemoveTemporaryDocuments();
}
