#include "PgFaultProxy.h"
#include "TestDatabases.h"
#include "storage/Attempt.h"
#include "storage/OpenTable.h"

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <functional>
#include <memory>

using Cut = PgFaultProxy::Cut;
Q_DECLARE_METATYPE(PgFaultProxy::Cut)

namespace {

// The rows of the tables the writes below touch, keys left out (a twin database hands out
// other keys) and rows of other tables named by their vehicle's plate.
QStringList contents(const DbConnection& db)
{
    static const char* const statements[] = {
        "SELECT 'VEICOLI', TARGA, DESCRIZIONE, NOTEE FROM VEICOLI",
        "SELECT 'ACCESSORI', v.TARGA, a.ID_EQUIPAG FROM ACCESSORI a LEFT JOIN VEICOLI v ON v.ID_CNT = a.ID_CNT",
        "SELECT 'FOTO', v.TARGA, f.photo, f.LINK FROM FOTO f LEFT JOIN VEICOLI v ON v.ID_CNT = f.ID_CNT",
        "SELECT 'AGENDA', DATA, ORARIO, NOME, MOTIVO FROM AGENDA",
    };
    QStringList rows;
    for (const char* statement : statements) {
        QSqlQuery query = db.exec(QString::fromLatin1(statement));
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < query.record().count(); ++i)
                values << (query.isNull(i) ? QStringLiteral("NULL") : query.value(i).toString());
            rows << values.join(u'|');
        }
    }
    rows.sort();
    return rows;
}

QVariant vehicleKey(const DbConnection& db, const QString& plate)
{
    QSqlQuery query = db.exec(QStringLiteral("SELECT ID_CNT FROM VEICOLI WHERE TARGA = ?"), {plate});
    return query.next() ? query.value(0) : QVariant();
}

// What every trial starts from: one vehicle with its equipment and photos.
void seed(const DbConnection& db)
{
    db.exec(QStringLiteral("INSERT INTO VEICOLI (TARGA, DESCRIZIONE) VALUES (?, ?)"),
            {QStringLiteral("AA000AA"), QStringLiteral("PRIMA")});
    const QVariant id = vehicleKey(db, QStringLiteral("AA000AA"));
    for (int equipment : {1, 2})
        db.exec(QStringLiteral("INSERT INTO ACCESSORI (ID_CNT, ID_EQUIPAG) VALUES (?, ?)"), {id, equipment});
    for (const char* photo : {"a.jpg", "b.jpg"})
        db.exec(QStringLiteral("INSERT INTO FOTO (ID_CNT, photo) VALUES (?, ?)"), {id, QString::fromLatin1(photo)});
}

void addRow(DbRecordset& rs, const QVariantMap& values)
{
    rs.AddNew();
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        rs.Fields(value.key()).setValue(value.value());
    rs.Update();
}

void replaceEquipment(const DbConnection& db, const QVariant& vehicle, std::initializer_list<int> equipment)
{
    DbRecordset rows;
    OpenTable(rows, db, QStringLiteral("ACCESSORI"), QStringLiteral("DELETE FROM ACCESSORI WHERE ID_CNT = ?"),
              {vehicle});
    OpenTable(rows, db, QStringLiteral("ACCESSORI"));
    for (int e : equipment)
        addRow(rows, {{QStringLiteral("ID_CNT"), vehicle}, {QStringLiteral("ID_EQUIPAG"), e}});
}

// Writes of several statements that must stand or fall together, in the shapes the program's
// saves take.
using Write = std::function<void(const DbConnection&)>;

void newVehicleWithEquipment(const DbConnection& db)
{
    DbTransaction transaction(db);
    DbRecordset vehicles;
    OpenTable(vehicles, db, QStringLiteral("VEICOLI"));
    vehicles.AddNew();
    const QVariant id = vehicles.Fields(u"ID_CNT").Value();
    vehicles.Fields(u"TARGA").setValue(QStringLiteral("BB111BB"));
    vehicles.Fields(u"DESCRIZIONE").setValue(QStringLiteral("NUOVA"));
    vehicles.Update();
    replaceEquipment(db, id, {3, 4, 5});
    transaction.Commit();
}

void vehicleChangedEquipmentReplaced(const DbConnection& db)
{
    DbTransaction transaction(db);
    DbRecordset vehicles;
    OpenTable(vehicles, db, QStringLiteral("VEICOLI"), QStringLiteral("SELECT * FROM VEICOLI WHERE TARGA = ?"),
              {QStringLiteral("AA000AA")});
    vehicles.Fields(u"DESCRIZIONE").setValue(QStringLiteral("CAMBIATA"));
    replaceEquipment(db, vehicles.Fields(u"ID_CNT").Value(), {7, 8});
    vehicles.Update();
    transaction.Commit();
}

