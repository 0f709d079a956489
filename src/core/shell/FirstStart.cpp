#include "core/shell/FirstStart.h"

#include "core/shell/DemoData.h"
#include "storage/Attempt.h"

std::optional<DbError> CreateFirstStartDatabases(const AppSettings& settings)
{
    const DbServer& server = settings.server;
    if (server.backend != DbBackend::Sqlite)
        return std::nullopt;
    return attempt([&] {
        if (databaseExists(server, settings.centralDatabase))
            return;
        // The guest dealer first: the central database is the sign that the first start is done,
        // so one that failed half-way is completed by the next start.
        if (!settings.guestDatabase.isEmpty()) {
            if (!databaseExists(server, settings.guestDatabase))
                createDatabase(server, settings.guestDatabase, DatabaseKind::Dealer);
            const DbConnection guest = connectTo(server, settings.guestDatabase);
            DbTransaction transaction(guest);
            if (TableIsEmpty(guest, "VEICOLI"))
                SeedDemoData(guest, QDate::currentDate());
            transaction.Commit();
        }
        createDatabase(server, settings.centralDatabase, DatabaseKind::Central);
    });
}
