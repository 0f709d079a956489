#pragma once

#include <QString>
#include <QStringList>
#include <exception>

// Error numbers callers decide by. The first group is what the forms test for;
// the rest are the component's own.
namespace DbCode {
inline constexpr int NothingToUpdate = 3020;
inline constexpr int NoCurrentRow = 3021;
inline constexpr int DuplicateKey = 3022;
inline constexpr int ValueTooLong = 3163;
inline constexpr int NotOpen = 3704;
// The second number a duplicate key may carry: callers treat it as 3022, the component never raises it.
inline constexpr int DuplicateKeyAlt = -2147217873;
inline constexpr int RowChanged = -2147217864;

inline constexpr int StatementFailed = 3146;
inline constexpr int ConnectionFailed = 3151;
inline constexpr int RowNotLocatable = 3251;
inline constexpr int UnknownColumn = 3265;
inline constexpr int ConversionFailed = 3421;
inline constexpr int BadDatabaseName = 3044;
inline constexpr int DatabaseExists = 3204;
// Rules of the table other than a unique key: a column that must hold a value, a check on
// its values, a row another table's row must name.
inline constexpr int NullNotAllowed = 3314;
inline constexpr int RuleViolated = 3317;
inline constexpr int RelatedRowMissing = 3201;
// Database files: in use by another program or workstation, not a database or damaged, not
// readable for this user, not writable (file or folder).
inline constexpr int DatabaseBusy = 3260;
inline constexpr int DatabaseDamaged = 3343;
inline constexpr int DatabaseUnreadable = 3051;
inline constexpr int DatabaseReadOnly = 3027;
// The disk that holds the database (or the server's) is full: nothing was stored.
inline constexpr int DiskFull = 3026;
// A database made by a newer program than this one.
inline constexpr int SchemaTooNew = 3041;
// An older database the upgrade to this program's version cannot take as it stands, since it
// holds plates that differ only in letter case, or a user name more than once; DbError::values()
// names them.
inline constexpr int DuplicatePlates = 3042;
inline constexpr int DuplicateUserNames = 3043;
} // namespace DbCode

class DbError final : public std::exception {
public:
    DbError(int number, QString message, QString context = {}, QString database = {}, QStringList values = {});

    int number() const noexcept { return m_number; }
    // The server's or the component's own text, followed by what was being done.
    const QString& message() const noexcept { return m_message; }
    const QString& context() const noexcept { return m_context; }
    // The database the failure concerns: its file for SQLite, its name on a PostgreSQL server;
    // empty when the failure is not the database's.
    const QString& database() const noexcept { return m_database; }
    // The stored values a refusal is about, as they are stored (e.g. the plates an upgrade found
    // twice), for a message in the user's language.
    const QStringList& values() const noexcept { return m_values; }
    QString describe() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    int m_number;
    QString m_message;
    QString m_context;
    QString m_database;
    QStringList m_values;
    QByteArray m_what;
};
