/*
 * Test helpers that run the admin tool as a child process, each Admin with a settings file of its
 * own. Admin writes an INI file in a private temporary folder that points at a DbServer and a
 * central database name unique to it. start and run launch the tool at VELTRIS_ADMIN_PATH with
 * VELTRIS_CONFIG naming that file. count and select read tables by their backend spelling,
 * ADMIN_OK asserts a set-up step, and isOneLine checks the shape of a message.
 */
#pragma once

#include "TestDatabases.h"
#include "storage/DbAdmin.h"
#include "storage/Schema.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// veltris-admin run as a real process against a settings file of the test's own.
struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

inline QString uniqueName(const char* prefix)
{
    // An inline function's static is one object for the whole test program, so names never repeat
    // within a run. With process id 4242, the third call with "D" gives "D4242_3"; the id keeps
    // separate test processes apart on a shared server.
    static int counter = 0;
    return QStringLiteral("%1%2_%3").arg(QLatin1String(prefix)).arg(QCoreApplication::applicationPid()).arg(++counter);
}

class Admin final {
public:
    // m_dir is declared first and so is built before the body writes into it.
    explicit Admin(const DbServer& server) : m_server(server), m_central(uniqueName("C"))
    {
        QSettings ini(m_dir.filePath(QStringLiteral("veltris.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("database/backend"), backendName(server.backend));
        // For SQLite, the server's host field holds the data folder.
        if (server.backend == DbBackend::Sqlite) {
            ini.setValue(QStringLiteral("database/data_folder"), server.host);
        } else {
            ini.setValue(QStringLiteral("database/host"), server.host);
            ini.setValue(QStringLiteral("database/port"), server.port);
            ini.setValue(QStringLiteral("database/user"), server.user);
            ini.setValue(QStringLiteral("database/password"), server.password);
        }
        ini.setValue(QStringLiteral("database/central"), m_central);
        ini.sync();
        // It holds the server's password: readable by its owner only, as the tool expects.
        QFile::setPermissions(settingsFile(), QFile::ReadOwner | QFile::WriteOwner);
    }

    const DbServer& server() const { return m_server; }
    const QString& central() const { return m_central; }
    QString settingsFile() const { return m_dir.filePath(QStringLiteral("veltris.ini")); }

    // Starts the tool without waiting for it.
    void start(QProcess& process, const QStringList& arguments) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The rest of the environment is inherited, and only the settings path is added.
        environment.insert(QStringLiteral("VELTRIS_CONFIG"), settingsFile());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(VELTRIS_ADMIN_PATH), arguments);
    }

    Outcome run(const QStringList& arguments, const QByteArray& input = {}) const
    {
        QProcess process;
        start(process, arguments);
        // All input is written and the write channel closed, so the tool reading stdin sees end of
        // input. An empty input gives immediate end of input, which the "no password at all"
        // refusal relies on.
        process.write(input);
        process.closeWriteChannel();
        // qFatal aborts the whole test run, not only the current test, when the tool hangs.
        if (!process.waitForFinished(120000))
            qFatal("veltris-admin did not finish");
        // A crash reports -1, so neither exitCode == 0 nor exitCode > 0 passes.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
    }

private:
    QTemporaryDir m_dir;
    DbServer m_server;
    QString m_central;
};

inline qint64 count(const DbConnection& connection, const char* table)
{
    // COUNT(*) always yields one row, so next() is not checked.
    QSqlQuery query = connection.exec(QStringLiteral("SELECT COUNT(*) FROM ") +
                                      Schema::tableReference(connection.backend(), QLatin1String(table)));
    query.next();
    return query.value(0).toLongLong();
}

inline QSqlQuery select(const DbConnection& connection, const char* table, const QString& columns)
{
    return connection.exec(QStringLiteral("SELECT %1 FROM %2")
                               .arg(columns, Schema::tableReference(connection.backend(), QLatin1String(table))));
}

// Runs a step of a test's set-up that must succeed.
#define ADMIN_OK(admin, ...)                                                                                           \
    do {                                                                                                               \
        const Outcome step = (admin).run(__VA_ARGS__);                                                                 \
        QVERIFY2(step.exitCode == 0, qPrintable(step.err));                                                            \
    } while (false)

inline bool isOneLine(const QString& text)
{
    // Exactly one newline, at the end, with text before it: "x\n" passes, while "\n" and "a\nb\n"
    // fail.
    return text.endsWith(u'\n') && text.count(u'\n') == 1 && text.size() > 1;
}
