#include "TestDatabases.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace TestDatabases {

namespace {

QUrl pgUrl()
{
    return QUrl(qEnvironmentVariable("VELTRIS_TEST_PG"));
}

} // namespace

QList<DbBackend> backends()
{
    if (!pgUrl().isValid() || pgUrl().isEmpty()) {
        if (qEnvironmentVariableIsSet("CI"))
            qFatal("VELTRIS_TEST_PG is not set: the PostgreSQL tests must run on CI");
        return {DbBackend::Sqlite};
    }
    return {DbBackend::Sqlite, DbBackend::Postgres};
}

DbServer server(DbBackend backend)
{
    DbServer s;
    s.backend = backend;
    if (backend == DbBackend::Sqlite) {
        static QTemporaryDir folder;
        s.host = folder.path();
        return s;
    }
    const QUrl url = pgUrl();
    s.host = url.host();
    s.port = url.port(5432);
    s.user = url.userName();
    s.password = url.password();
    return s;
}

QString createFresh(DbBackend backend, DatabaseKind kind)
{
    static int counter = 0;
    const QString name = QStringLiteral("T%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    createDatabase(server(backend), name, kind);
    return name;
}

DbConnection freshDealer(DbBackend backend)
{
    return connectTo(server(backend), createFresh(backend));
}

void addBackendColumn()
{
    QTest::addColumn<DbBackend>("backend");
}

QTestData& newRow(DbBackend backend, const char* name)
{
    return QTest::addRow("%s: %s", qPrintable(backendName(backend)), name) << backend;
}

} // namespace TestDatabases
