/*
 * Qt Test suite that runs the storage layer's recordsets, connections and transactions against
 * each backend TestDatabases lists, giving every data row a fresh database in init and closing its
 * connection in cleanup. Tests write rows through DbRecordset (AddNew, Fields().setValue, Update),
 * read them back through OpenTable and navigation, and compare the result with what plain
 * statements on the connection return. Failures are checked by the DbError number they carry,
 * caught through errorOf or attempt, against DbCode values. The helpers at the top keep the tests
 * short: addVehicle inserts one row, plates lists TARGA values, and endServerSession ends a
 * PostgreSQL session from outside.
 */
#include "TestDatabases.h"
#include "storage/Amount.h"
#include "storage/Attempt.h"
#include "storage/OpenTable.h"

#include <QDate>
#include <QFile>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

namespace {

// Runs step and turns a thrown DbError into its number, so a test can compare the outcome with a
// DbCode directly; 0 means the step finished without a DbError, and any other exception leaves
// errorOf unchanged.
int errorOf(const std::function<void()>& step)
{
    try {
        step();
    } catch (const DbError& e) {
        return e.number();
    }
    return 0;
}

// Adds one row through rs and returns the key as it reads right after AddNew, before Update;
// callers rely on the key already being there at that point.
QVariant addVehicle(DbRecordset& rs, const QString& plate, const QString& description = {})
{
    rs.AddNew();
    // Read before Update on purpose: keyIsReservedAtAddNew checks that this early value is the one
    // the stored row keeps.
    const QVariant key = rs.Fields(u"ID_CNT").Value();
    rs.Fields(u"TARGA").setValue(plate);
    // An empty description counts as none, so DESCRIZIONE is not written at all and stays as the
    // database leaves it.
    if (!description.isEmpty())
        rs.Fields(u"DESCRIZIONE").setValue(description);
    rs.Update();
    return key;
}

// Opens statement with its binds on a recordset of its own and collects the targa column of each
// row in scan order; the lower-case name works because field lookup ignores case, as several tests
// here rely on.
QStringList plates(const DbConnection& connection, const QString& statement, const QVariantList& binds = {})
{
    DbRecordset rs;
    // An empty table name opens the recordset from the statement alone.
    OpenTable(rs, connection, QString(), statement, binds);
    QStringList result;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        result << rs.Fields(u"targa").Value().toString();
    return result;
}

// Ends the connection's session from the server's side, as a restart of the server would.
void endServerSession(const DbConnection& connection)
{
    // pg_backend_pid names the server process serving this connection; that process is the one
    // ended below.
    QSqlQuery pid = connection.exec(QStringLiteral("SELECT pg_backend_pid()"));
    QVERIFY(pid.next());
    // A separate connection to the postgres database does the ending, so the session being ended
    // is not the one issuing the call.
    const DbConnection admin = connectTo(TestDatabases::server(DbBackend::Postgres), QStringLiteral("postgres"), false);
    QSqlQuery end = admin.exec(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid.value(0)});
    // pg_terminate_backend returns true only when it signalled the process, so this check fails if
    // the session was not ended.
    QVERIFY(end.next() && end.value(0).toBool());
}

} // namespace

// Each test function has a matching _data function; every data row gets its own database through
// init, so rows never see each other's data.
class TestStorage final : public QObject {
    Q_OBJECT

    DbConnection m_db;
    // Name of the fresh database init created, kept so tests can open a second connection to the
    // same database.
    QString m_name;

    // Each test function runs once per backend on a database of its own.
    void perBackend()
    {
        // Adds the backend column init reads, then one row per backend, each labelled fresh.
        TestDatabases::addBackendColumn();
        for (DbBackend backend : TestDatabases::backends())
            TestDatabases::newRow(backend, "fresh");
    }

private slots:
    void init()
    {
        // Every data function must provide the backend column, since init fetches it for every
        // row, including the SQLite-only ones.
        QFETCH(DbBackend, backend);
        m_name = TestDatabases::createFresh(backend);
        m_db = connectTo(TestDatabases::server(backend), m_name);
    }
    // Closing after each row keeps connections from piling up across the fresh databases init
    // creates.
    void cleanup() { m_db.CloseConnection(); }

