// One workstation of the PostgreSQL test server named by VELTRIS_TEST_PG selling one vehicle:
//   sale_workstation DATABASE VEHICLE CLIENT FOLDER
// It sells at today's date for 10.000,00 under the margin scheme and prints "DONE <number>
// <progressive>", or what stopped it.
#include "TestDatabases.h"
#include "core/sales/Sale.h"
#include "storage/DbAdmin.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: sale_workstation DATABASE VEHICLE CLIENT FOLDER\n");
        return 2;
    }
    try {
        const DbConnection db = connectTo(TestDatabases::server(DbBackend::Postgres), args[1]);
        SaleRequest request;
        request.vehicle = args[2].toInt();
        request.client = args[3].toInt();
        request.date = QDate::currentDate();
        request.price = Amount{10000 * Amount::Scale};
        request.treatment = VatTreatment::Margin;
        request.payment = QStringLiteral("MP05");
        const SaleOutcome outcome = RecordSale(db, request, args[4] + u'/');
        if (outcome.kind != SaleOutcome::Done) {
            std::printf("NOT %d %s %s\n", int(outcome.kind), qPrintable(outcome.problems.join(u';')),
                        outcome.error ? qPrintable(outcome.error->describe()) : "");
            return 1;
        }
        std::printf("DONE %s %s\n", qPrintable(outcome.document.number), qPrintable(outcome.document.progressive));
        return 0;
    } catch (const DbError& error) {
        std::printf("NOT %s\n", qPrintable(error.describe()));
        return 1;
    }
}