void photosReplaced(const DbConnection& db)
{
    const QVariant id = vehicleKey(db, QStringLiteral("AA000AA"));
    DbTransaction transaction(db);
    DbRecordset rows;
    OpenTable(rows, db, QStringLiteral("FOTO"), QStringLiteral("DELETE FROM FOTO WHERE ID_CNT = ?"), {id});
    OpenTable(rows, db, QStringLiteral("FOTO"));
    for (const char* photo : {"c.jpg", "d.jpg", "e.jpg"})
        addRow(rows, {{QStringLiteral("ID_CNT"), id},
                      {QStringLiteral("photo"), QString::fromLatin1(photo)},
                      {QStringLiteral("LINK"), QStringLiteral("upload/foto/") + QString::fromLatin1(photo)}});
    transaction.Commit();
}

// Steps attempted one by one, one of them refused (a duplicate plate), one in a nested transaction.
void stepsUnderSavepoints(const DbConnection& db)
{
    DbTransaction transaction(db);
    DbRecordset vehicles;
    OpenTable(vehicles, db, QStringLiteral("VEICOLI"));
    attempt([&] { addRow(vehicles, {{QStringLiteral("TARGA"), QStringLiteral("CC222CC")}}); });
    attempt([&] { addRow(vehicles, {{QStringLiteral("TARGA"), QStringLiteral("AA000AA")}}); });
    attempt([&] {
        DbTransaction inner(db);
        replaceEquipment(db, vehicleKey(db, QStringLiteral("CC222CC")), {9});
        inner.Commit();
    });
    attempt([&] { addRow(vehicles, {{QStringLiteral("TARGA"), QStringLiteral("DD333DD")}}); });
    transaction.Commit();
}

void boundStatements(const DbConnection& db)
{
    DbTransaction transaction(db);
    db.exec(QStringLiteral("UPDATE VEICOLI SET NOTEE = ? WHERE TARGA = ?"),
            {QStringLiteral("VENDUTA; consegna lunedì"), QStringLiteral("AA000AA")});
    db.exec(QStringLiteral("INSERT INTO AGENDA (DATA, ORARIO, NOME, MOTIVO) VALUES (?, ?, ?, ?)"),
            {QDate(2026, 3, 2), QStringLiteral("10:30"), QStringLiteral("ROSSI"), QStringLiteral("CONSEGNA")});
    db.exec(QStringLiteral("DELETE FROM FOTO WHERE ID_CNT = ?"), {vehicleKey(db, QStringLiteral("AA000AA"))});
    transaction.Commit();
}

const std::pair<const char*, Write> writes[] = {
    {"new vehicle with equipment", newVehicleWithEquipment},
    {"vehicle changed, equipment replaced", vehicleChangedEquipmentReplaced},
    {"photos replaced", photosReplaced},
    {"steps under savepoints", stepsUnderSavepoints},
    {"bound statements", boundStatements},
};

int errorOf(const std::function<void()>& step)
{
    try {
        step();
    } catch (const DbError& e) {
        return e.number();
    }
    return 0;
}

} // namespace

class TestFaults final : public QObject {
    Q_OBJECT

    DbServer m_server;
    QString m_name;
    DbConnection m_direct;
    std::unique_ptr<PgFaultProxy> m_proxy;
    DbConnection m_db;                // through the proxy
    std::vector<QStringList> m_whole; // what each write leaves, written on a database of its own

private slots:
    void initTestCase()
    {
        if (!TestDatabases::backends().contains(DbBackend::Postgres))
            QSKIP("needs the PostgreSQL server named by VELTRIS_TEST_PG");
        m_server = TestDatabases::server(DbBackend::Postgres);
        for (const auto& [name, write] : writes) {
            const DbConnection twin = TestDatabases::freshDealer(DbBackend::Postgres);
            seed(twin);
            const QStringList before = contents(twin);
            write(twin);
            m_whole.push_back(contents(twin));
            QVERIFY2(m_whole.back() != before, name);
        }
    }

    void init()
    {
        m_name = TestDatabases::createFresh(DbBackend::Postgres);
        m_direct = connectTo(m_server, m_name);
        seed(m_direct);
        m_proxy = std::make_unique<PgFaultProxy>(m_server.host, quint16(m_server.port));
        DbServer proxied = m_server;
        proxied.host = QStringLiteral("127.0.0.1");
        proxied.port = m_proxy->port();
        m_db = connectTo(proxied, m_name);
    }

