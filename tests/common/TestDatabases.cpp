#include "TestDatabases.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <functional>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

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

QStringList downgradeStatements(DbBackend backend, DatabaseKind kind, int version)
{
    QStringList statements;
    for (const TableDef& table : Schema::tables(kind)) {
        const QString name = Schema::tableReference(backend, QLatin1String(table.name));
        if (table.since > version) {
            statements << QStringLiteral("DROP TABLE ") + name;
            continue;
        }
        for (const IndexDef& index : table.indexes)
            if (Schema::hasAt(index, Schema::Version) && !Schema::hasAt(index, version))
                statements << QStringLiteral("DROP INDEX ") + QLatin1String(index.name);
        for (const ColumnDef& column : table.columns)
            if (!Schema::hasAt(column, version))
                statements << QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(name, QLatin1String(column.name));
        for (const IndexDef& index : table.indexes)
            if (Schema::hasAt(index, version) && !Schema::hasAt(index, Schema::Version))
                statements << Schema::indexStatement(backend, table, index);
    }
    statements << QStringLiteral("UPDATE %1 SET VERSIONE = %2")
                      .arg(Schema::tableReference(backend, QLatin1String(Schema::VersionTable)))
                      .arg(version);
    return statements;
}

namespace {

constexpr quint32 overrides = 1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH | 1u << CAP_FOWNER;

// The effective capabilities of the calling thread (the first 32), set to what change returns.
quint32 changeCapabilities(const std::function<quint32(quint32)>& change)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0)
        qFatal("capget failed");
    const quint32 before = data[0].effective;
    data[0].effective = change(before);
    if (syscall(SYS_capset, &header, data) != 0)
        qFatal("capset failed");
    return before;
}

} // namespace

FilePermissionsHold::FilePermissionsHold()
{
    m_saved = changeCapabilities([](quint32 effective) { return effective & ~overrides; }) & overrides;
}

FilePermissionsHold::~FilePermissionsHold()
{
    changeCapabilities([this](quint32 effective) { return effective | m_saved; });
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
