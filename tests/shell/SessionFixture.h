#pragma once

// What the window tests of the start-up, the main window and the company header share: a
// session on fresh databases, accounts written as the admin tool writes them, AskBox answered
// in place of its dialogs, and the modal windows driven from inside their loops.

#include "RecordingSeam.h"
#include "TestDatabases.h"
#include "core/shell/PasswordHash.h"
#include "core/shell/SessionState.h"
#include "core/shell/Settings.h"
#include "gui/shell/AskBox.h"
#include "storage/OpenTable.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QtTest>

#include <functional>

// Runs one step on each modal dialog that opens, in turn, from inside its modal loop. A
// dialog beyond the steps fails the test and is ended with result 2, which is the login's
// "F I N E": a start-up under test then stops instead of waiting for ever.
class ModalScript final : public QObject {
public:
    using Step = std::function<void(QDialog*)>;

    explicit ModalScript(QList<Step> steps) : m_steps(std::move(steps))
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalScript::poll);
        m_timer.start(5);
    }

    bool done() const { return m_steps.isEmpty() && !unexpected; }
    bool unexpected = false;

private:
    void poll()
    {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || dialog->property("scripted").toBool())
            return;
        dialog->setProperty("scripted", true);
        if (m_steps.isEmpty()) {
            unexpected = true;
            dialog->done(2);
            return;
        }
        m_steps.takeFirst()(dialog);
    }

    QList<Step> m_steps;
    QTimer m_timer;
};

namespace Fixture {

inline const QString GuestUrl = QStringLiteral("http://ospite.example/veltris/upload/");

// A fresh central database of accounts and a fresh guest dealer database.
inline AppSettings freshSettings(DbBackend backend)
{
    AppSettings s;
    s.server = TestDatabases::server(backend);
    s.centralDatabase = TestDatabases::createFresh(backend, DatabaseKind::Central);
    s.guestUser = QStringLiteral("OSPI");
    s.guestDatabase = TestDatabases::createFresh(backend);
    s.guestUploadUrl = GuestUrl;
    return s;
}

inline void resetSession()
{
    Session() = SessionState();
}

// One row of a table, written through the recordset; an invalid QVariant leaves the column Null.
inline void addRow(const DbServer& server, const QString& database, const QString& table,
                   const QList<std::pair<const char16_t*, QVariant>>& values)
{
    DbRecordset rs;
    OpenTable(rs, connectTo(server, database), table);
    rs.AddNew();
    for (const auto& [column, value] : values)
        if (value.isValid())
            rs.Fields(column).setValue(value);
    rs.Update();
}

// An account as the admin tool writes it: the password only as its hash.
// A null QString leaves its column Null.
inline void addAccount(const AppSettings& s, const QString& user, const QString& password, const QString& database,
                       const QString& uploadUrl = QString())
{
    auto orNull = [](const QString& text) { return text.isNull() ? QVariant() : QVariant(text); };
    addRow(s.server, s.centralDatabase, QStringLiteral("user"),
           {{u"username", orNull(user)},
            {u"password", password.isNull() ? QVariant() : QVariant(HashPassword(password))},
            {u"DB", orNull(database)},
            {u"httppath", orNull(uploadUrl)}});
}

// The company header row of a dealer database, so that the start-up does not ask for one.
inline void addCompanyHeader(const DbServer& server, const QString& database, const QString& archiveFolder)
{
    addRow(server, database, QStringLiteral("intesta"),
           {{u"Intesta", QStringLiteral("AUTO PROVA SRL")}, {u"ArcPath", archiveFolder}});
}

} // namespace Fixture