    void cleanup()
    {
        m_db.CloseConnection();
        m_direct.CloseConnection();
        m_proxy.reset();
    }

    // The line goes dead somewhere in a write: the write is whole (only when COMMIT was carried
    // out) or absent, the caller hears of the lost connection, and the next use reconnects. Dead
    // at BEGIN, nothing of the write was sent yet: the connection is opened again and the write
    // goes on at once.
    void writeIsWholeOrAbsent_data()
    {
        QTest::addColumn<int>("write");
        QTest::addColumn<Cut>("cut");
        const std::pair<const char*, Cut> cuts[] = {
            {"before BEGIN", Cut::BeforeBegin},
            {"after the first statement", Cut::AfterFirstStatement},
            {"before COMMIT", Cut::BeforeCommit},
            {"during COMMIT", Cut::DuringCommit},
        };
        for (int write = 0; write < int(std::size(writes)); ++write)
            for (const auto& [name, cut] : cuts)
                QTest::addRow("%s, %s", writes[write].first, name) << write << cut;
    }
    void writeIsWholeOrAbsent()
    {
        QFETCH(int, write);
        QFETCH(Cut, cut);
        const QStringList absent = contents(m_direct);
        const quint64 session = m_db.session();

        m_proxy->arm(cut);
        const bool goesOn = cut == Cut::BeforeBegin;
        QCOMPARE(errorOf([&] { writes[write].second(m_db); }), goesOn ? 0 : DbCode::ConnectionFailed);
        QVERIFY2(m_proxy->hasCut(), qPrintable(m_proxy->messages().join(u'\n')));
        QCOMPARE(m_db.ErrorState(), goesOn ? 0 : DbCode::ConnectionFailed); // the status light shows it
        QCOMPARE(contents(m_direct), cut == Cut::DuringCommit || goesOn ? m_whole[write] : absent);

        // The same connection goes on, through a new session.
        DbRecordset vehicles;
        OpenTable(vehicles, m_db, QStringLiteral("VEICOLI"));
        {
            DbTransaction transaction(m_db);
            addRow(vehicles, {{QStringLiteral("TARGA"), QStringLiteral("ZZ999ZZ")}});
            transaction.Commit();
        }
        QCOMPARE(m_db.ErrorState(), 0);
        QVERIFY(m_db.session() != session);
        QCOMPARE(m_proxy->connections(), 2);
        QVERIFY(vehicleKey(m_direct, QStringLiteral("ZZ999ZZ")).isValid());
    }

    // A save whose COMMIT failed leaves the recordset as it was before the save (or, when the
    // COMMIT was carried out and only its answer lost, as the save left it): saving again as the
    // window does stores the row once, with what the window shows.
    void saveAgainAfterAFailedCommit_data()
    {
        QTest::addColumn<bool>("added");
        QTest::addColumn<Cut>("cut");
        const std::pair<const char*, Cut> cuts[] = {
            {"after the first statement", Cut::AfterFirstStatement},
            {"before COMMIT", Cut::BeforeCommit},
            {"during COMMIT", Cut::DuringCommit},
        };
        for (bool added : {true, false})
            for (const auto& [name, cut] : cuts)
                QTest::addRow("%s, %s", added ? "added row" : "changed row", name) << added << cut;
    }
    void saveAgainAfterAFailedCommit()
    {
        QFETCH(bool, added);
        QFETCH(Cut, cut);
        DbRecordset vehicles;
        if (added) {
            OpenTable(vehicles, m_db, QStringLiteral("VEICOLI"));
            vehicles.AddNew();
            vehicles.Fields(u"TARGA").setValue(QStringLiteral("BB111BB"));
        } else {
            OpenTable(vehicles, m_db, QStringLiteral("VEICOLI"),
                      QStringLiteral("SELECT * FROM VEICOLI WHERE TARGA = ?"), {QStringLiteral("AA000AA")});
        }
        const QVariant key = vehicles.Fields(u"ID_CNT").Value();
        vehicles.Fields(u"DESCRIZIONE").setValue(QStringLiteral("BATTUTA"));
        // What the vehicle form does at SALVA: its boxes into the row, the row stored, in one transaction.
        auto save = [&] {
            DbTransaction transaction(m_db);
            vehicles.Fields(u"NOTEE").setValue(QStringLiteral("SALVATA"));
            vehicles.Update();
            transaction.Commit();
        };

        m_proxy->arm(cut);
        QCOMPARE(errorOf(save), DbCode::ConnectionFailed);
        QVERIFY(m_proxy->hasCut());
        const bool carriedOut = cut == Cut::DuringCommit;
        QCOMPARE(vehicles.Fields(u"ID_CNT").Value(), key);
        QCOMPARE(vehicles.Fields(u"DESCRIZIONE").Value().toString(), QStringLiteral("BATTUTA"));
        QCOMPARE(vehicles.Fields(u"NOTEE").Value().isNull(), !carriedOut);
        QCOMPARE(vehicles.Fields(u"VER_RIGA").Value().toInt(), carriedOut && !added ? 1 : 0);
        save();

        QSqlQuery stored = m_direct.exec(
            QStringLiteral("SELECT TARGA, DESCRIZIONE, NOTEE FROM VEICOLI WHERE TARGA <> ? OR ID_CNT = ?"),
            {QStringLiteral("AA000AA"), key});
        QVERIFY(stored.next());
        QCOMPARE(stored.value(0).toString(), added ? QStringLiteral("BB111BB") : QStringLiteral("AA000AA"));
        QCOMPARE(stored.value(1).toString(), QStringLiteral("BATTUTA"));
        QCOMPARE(stored.value(2).toString(), QStringLiteral("SALVATA"));
        QVERIFY(!stored.next());
    }