    void keyIsReservedAtAddNew_data() { perBackend(); }
    // Keys are handed out at AddNew: the second row's key, read before Update, must exceed the
    // first and stay the same after Update and after reopening the row by its plate.
    void keyIsReservedAtAddNew()
    {
        DbRecordset rs;
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"));
        const QVariant first = addVehicle(rs, QStringLiteral("AA111AA"));
        rs.AddNew();
        const int second = rs.Fields(u"id_cnt").Value().toInt();
        QVERIFY(second > first.toInt());
        rs.Fields(u"TARGA").setValue(QStringLiteral("BB222BB"));
        rs.Update();
        QCOMPARE(rs.Fields(u"ID_CNT").Value().toInt(), second);

        // The bound plate selects only the row added second, so its stored key must equal the one
        // read at AddNew.
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"), QStringLiteral("SELECT * FROM VEICOLI WHERE TARGA = ?"),
                  {QStringLiteral("BB222BB")});
        QCOMPARE(rs.Fields(u"ID_CNT").Value().toInt(), second);
    }

    void twoConnectionsAddingAtOnceGetDistinctKeys_data() { perBackend(); }
    // Two connections interleave five AddNew calls each and write in the opposite order (b before
    // a), so key order and write order differ; any key handed out twice would shrink the set below
    // 10.
    void twoConnectionsAddingAtOnceGetDistinctKeys()
    {
        QFETCH(DbBackend, backend);
        const DbConnection other = connectTo(TestDatabases::server(backend), m_name);
        DbRecordset a, b;
        OpenTable(a, m_db, QStringLiteral("ACCESSORI"));
        OpenTable(b, other, QStringLiteral("ACCESSORI"));
        QSet<int> keys;
        for (int i = 0; i < 5; ++i) {
            a.AddNew();
            b.AddNew();
            keys << a.Fields(u"ID").Value().toInt() << b.Fields(u"ID").Value().toInt();
            // ID_CNT is just a column value here; the key under test is ID.
            b.Fields(u"ID_CNT").setValue(2);
            a.Fields(u"ID_CNT").setValue(1);
            b.Update();
            a.Update();
        }
        // Five rounds times two recordsets gives 10 keys, all distinct, and 10 stored rows.
        QCOMPARE(keys.size(), 10);
        OpenTable(a, m_db, QStringLiteral("ACCESSORI"));
        QCOMPARE(a.RecordCount(), 10);
    }

    void valuesRoundTrip_data() { perBackend(); }
    // One row carrying an amount, a fractional number, a flag, a date and accented text must read
    // back equal after reopening, with the unwritten columns null.
    void valuesRoundTrip()
    {
        DbRecordset rs;
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"));
        rs.AddNew();
        rs.Fields(u"TARGA").setValue(QStringLiteral("CC333CC"));
        // Amount is compared exactly after the reread, so no rounding may happen on the way
        // through the database.
        rs.Fields(u"PREZZO").setValue(QVariant::fromValue(Amount{125005000}));
        rs.Fields(u"KM").setValue(98765.4321);
        rs.Fields(u"NUOVO").setValue(1);
        rs.Fields(u"DCARICO").setValue(QDate(2026, 2, 28));
        rs.Fields(u"DESCRIZIONE").setValue(QStringLiteral("Fiat Panda, città e così via"));
        rs.Update();

        OpenTable(rs, m_db, QStringLiteral("VEICOLI"));
        QCOMPARE(rs.Fields(u"PREZZO").Value().value<Amount>(), Amount{125005000});
        // KM is written as a double and read as an Amount: 98765.4321 comes back as
        // Amount{987654321}, the written value times 10000.
        QCOMPARE(rs.Fields(u"KM").Value().value<Amount>(), Amount{987654321});
        QCOMPARE(rs.Fields(u"NUOVO").Value().toInt(), 1);
        QCOMPARE(rs.Fields(u"DCARICO").Value().toDate(), QDate(2026, 2, 28));
        // Descrizione differs in case from the column name it was written under; the lookup still
        // finds it.
        QCOMPARE(rs.Fields(u"Descrizione").Value().toString(), QStringLiteral("Fiat Panda, città e così via"));
        QVERIFY(rs.Fields(u"DSCARICO").Value().isNull());
        QVERIFY(rs.Fields(u"NOTEE").Value().isNull());
    }

    void longAndEmptyTextsRoundTrip_data() { perBackend(); }
    // Writes 300 notes in order and expects them back in the same order, including empty texts and
    // one very long one.
    void longAndEmptyTextsRoundTrip()
    {
        // Many rows of texts of every length, one longer than any block the rows are packed in.
        DbRecordset rs;
        OpenTable(rs, m_db, QStringLiteral("CLIENTI"));
        QStringList notes;
        for (int i = 0; i < 300; ++i)
            notes << QString(i * 97 % 400, QChar(u'a' + i % 26));
        // Replaced by 70001 characters, the row that no single block holds.
        notes[150] = QString(70000, u'x') + u'!';
        for (const QString& note : std::as_const(notes)) {
            rs.AddNew();
            rs.Fields(u"Notee").setValue(note);
            rs.Update();
        }
        // Ordering by ID_RIGA must return rows in the order they were added for the comparison
        // with notes to hold.
        OpenTable(rs, m_db, QStringLiteral("CLIENTI"), QStringLiteral("ID_RIGA"));
        QStringList read;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
            read << rs.Fields(u"Notee").Value().toString();
        QCOMPARE(read, notes);
    }

    void updateWritesOnlyChangedColumns_data() { perBackend(); }
    // The recordset's UPDATE must name only the columns set since the row was read, so DESCRIZIONE
    // changed by a plain statement in between survives.
    void updateWritesOnlyChangedColumns()
    {
        DbRecordset rs;
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"));
        addVehicle(rs, QStringLiteral("DD444DD"), QStringLiteral("prima"));
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"));
        // A column changed behind the row version's back stays as it is: Update names only TARGA.
        m_db.exec(QStringLiteral("UPDATE VEICOLI SET DESCRIZIONE = 'altrove'"));
        rs.Fields(u"TARGA").setValue(QStringLiteral("DD444DE"));
        // Accepted even though the row changed underneath: the plain UPDATE is not counted as a
        // changed row here.
        rs.Update();
        QCOMPARE(plates(m_db, QStringLiteral("SELECT * FROM VEICOLI")), QStringList{QStringLiteral("DD444DE")});
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"));
        QCOMPARE(rs.Fields(u"DESCRIZIONE").Value().toString(), QStringLiteral("altrove"));
    }

    void rowChangedMeanwhileIsRefused_data() { perBackend(); }
    // Two recordsets hold the same row; once the second one saves, the first one's Update and
    // Delete are both refused with RowChanged.
    void rowChangedMeanwhileIsRefused()
    {
        DbRecordset first, second;
        OpenTable(first, m_db, QStringLiteral("VEICOLI"));
        addVehicle(first, QStringLiteral("EE555EE"));
        OpenTable(first, m_db, QStringLiteral("VEICOLI"));
        OpenTable(second, m_db, QStringLiteral("VEICOLI"));
        // first reads its rows here, before second's change, so it holds the older copy its later
        // Update and Delete are checked against.
        first.RecordCount();
        second.Fields(u"DESCRIZIONE").setValue(QStringLiteral("scritto dal secondo"));
        second.Update();

        first.Fields(u"DESCRIZIONE").setValue(QStringLiteral("scritto dal primo"));
        QCOMPARE(errorOf([&] { first.Update(); }), DbCode::RowChanged);
        QCOMPARE(errorOf([&] { first.Delete(); }), DbCode::RowChanged);
        OpenTable(first, m_db, QStringLiteral("VEICOLI"));
        // Reopening shows second's text: the refused writes of first never reached the table.
        QCOMPARE(first.Fields(u"DESCRIZIONE").Value().toString(), QStringLiteral("scritto dal secondo"));

        // A row deleted by someone else is refused the same way.
        second.Delete();
        first.Fields(u"DESCRIZIONE").setValue(QStringLiteral("di nuovo"));
        // first still holds the row second deleted; the refusal is RowChanged, the same code as
        // for a changed row.
        QCOMPARE(errorOf([&] { first.Update(); }), DbCode::RowChanged);
    }

    void deleteRemovesExactlyTheCurrentRow_data() { perBackend(); }
    // Sorted by TARGA the rows are A1, B2, C3, D4; deleting must remove only the row under the
    // cursor and leave the position between rows until the next move.
    void deleteRemovesExactlyTheCurrentRow()
    {
        DbRecordset rs;
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"));
        for (const char* plate : {"A1", "B2", "C3", "D4"})
            addVehicle(rs, QLatin1String(plate));
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"), QStringLiteral("TARGA"));
        // A freshly opened recordset sits on its first row, A1, so one MoveNext reaches B2.
        rs.MoveNext();
        rs.Delete(); // B2
        // Right after Delete there is no current row, so reading a field fails with NoCurrentRow
        // until the cursor moves.
        QCOMPARE(errorOf([&] { rs.Fields(u"TARGA").Value(); }), DbCode::NoCurrentRow);
        rs.MoveNext();
        // MoveNext from the deleted B2 lands on the row that followed it.
        QCOMPARE(rs.Fields(u"TARGA").Value().toString(), QStringLiteral("C3"));
        rs.MoveLast();
        rs.Delete(); // D4, the last row: the next move ends the scan
        rs.MoveNext();
        QVERIFY(rs.Eof());
        // Four rows minus the two deleted gives 2.
        QCOMPARE(rs.RecordCount(), 2);
        QCOMPARE(plates(m_db, QStringLiteral("SELECT * FROM VEICOLI ORDER BY TARGA")),
                 (QStringList{QStringLiteral("A1"), QStringLiteral("C3")}));
    }

    void executeRunsAStatementWithoutRows_data() { perBackend(); }
    // Execute runs a statement without keeping rows: a SELECT in mixed keyword case is accepted, a
    // DELETE reports its affected rows through the last argument, and text the server cannot parse
    // fails with StatementFailed.
    void executeRunsAStatementWithoutRows()
    {
        DbRecordset rs;
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"));
        for (const char* plate : {"A1", "B2"})
            addVehicle(rs, QLatin1String(plate));
        DbRecordset other;
        other.Execute(QStringLiteral("SELECT ALL * FROM VEICOLI ORDER By TARGA"), m_db);
        // Starts at -1 so the check proves Execute wrote the count.
        qint32 affected = -1;
        other.Execute(QStringLiteral("DELETE FROM VEICOLI WHERE TARGA = 'A1'"), m_db, -1, -1, -1, &affected);
        QCOMPARE(affected, 1);
        QCOMPARE(errorOf([&] { other.Execute(QStringLiteral("SELEC nonsense"), m_db); }), DbCode::StatementFailed);
        QCOMPARE(plates(m_db, QStringLiteral("SELECT * FROM VEICOLI")), QStringList{QStringLiteral("B2")});
    }

    void rowAddedAfterADeleteIsCurrent_data() { perBackend(); }
    // Deleting the only row and then adding another must leave the recordset on the new row,
    // neither Bof nor Eof, so further edits and RecordCount apply to it.
    void rowAddedAfterADeleteIsCurrent()
    {
        DbRecordset rs;
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"));
        addVehicle(rs, QStringLiteral("A1"));
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"));
        rs.MoveFirst();
        rs.Delete();
        addVehicle(rs, QStringLiteral("B2"));
        QVERIFY(!rs.Eof() && !rs.Bof());
        QCOMPARE(rs.Fields(u"TARGA").Value().toString(), QStringLiteral("B2"));
        rs.Fields(u"DESCRIZIONE").setValue(QStringLiteral("scritta dopo"));
        rs.Update();
        // The deleted A1 no longer counts, only B2.
        QCOMPARE(rs.RecordCount(), 1);
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"));
        QCOMPARE(rs.Fields(u"DESCRIZIONE").Value().toString(), QStringLiteral("scritta dopo"));
    }

    // Both statements filter on DESCRIZIONE = 'zzz', which matches nothing, so the recordset opens
    // empty; the second one selects only two columns.
    void rowsAddedBeforeTheFirstReadStay_data()
    {
        QTest::addColumn<DbBackend>("backend");
        QTest::addColumn<QString>("statement");
        for (DbBackend backend : TestDatabases::backends()) {
            TestDatabases::newRow(backend, "whole table, filter leaves the row out")
                << QStringLiteral("SELECT * FROM EQUIPAG WHERE DESCRIZIONE = ?");
            TestDatabases::newRow(backend, "some columns only")
                << QStringLiteral("SELECT ID, DESCRIZIONE FROM EQUIPAG WHERE DESCRIZIONE = ?");
        }
    }
    // The recordset has not read its rows yet when AddNew starts; the first read happens during
    // the pending add and must not drop the row being added.
    void rowsAddedBeforeTheFirstReadStay()
    {
        QFETCH(QString, statement);
        DbRecordset rs;
        OpenTable(rs, m_db, QStringLiteral("EQUIPAG"), statement, {QStringLiteral("zzz")});
        rs.AddNew();
        rs.Fields(u"DESCRIZIONE").setValue(QStringLiteral("altro"));
        QCOMPARE(rs.RecordCount(), 0); // reading now keeps the pending row
        rs.Update();
        // The new row stays in the recordset even though its text altro does not match the filter
        // it was opened with.
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs.Fields(u"DESCRIZIONE").Value().toString(), QStringLiteral("altro"));
        // Reopening the whole table shows the row was really stored, not only kept in memory.
        OpenTable(rs, m_db, QStringLiteral("EQUIPAG"));
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs.Fields(u"DESCRIZIONE").Value().toString(), QStringLiteral("altro"));
    }

    void joinWritesTheRowsOwnTable_data() { perBackend(); }
    // Updating a row read through a join must write to the table the row belongs to, VEICOLI, and
    // not to the joined MARCHE.
    void joinWritesTheRowsOwnTable()
    {
        DbRecordset rs;
        OpenTable(rs, m_db, QStringLiteral("MARCHE"));
        for (const char* brand : {"FIAT", "LANCIA"}) {
            rs.AddNew();
            rs.Fields(u"MARCA").setValue(QLatin1String(brand));
            rs.Update();
        }
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"));
        // Brand numbers are taken as the MARCHE keys of the fresh database, FIAT 1 and LANCIA 2;
        // T1 is found through the join only if FIAT got key 1.
        for (int brand : {2, 1}) {
            rs.AddNew();
            rs.Fields(u"TARGA").setValue(QStringLiteral("T%1").arg(brand));
            rs.Fields(u"MARCA").setValue(brand);
            rs.Update();
        }
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"),
                  QStringLiteral("SELECT * FROM VEICOLI JOIN MARCHE ON VEICOLI.MARCA = MARCHE.ID_CNT WHERE TARGA = ?"),
                  {QStringLiteral("T1")});
        // NOTEE exists only in VEICOLI, so the update goes there; plates then shows T1 carrying
        // it.
        rs.Fields(u"NOTEE").setValue(QStringLiteral("nota"));
        rs.Update();
        QCOMPARE(plates(m_db, QStringLiteral("SELECT * FROM VEICOLI WHERE NOTEE = 'nota'")),
                 QStringList{QStringLiteral("T1")});
    }

    void rowsOfAClosedConnection_data() { perBackend(); }
    // Once the connection is closed on purpose, every use of it or of its recordsets fails with
    // ConnectionFailed and it is not reopened by itself.
    void rowsOfAClosedConnection()
    {
        DbRecordset rs;
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"));
        addVehicle(rs, QStringLiteral("A1"));
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"));
        QCOMPARE(rs.RecordCount(), 1);
        // Closes a copy of m_db, and m_db then sees the connection closed, so copies share the
        // same connection state.
        DbConnection(m_db).CloseConnection();
        // Its rows are refused, nothing reaches the database any more, and a connection closed
        // on purpose is not opened again by itself.
        QCOMPARE(errorOf([&] { rs.Fields(u"TARGA").Value(); }), DbCode::ConnectionFailed);
        // Row-indexed reads fail the same way as field reads.
        QCOMPARE(errorOf([&] { rs.valueAt(0, 0); }), DbCode::ConnectionFailed);
        QCOMPARE(errorOf([&] {
                     rs.Fields(u"TARGA").setValue(QStringLiteral("B2"));
                     rs.Update();
                 }),
                 DbCode::ConnectionFailed);
        QCOMPARE(errorOf([&] { m_db.exec(QStringLiteral("SELECT 1")); }), DbCode::ConnectionFailed);
        // The failure is also recorded in the connection's ErrorState.
        QCOMPARE(m_db.ErrorState(), DbCode::ConnectionFailed);
    }

    void navigation_data() { perBackend(); }
    // Moves on an empty result do not fail and leave Bof and Eof both set; on three sorted rows a
    // walk back from the last one sees C3, B2, A1 and ends at Bof.
    void navigation()
    {
        DbRecordset rs;
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"));
        rs.MoveFirst(); // no rows: no failure
        QVERIFY(rs.Eof() && rs.Bof());
        QCOMPARE(rs.RecordCount(), 0);
        rs.MoveLast();
        QVERIFY(rs.Eof() && rs.Bof());

        for (const char* plate : {"A1", "B2", "C3"})
            addVehicle(rs, QLatin1String(plate));
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"), QStringLiteral("TARGA"));
        QCOMPARE(rs.RecordCount(), 3);
        // A freshly opened recordset with rows is already on its first row.
        QVERIFY(!rs.Bof() && !rs.Eof());
        rs.MoveLast();
        QStringList backwards;
        // MovePrevious from the first row reaches Bof, which ends the loop after three reads.
        while (!rs.Bof()) {
            backwards << rs.Fields(u"TARGA").Value().toString();
            rs.MovePrevious();
        }
        QCOMPARE(backwards, (QStringList{QStringLiteral("C3"), QStringLiteral("B2"), QStringLiteral("A1")}));
        // A further MovePrevious at Bof has no row to leave and fails with NoCurrentRow.
        QCOMPARE(errorOf([&] { rs.MovePrevious(); }), DbCode::NoCurrentRow);
        rs.MoveFirst();
        QCOMPARE(rs.Fields(u"targa").Value().toString(), QStringLiteral("A1"));
    }

    // Each case pairs a step index with the DbCode the step must fail with, for every backend.
    void errorNumbers_data()
    {
        QTest::addColumn<DbBackend>("backend");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("expected");
        // These values index the steps list in errorNumbers, so the order of this enum and of
        // those lambdas must match.
        enum {
            WriteAtEof,
            ReadAtEof,
            MoveNextAtEof,
            UpdateNothing,
            TooLong,
            TooLongOnServer,
            DuplicatePlate,
            NotOpen,
            Closed,
            UnknownColumn,
            BadStatement,
            MissingValue,
            NotADate
        };
        const QList<std::tuple<const char*, int, int>> cases{
            {"write at EOF", WriteAtEof, DbCode::NoCurrentRow},
            {"read at EOF", ReadAtEof, DbCode::NoCurrentRow},
            {"MoveNext at EOF", MoveNextAtEof, DbCode::NoCurrentRow},
            {"Update with nothing pending", UpdateNothing, DbCode::NothingToUpdate},
            {"value over its limit", TooLong, DbCode::ValueTooLong},
            {"value over its limit, written past the component", TooLongOnServer, DbCode::ValueTooLong},
            {"duplicate plate", DuplicatePlate, DbCode::DuplicateKey},
            {"recordset never opened", NotOpen, DbCode::NotOpen},
            {"recordset closed", Closed, DbCode::NotOpen},
            {"unknown column", UnknownColumn, DbCode::UnknownColumn},
            {"statement the server refuses", BadStatement, DbCode::StatementFailed},
            // Rules other than a unique key are never taken for a duplicate.
            {"NOT NULL column left empty", MissingValue, DbCode::NullNotAllowed},
        };
        // NotADate is added outside the shared list because its expected code differs between
        // backends.
        for (DbBackend backend : TestDatabases::backends()) {
            for (const auto& [name, step, expected] : cases)
                TestDatabases::newRow(backend, name) << step << expected;
            // SQLite's dates are texts under a CHECK; PostgreSQL refuses the text as a date.
            TestDatabases::newRow(backend, "a date that is no date")
                << int(NotADate) << (backend == DbBackend::Sqlite ? DbCode::RuleViolated : DbCode::ConversionFailed);
        }
    }
    // Every step starts from one stored row, ZZ999ZZ, with the cursor moved past it to Eof.
    void errorNumbers()
    {
        QFETCH(int, step);
        QFETCH(int, expected);
        DbRecordset rs;
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"));
        addVehicle(rs, QStringLiteral("ZZ999ZZ"));
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"));
        // Moves past the only row, so the first three steps find no current row; steps that need a
        // row call MoveFirst themselves.
        rs.MoveNext();
        // Listed in the same order as the enum in errorNumbers_data.
        const QList<std::function<void()>> steps{
            [&] { rs.Fields(u"TARGA").setValue(QStringLiteral("X")); },
            [&] { rs.Fields(u"TARGA").Value(); },
            [&] { rs.MoveNext(); },
            [&] {
                rs.MoveFirst();
                // Nothing was set on the row, so Update has nothing to write and fails with
                // NothingToUpdate.
                rs.Update();
            },
            [&] {
                rs.MoveFirst();
                // The 26-character TELAIO is refused at setValue itself, before any Update.
                rs.Fields(u"TELAIO").setValue(QString(26, u'X'));
            },
            [&] {
                // The same over-long value sent by a plain statement, past the recordset, must
                // come back with the same ValueTooLong.
                m_db.exec(QStringLiteral("INSERT INTO VEICOLI (TARGA, TELAIO) VALUES ('T1', ?)"), {QString(26, u'X')});
            },
            [&] { addVehicle(rs, QStringLiteral("ZZ999ZZ")); },
            [&] { DbRecordset().MoveFirst(); },
            [&] {
                rs.Close();
                // After Close, even looking up a field fails with NotOpen.
                rs.Fields(u"TARGA");
            },
            [&] { rs.Fields(u"NON_ESISTE"); },
            [&] {
                OpenTable(rs, m_db, QStringLiteral("NON_ESISTE"));
                rs.RecordCount();
            },
            [&] { m_db.exec(QStringLiteral("INSERT INTO VEICOLI (TARGA, VER_RIGA) VALUES ('N1', NULL)")); },
            [&] { m_db.exec(QStringLiteral("INSERT INTO AGENDA (DATA) VALUES ('2026-02-30')")); },
        };
        // step selects the lambda this data row exercises.
        QCOMPARE(errorOf(steps[step]), expected);
    }

    void textWithQuotesIsFoundLikeAnyOther_data()
    {
        QTest::addColumn<DbBackend>("backend");
        QTest::addColumn<QString>("plate");
        QTest::addColumn<QString>("search");
        for (DbBackend backend : TestDatabases::backends()) {
            TestDatabases::newRow(backend, "quote in plate") << QStringLiteral("O'1") << QStringLiteral("'");
            TestDatabases::newRow(backend, "injection-shaped plate")
                << QStringLiteral("X' OR '1'='1") << QStringLiteral("OR '1");
        }
    }
    // Plates containing quotes, including one shaped like SQL, are bound as values: the exact
    // match and the LIKE search return just that row and nothing else.
    void textWithQuotesIsFoundLikeAnyOther()
    {
        QFETCH(QString, plate);
        QFETCH(QString, search);
        DbRecordset rs;
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"));
        addVehicle(rs, QStringLiteral("AB123CD"), QStringLiteral("ordinaria"));
        addVehicle(rs, plate, QStringLiteral("con l'apostrofo"));
        QCOMPARE(plates(m_db, QStringLiteral("SELECT ALL * FROM VEICOLI WHERE TARGA = ?"), {plate}),
                 QStringList{plate});
        // For search ' the pattern is %'%, which matches the plate O'1 and the description con
        // l'apostrofo of the same row, but neither text of the AB123CD row.
        const QString like = u'%' + search + u'%';
        QCOMPARE(plates(m_db, QStringLiteral("SELECT * FROM VEICOLI WHERE TARGA LIKE ? OR DESCRIZIONE LIKE ?"),
                        {like, like}),
                 QStringList{plate});
    }

    void failedMultiStatementWriteLeavesNothing_data() { perBackend(); }
    // A transaction that fails part way undoes all of its writes: the deleted KEEP1 comes back and
    // no NEW1 remains; a committed one keeps its row.
    void failedMultiStatementWriteLeavesNothing()
    {
        DbRecordset rs;
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"));
        addVehicle(rs, QStringLiteral("KEEP1"));
        const int failure = errorOf([&] {
            DbTransaction transaction(m_db);
            DbRecordset inside;
            // An empty table name runs the DELETE as a plain statement inside the transaction.
            OpenTable(inside, m_db, QString(), QStringLiteral("DELETE FROM VEICOLI WHERE TARGA = ?"),
                      {QStringLiteral("KEEP1")});
            OpenTable(inside, m_db, QStringLiteral("VEICOLI"));
            addVehicle(inside, QStringLiteral("NEW1"));
            // The throw leaves the lambda before Commit, so the transaction is closed without
            // committing when it goes out of scope.
            addVehicle(inside, QStringLiteral("NEW1")); // duplicate: the whole unit fails
            transaction.Commit();
        });
        QCOMPARE(failure, DbCode::DuplicateKey);
        QCOMPARE(plates(m_db, QStringLiteral("SELECT * FROM VEICOLI")), QStringList{QStringLiteral("KEEP1")});

        {
            DbTransaction transaction(m_db);
            // rs was opened outside the transaction, yet its write joins it and is kept by Commit.
            addVehicle(rs, QStringLiteral("NEW2"));
            transaction.Commit();
        }
        QCOMPARE(plates(m_db, QStringLiteral("SELECT * FROM VEICOLI ORDER BY TARGA")),
                 (QStringList{QStringLiteral("KEEP1"), QStringLiteral("NEW2")}));
    }

    void openTableStatementRules_data() { perBackend(); }
    // The fourth argument of OpenTable is taken as an ORDER BY list when it is not a statement, a
    // blank text means no order, and an empty table name runs a full statement as given.
    void openTableStatementRules()
    {
        DbRecordset rs;
        OpenTable(rs, m_db, QStringLiteral("CLIENTI"));
        for (const auto& [surname, name] : {std::pair{"Rossi", "Mario"}, {"Bianchi", "Luca"}, {"Rossi", "Anna"}}) {
            rs.AddNew();
            rs.Fields(u"COGNOME").setValue(QLatin1String(surname));
            rs.Fields(u"Nome").setValue(QLatin1String(name));
            rs.Update();
        }
        auto names = [&] {
            QStringList result;
            for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
                result << rs.Fields(u"Nome").Value().toString();
            return result;
        };
        OpenTable(rs, m_db, QStringLiteral("CLIENTI"), QStringLiteral("Cognome, Nome"));
        // Ordered by Cognome then Nome: the Bianchi row first, then the two Rossi rows with Anna
        // before Mario.
        QCOMPARE(names(), (QStringList{QStringLiteral("Luca"), QStringLiteral("Anna"), QStringLiteral("Mario")}));
        OpenTable(rs, m_db, QStringLiteral("CLIENTI"), QStringLiteral("   "));
        // Three spaces are treated as no order and still open all three rows.
        QCOMPARE(rs.RecordCount(), 3);
        OpenTable(rs, m_db, QString(), QStringLiteral("SELECT * FROM CLIENTI WHERE Nome = 'Anna'"), QVariantList());
        QCOMPARE(names(), QStringList{QStringLiteral("Anna")});
    }

    void accountTableOpensOnEveryBackend_data() { perBackend(); }
    // A database of the Central kind has a table named user, whose name needs quoting on some
    // backends; it must open, take a row and return it on each backend.
    void accountTableOpensOnEveryBackend()
    {
        QFETCH(DbBackend, backend);
        const DbConnection central =
            connectTo(TestDatabases::server(backend), TestDatabases::createFresh(backend, DatabaseKind::Central));
        DbRecordset rs;
        OpenTable(rs, central, QStringLiteral("user"));
        rs.AddNew();
        rs.Fields(u"username").setValue(QStringLiteral("mario"));
        rs.Update();
        OpenTable(rs, central, QStringLiteral("user"));
        QCOMPARE(rs.RecordCount(), 1);
        // Read back under the upper-case name USERNAME, written as username.
        QCOMPARE(rs.Fields(u"USERNAME").Value().toString(), QStringLiteral("mario"));
    }

    void connectionFailures_data() { perBackend(); }
    // Opening a database that does not exist, or one named like a path, fails with a nonzero
    // status, an ErrorState and a lastError on that connection only.
    void connectionFailures()
    {
        QFETCH(DbBackend, backend);
        const DbServer server = TestDatabases::server(backend);
        for (const QString& name : {QStringLiteral("NON_ESISTE"), QStringLiteral("../etc/passwd")}) {
            DbConnection connection(backend);
            qint32 status = 0;
            connection.OpenConnection(server.host, server.user, server.password, name, server.port, status);
            QVERIFY2(status != 0, qPrintable(name));
            QVERIFY(connection.ErrorState() != 0);
            QVERIFY(connection.lastError());
        }
        // The failures on other connections leave m_db's ErrorState at 0.
        QVERIFY(m_db.ErrorState() == 0);
    }

    // A SQLite file that cannot be used is refused when it is opened, with the reason and the
    // file; veltris-admin, asked to create it only if missing, reports the same instead of
    // taking it as there and fine.
    void unusableFileIsNamedAtOpen_data()
    {
        // SQLite-only rows; fault is matched by its exact text in unusableFileIsNamedAtOpen to
        // choose how the file is broken.
        TestDatabases::addBackendColumn();
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("expected");
        TestDatabases::newRow(DbBackend::Sqlite, "garbage") << QStringLiteral("garbage") << DbCode::DatabaseDamaged;
        TestDatabases::newRow(DbBackend::Sqlite, "truncated") << QStringLiteral("truncated") << DbCode::DatabaseDamaged;
        TestDatabases::newRow(DbBackend::Sqlite, "empty file") << QStringLiteral("empty") << DbCode::DatabaseDamaged;
        TestDatabases::newRow(DbBackend::Sqlite, "no permission to read")
            << QStringLiteral("unreadable") << DbCode::DatabaseUnreadable;
        TestDatabases::newRow(DbBackend::Sqlite, "read-only file")
            << QStringLiteral("read-only file") << DbCode::DatabaseReadOnly;
        TestDatabases::newRow(DbBackend::Sqlite, "read-only folder")
            << QStringLiteral("read-only folder") << DbCode::DatabaseReadOnly;
        TestDatabases::newRow(DbBackend::Sqlite, "locked by another program")
            << QStringLiteral("locked") << DbCode::DatabaseBusy;
    }
    // Creates database D in a temporary folder, breaks it as fault says, then opens it and expects
    // the code in the status, in ErrorState and in lastError, together with the file's path.
    void unusableFileIsNamedAtOpen()
    {
        QFETCH(QString, fault);
        QFETCH(int, expected);
        QTemporaryDir folder;
        DbServer server;
        server.host = folder.path();
        // With SQLite, host is the folder and database D becomes the file D.sqlite there.
        createDatabase(server, QStringLiteral("D"), DatabaseKind::Dealer);
        const QString file = folder.filePath(QStringLiteral("D.sqlite"));
        QFile data(file);
        QVERIFY(data.open(QIODevice::ReadOnly));
        // The valid content is kept so the garbage and truncated faults keep the same size or half
        // of it.
        const QByteArray content = data.readAll();
        data.close();
        auto rewrite = [&](const QByteArray& bytes) {
            QVERIFY(data.open(QIODevice::WriteOnly | QIODevice::Truncate));
            data.write(bytes);
            data.close();
        };
        // Read for everyone and write for no one; used on the file, and with execute bits added on
        // the folder so it can still be listed.
        const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        QSqlDatabase locker;
        if (fault == QLatin1String("garbage"))
            rewrite(QByteArray(content.size(), 'x'));
        else if (fault == QLatin1String("truncated"))
            rewrite(content.left(content.size() / 2));
        else if (fault == QLatin1String("empty"))
            rewrite(QByteArray());
        else if (fault == QLatin1String("unreadable"))
            QVERIFY(data.setPermissions({}));
        else if (fault == QLatin1String("read-only file"))
            QVERIFY(data.setPermissions(readOnly));
        else if (fault == QLatin1String("read-only folder"))
            QVERIFY(
                QFile::setPermissions(folder.path(), readOnly | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
        else if (fault == QLatin1String("locked")) {
            // A second Qt connection, outside the code under test, takes an exclusive lock and
            // keeps it open while the test opens the file.
            locker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
            locker.setDatabaseName(file);
            QVERIFY(locker.open());
            QSqlQuery lock(locker);
            QVERIFY(lock.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE")));
            QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            // The write changes no data but runs inside the exclusive transaction, so the lock is
            // held.
            QVERIFY(lock.exec(QStringLiteral("UPDATE SCHEMA_VERSIONE SET VERSIONE = VERSIONE")));
        }
        // Runs on every exit, including a failed QVERIFY, to give back permissions so
        // QTemporaryDir can delete the folder, and to drop the locking connection.
        auto restore = qScopeGuard([&] {
            QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            data.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            if (locker.isValid()) {
                locker.close();
                // The handle is cleared before removeDatabase, since Qt keeps a connection that
                // still has handles in use.
                locker = QSqlDatabase();
                QSqlDatabase::removeDatabase(QStringLiteral("locker"));
            }
        });

        const TestDatabases::FilePermissionsHold permissions;
        DbConnection connection;
        qint32 status = 0;
        // A SQLite file needs no user, password or port.
        connection.OpenConnection(folder.path(), {}, {}, QStringLiteral("D"), 0, status);
        QCOMPARE(status, expected);
        QCOMPARE(connection.ErrorState(), expected);
        QVERIFY(connection.lastError());
        QCOMPARE(connection.lastError()->number(), expected);
        QCOMPARE(connection.lastError()->database(), file);
        QCOMPARE(errorOf([&] { connection.exec(QStringLiteral("SELECT 1")); }), expected);
        // Creating the database again on the broken file must report the same code instead of
        // taking the file as already there.
        QCOMPARE(errorOf([&] { createDatabase(server, QStringLiteral("D"), DatabaseKind::Dealer); }), expected);
    }

    // Faults only a write shows: a folder that is read-only for a database kept without a write-ahead
    // log, and a write lock another program holds.
    void fileFaultAtTheFirstWrite_data()
    {
        TestDatabases::addBackendColumn();
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("expected");
        TestDatabases::newRow(DbBackend::Sqlite, "read-only folder")
            << QStringLiteral("read-only folder") << DbCode::DatabaseReadOnly;
        TestDatabases::newRow(DbBackend::Sqlite, "write lock of another program")
            << QStringLiteral("locked") << DbCode::DatabaseBusy;
    }
    // Faults that let the file open and read but stop the first write: the write fails with the
    // code and the file's path, and the connection itself stays usable.
    void fileFaultAtTheFirstWrite()
    {
        QFETCH(QString, fault);
        QFETCH(int, expected);
        QTemporaryDir folder;
        DbServer server;
        server.host = folder.path();
        createDatabase(server, QStringLiteral("D"), DatabaseKind::Dealer);
        const QString file = folder.filePath(QStringLiteral("D.sqlite"));
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        auto restore = qScopeGuard([&] {
            QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            other.close();
            other = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
        });
        other.setDatabaseName(file);
        QVERIFY(other.open());
        QSqlQuery statement(other);
        if (fault == QLatin1String("locked")) {
            // BEGIN IMMEDIATE takes the write lock in the other connection, while readers can
            // still read.
            QVERIFY(statement.exec(QStringLiteral("BEGIN IMMEDIATE")));
        } else {
            // In DELETE journal mode a write has to create its journal file beside the database,
            // which the read-only folder then prevents.
            QVERIFY(statement.exec(QStringLiteral("PRAGMA journal_mode = DELETE")));
            // Closed before the permissions change, so only the folder blocks the write.
            other.close();
            QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner));
        }

        const TestDatabases::FilePermissionsHold permissions;
        DbConnection connection = connectTo(server, QStringLiteral("D"));
        DbRecordset rs;
        OpenTable(rs, connection, QStringLiteral("MARCHE"));
        QCOMPARE(rs.RecordCount(), 0);
        // attempt returns the DbError the step threw, or nothing when it succeeds.
        std::optional<DbError> failure = attempt([&] {
            rs.AddNew();
            rs.Fields(u"MARCA").setValue(QStringLiteral("FIAT"));
            rs.Update();
        });
        QVERIFY(failure);
        QCOMPARE(failure->number(), expected);
        QCOMPARE(failure->database(), file);
        // The write fault is returned to the caller but not recorded as the connection's error
        // state.
        QCOMPARE(connection.ErrorState(), 0); // reading still works
    }

    // The server ends the session (restarted, or the network dropped it): the use that finds the
    // connection gone fails, the next one reopens it and goes on, rows read before stay readable
    // and a recordset reads its statement again.
    void lostConnectionIsReopenedOnNextUse_data() { perBackend(); }
    // After the server ends the session, the next use fails with ConnectionFailed; the use after
    // that reopens the connection under a new session, rows already read stay readable, and
    // Requery runs the bound statement again.
    void lostConnectionIsReopenedOnNextUse()
    {
        QFETCH(DbBackend, backend);
        if (backend == DbBackend::Sqlite)
            QSKIP("a SQLite file has no server to lose");
        DbRecordset rs;
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"));
        addVehicle(rs, QStringLiteral("A1"));
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"), QStringLiteral("SELECT * FROM VEICOLI WHERE TARGA = ?"),
                  {QStringLiteral("A1")});
        QCOMPARE(rs.RecordCount(), 1);
        // Kept to prove the later reopening gives a different session.
        const quint64 session = m_db.session();
        endServerSession(m_db);

        QCOMPARE(errorOf([&] { m_db.exec(QStringLiteral("SELECT 1")); }), DbCode::ConnectionFailed);
        QCOMPARE(m_db.ErrorState(), DbCode::ConnectionFailed);
        // Read from the rows the recordset already holds, so it works while the connection is
        // down.
        QCOMPARE(rs.Fields(u"TARGA").Value().toString(), QStringLiteral("A1"));
        rs.Fields(u"DESCRIZIONE").setValue(QStringLiteral("dopo"));
        // This Update is the use that reopens the connection.
        rs.Update();
        QCOMPARE(m_db.ErrorState(), 0);
        QVERIFY(m_db.session() != session);
        // Requery runs the statement again with the same bound plate, on the new session.
        rs.Requery();
        QCOMPARE(rs.Fields(u"DESCRIZIONE").Value().toString(), QStringLiteral("dopo"));
        QCOMPARE(plates(m_db, QStringLiteral("SELECT * FROM VEICOLI")), QStringList{QStringLiteral("A1")});
    }

    // A transaction running when the connection is lost is gone: every later step of it fails
    // (none runs outside it on a new session), Commit fails, and the use after it reconnects.
    void connectionLostInsideATransaction_data() { perBackend(); }
    // Losing the connection inside a transaction loses the whole transaction: later steps fail
    // instead of running on a new session, Commit fails, and the use after the transaction
    // reconnects.
    void connectionLostInsideATransaction()
    {
        QFETCH(DbBackend, backend);
        if (backend == DbBackend::Sqlite)
            QSKIP("a SQLite file has no server to lose");
        DbRecordset rs;
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"));
        std::optional<DbError> afterLoss;
        const int failure = errorOf([&] {
            DbTransaction transaction(m_db);
            addVehicle(rs, QStringLiteral("A1"));
            endServerSession(m_db);
            // QVERIFY on attempt expects this step to fail.
            QVERIFY(attempt([&] { addVehicle(rs, QStringLiteral("B2")); }));
            afterLoss = attempt([&] { addVehicle(rs, QStringLiteral("C3")); });
            transaction.Commit();
        });
        QCOMPARE(failure, DbCode::ConnectionFailed);
        QVERIFY(afterLoss);
        QCOMPARE(afterLoss->number(), DbCode::ConnectionFailed);
        // A1 was written inside the lost transaction, so nothing was stored; this call also
        // reconnects, which leaves ErrorState at 0.
        QCOMPARE(plates(m_db, QStringLiteral("SELECT * FROM VEICOLI")), QStringList());
        QCOMPARE(m_db.ErrorState(), 0);
    }

    // Within a transaction a failed step is undone alone: the steps before and after it stand.
    void failedStepInsideATransaction_data() { perBackend(); }
    // A failed step inside a transaction is undone on its own: B2 before it and D4 after it stand,
    // while both writes of the failed step are gone.
    void failedStepInsideATransaction()
    {
        DbRecordset rs;
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"));
        addVehicle(rs, QStringLiteral("A1"));
        {
            DbTransaction transaction(m_db);
            QVERIFY(!attempt([&] { addVehicle(rs, QStringLiteral("B2")); }));
            const auto failed = attempt([&] {
                addVehicle(rs, QStringLiteral("C3")); // written, then undone with the rest of the step
                // A1 is already stored, so this add fails with DuplicateKey and takes C3 with it.
                addVehicle(rs, QStringLiteral("A1"));
            });
            QVERIFY(failed);
            QCOMPARE(failed->number(), DbCode::DuplicateKey);
            QVERIFY(!attempt([&] { addVehicle(rs, QStringLiteral("D4")); }));
            transaction.Commit();
        }
        // The A1 added before the transaction, plus B2 and D4; C3 is not among them.
        QCOMPARE(plates(m_db, QStringLiteral("SELECT * FROM VEICOLI ORDER BY TARGA")),
                 (QStringList{QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("D4")}));
    }

    // Closing and opening the connection while a transaction object still lives must not leave
    // the next transaction without its BEGIN.
    void transactionOfAnEarlierOpening_data() { perBackend(); }
    // Reopening the connection while a transaction object of the earlier opening still lives must
    // not leave the new opening believing it is in a transaction, so a new transaction issues its
    // own BEGIN.
    void transactionOfAnEarlierOpening()
    {
        QFETCH(DbBackend, backend);
        const DbServer server = TestDatabases::server(backend);
        DbRecordset rs;
        {
            DbTransaction early(m_db);
            m_db.CloseConnection();
            qint32 status = -1;
            m_db.OpenConnection(server.host, server.user, server.password, m_name, server.port, status);
            QCOMPARE(status, 0);
            // The reopened connection starts outside any transaction.
            QVERIFY(!m_db.inTransaction());
            // Commit of the transaction from the earlier opening fails with ConnectionFailed.
            QCOMPARE(errorOf([&] { early.Commit(); }), DbCode::ConnectionFailed);
            DbTransaction later(m_db);
            QVERIFY(m_db.inTransaction());
            OpenTable(rs, m_db, QStringLiteral("VEICOLI"));
            addVehicle(rs, QStringLiteral("A1"));
            // not committed: rolled back at the end of the block
        }
        // Leaving the block rolled back later without a commit, so no A1 is stored.
        QVERIFY(!m_db.inTransaction());
        QCOMPARE(plates(m_db, QStringLiteral("SELECT * FROM VEICOLI")), QStringList());
    }

    // A refused or abandoned edit is dropped: the row reads as stored and nothing is pending.
    void cancelUpdate_data() { perBackend(); }
    // CancelUpdate drops a pending edit of a stored row and a pending AddNew alike; afterwards
    // Update finds nothing to write and the row reads as stored.
    void cancelUpdate()
    {
        DbRecordset rs;
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"));
        addVehicle(rs, QStringLiteral("A1"), QStringLiteral("stored"));
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"));
        rs.Fields(u"DESCRIZIONE").setValue(QStringLiteral("typed"));
        rs.CancelUpdate();
        QCOMPARE(rs.Fields(u"DESCRIZIONE").Value().toString(), QStringLiteral("stored"));
        QCOMPARE(errorOf([&] { rs.Update(); }), DbCode::NothingToUpdate);

        rs.AddNew();
        rs.Fields(u"TARGA").setValue(QStringLiteral("B2"));
        rs.CancelUpdate();
        QCOMPARE(errorOf([&] { rs.Update(); }), DbCode::NothingToUpdate);
        QCOMPARE(rs.RecordCount(), 1);
        // After the cancelled add the cursor is back on the stored A1.
        QCOMPARE(rs.Fields(u"TARGA").Value().toString(), QStringLiteral("A1"));
        QCOMPARE(plates(m_db, QStringLiteral("SELECT * FROM VEICOLI")), QStringList{QStringLiteral("A1")});
    }

    // Another workstation changed the row: a refused save is cancelled, Requery shows the
    // other's text, and a save then succeeds.
    void requeryAfterAnotherConnectionChangedTheRow_data() { perBackend(); }
    // A second connection saves the row first, so this recordset's save is refused; after
    // CancelUpdate and Requery it reads the other text and a new save goes through.
    void requeryAfterAnotherConnectionChangedTheRow()
    {
        QFETCH(DbBackend, backend);
        DbRecordset rs;
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"));
        addVehicle(rs, QStringLiteral("A1"), QStringLiteral("first"));
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"));
        QCOMPARE(rs.RecordCount(), 1);

        const DbConnection other = connectTo(TestDatabases::server(backend), m_name);
        DbRecordset theirs;
        OpenTable(theirs, other, QStringLiteral("VEICOLI"));
        theirs.Fields(u"DESCRIZIONE").setValue(QStringLiteral("theirs"));
        theirs.Update();

        rs.Fields(u"DESCRIZIONE").setValue(QStringLiteral("mine"));
        QCOMPARE(errorOf([&] { rs.Update(); }), DbCode::RowChanged);
        // Drops the refused edit, so Requery starts with nothing pending.
        rs.CancelUpdate();
        // Requery reads the row again with the other connection's text, and the save that follows
        // is not refused.
        rs.Requery();
        QCOMPARE(rs.Fields(u"DESCRIZIONE").Value().toString(), QStringLiteral("theirs"));
        rs.Fields(u"DESCRIZIONE").setValue(QStringLiteral("mine"));
        rs.Update();
        // Reopened on the other connection to see the second save stored.
        OpenTable(theirs, other, QStringLiteral("VEICOLI"));
        QCOMPARE(theirs.Fields(u"DESCRIZIONE").Value().toString(), QStringLiteral("mine"));
    }

    // Row-indexed reads see every row, also one added here, without moving the current row.
    void rowIndexedReadsKeepTheCurrentRow_data() { perBackend(); }
    // valueAt reads any row by index, including C3 added after opening, while the cursor stays on
    // B2.
    void rowIndexedReadsKeepTheCurrentRow()
    {
        DbRecordset rs;
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"));
        for (const char* plate : {"A1", "B2"})
            addVehicle(rs, QLatin1String(plate));
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"), QStringLiteral("TARGA"));
        // Added after opening the sorted recordset; rowCount counts it and it reads as the third
        // row.
        addVehicle(rs, QStringLiteral("C3"));
        rs.MoveFirst();
        rs.MoveNext();
        const int plate = rs.columnIndex(u"targa");
        // Two rows from the statement plus the one added here.
        QCOMPARE(rs.rowCount(), 3);
        QStringList all;
        for (int row = 0; row < rs.rowCount(); ++row)
            all << rs.valueAt(row, plate).toString();
        QCOMPARE(all, (QStringList{QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("C3")}));
        QCOMPARE(rs.Fields(u"TARGA").Value().toString(), QStringLiteral("B2"));
        // Index 3 is one past the last of the three rows and fails with NoCurrentRow.
        QCOMPARE(errorOf([&] { rs.valueAt(3, plate); }), DbCode::NoCurrentRow);
        // Looking up and reading a column that does not exist fails with UnknownColumn.
        QCOMPARE(errorOf([&] { rs.valueAt(0, rs.columnIndex(u"NON_ESISTE")); }), DbCode::UnknownColumn);
    }
};

// Runs the tests without a GUI application object; the moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestStorage)
#include "tst_storage.moc"
