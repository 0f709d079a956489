#pragma once

#include "core/shell/Settings.h"
#include "storage/DbError.h"

#include <QString>
#include <QStringList>
#include <optional>

// The start-up and exit of a session that need no window: the connections, the login check,
// the values the main window derives from the company header and the agenda, the clean-up.
// All of them work on Session().

// Whether a database could be opened and read, and if not, why.
struct OpenResult {
    std::optional<DbError> failure;
    explicit operator bool() const { return !failure; }
};

// Replaces the session's connection with one to the central database of accounts.
OpenResult OpenCentralDatabase(const AppSettings& settings);

enum class LoginOutcome { LoggedIn, Refused, AccountsUnreadable };
struct LoginResult {
    LoginOutcome outcome;
    std::optional<DbError> failure; // why the accounts could not be read
};

// Looks the user up in the account table; the first row whose user name equals userName
// exactly and whose password hash accepts password logs in (LoggedIn, DatabaseName,
// UploadBaseUrl). A central connection that has been lost is opened again first.
LoginResult CheckLogin(const AppSettings& settings, const QString& userName, const QString& password);

// The guest user name typed in any letter case, with nothing around it.
bool IsGuestName(const QString& text, const AppSettings& settings);
// Logs in to the guest database without looking at the account table.
void GuestLogin(const AppSettings& settings);

// Replaces the session's connection with one to DatabaseName, runs the vehicle list once and
// counts the company header. Fails when the dealer database cannot be reached or read.
OpenResult ConnectDealerDatabase(const AppSettings& settings);
std::optional<DbError> QueryVehicles();

// True only when the company header table could be counted and has no row.
bool CompanyHeaderMissing();
// The archive folder for a folder text: the text trimmed, or the user's own document folder
// when that is empty, followed by the folder separator.
QString ArchiveFolder(const QString& folderText);
// ArchiveFolder of ArcPath in the stored company header (empty when it cannot be read).
QString ArchiveFolderOfHeader();

// "ddd dd/MM/yyyy => Nome => Motivo" for every row of AGENDA in the server's order, last row
// first, read through a recordset of its own. A row whose line cannot be built is left out; a
// recordset that stops answering ends the list.
QStringList AgendaLines();

// Closes the connection and removes the documents the program wrote in this session; every
// step is attempted and a failing one skipped.
void ExitSession();