    // Inside a transaction a step is put under a savepoint only when it sends a statement: one
    // that writes into a recordset's buffer sends nothing, one refused is undone alone.
    void savepointsOnlyAroundStatements()
    {
        const auto savepoints = [&] { return m_proxy->messages().filter(QStringLiteral("SAVEPOINT")).size(); };
        DbRecordset vehicles;
        OpenTable(vehicles, m_db, QStringLiteral("VEICOLI"), QStringLiteral("SELECT * FROM VEICOLI WHERE TARGA = ?"),
                  {QStringLiteral("AA000AA")});
        QCOMPARE(vehicles.RecordCount(), 1);
        DbTransaction transaction(m_db);
        QVERIFY(!attempt([&] { vehicles.Fields(u"NOTEE").setValue(QStringLiteral("NOTA")); }));
        QVERIFY(!attempt([&] { QCOMPARE(vehicles.Fields(u"TARGA").Value().toString(), QStringLiteral("AA000AA")); }));
        QCOMPARE(savepoints(), 0);
        QVERIFY(!attempt([&] { vehicles.Update(); }));
        QCOMPARE(savepoints(), 2); // SAVEPOINT, RELEASE
        DbRecordset added;
        OpenTable(added, m_db, QStringLiteral("VEICOLI"));
        const auto refused = attempt([&] { addRow(added, {{QStringLiteral("TARGA"), QStringLiteral("AA000AA")}}); });
        QVERIFY(refused);
        QCOMPARE(refused->number(), DbCode::DuplicateKey);
        QCOMPARE(savepoints(), 5); // SAVEPOINT, ROLLBACK TO, RELEASE
        transaction.Commit();
        QSqlQuery stored = m_direct.exec(QStringLiteral("SELECT NOTEE FROM VEICOLI"));
        QVERIFY(stored.next());
        QCOMPARE(stored.value(0).toString(), QStringLiteral("NOTA"));
        QVERIFY(!stored.next());
    }

    // PostgreSQL answers the COMMIT of a transaction that a failed statement aborted with
    // ROLLBACK: nothing of it was stored, and the caller must hear so.
    void abortedTransactionIsNotCommitted()
    {
        const QStringList before = contents(m_direct);
        {
            DbTransaction transaction(m_direct);
            m_direct.exec(QStringLiteral("INSERT INTO VEICOLI (TARGA) VALUES (?)"), {QStringLiteral("BB111BB")});
            QCOMPARE(errorOf([&] {
                         m_direct.exec(QStringLiteral("INSERT INTO VEICOLI (TARGA) VALUES (?)"),
                                       {QStringLiteral("AA000AA")});
                     }),
                     DbCode::DuplicateKey);
            QCOMPARE(errorOf([&] { transaction.Commit(); }), DbCode::StatementFailed);
        }
        QCOMPARE(contents(m_direct), before);
        QCOMPARE(m_direct.ErrorState(), 0);
        m_direct.exec(QStringLiteral("INSERT INTO VEICOLI (TARGA) VALUES (?)"), {QStringLiteral("BB111BB")});
    }
};

QTEST_GUILESS_MAIN(TestFaults)
#include "tst_faults.moc"
