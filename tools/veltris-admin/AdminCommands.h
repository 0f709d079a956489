#pragma once

#include "core/shell/Settings.h"

#include <QString>
#include <functional>
#include <stdexcept>

// A command refused for a reason the administrator can act on; the text is one line.
class AdminError final : public std::runtime_error {
public:
    explicit AdminError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

struct NewAccount {
    QString user;
    QString database;
    QString uploadUrl;
};

// Each command works on the server the settings name and returns what to report on success
// (empty: nothing). Failures throw AdminError or DbError; none leaves anything half-written.
QString InitCentral(const AppSettings& settings, bool ifMissing);
QString CreateDealer(const AppSettings& settings, const QString& name, bool ifMissing);
// readPassword is asked only once the account is known to be acceptable; the password it gives
// needs at least MinimumPasswordLength characters.
inline constexpr int MinimumPasswordLength = 8;
QString AddUser(const AppSettings& settings, const NewAccount& account, const std::function<QString()>& readPassword);
QString SeedDemo(const AppSettings& settings, const QString& name, bool ifEmpty);
QString ListUsers(const AppSettings& settings);

// One line for the administrator about a failure of the database, or of the settings file:
// what went wrong, where, and what to do about it.
QString DescribeFailure(const AppSettings& settings, const DbError& error);
QString DescribeProblem(const SettingsProblem& problem);
