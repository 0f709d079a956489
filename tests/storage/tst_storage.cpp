#include "TestDatabases.h"
#include "storage/Amount.h"
#include "storage/OpenTable.h"

#include <QDate>
#include <QSqlQuery>
#include <QTest>
#include <functional>

namespace {

int errorOf(const std::function<void()>& step)
{
    try {
        step();
    } catch (const DbError& e) {
        return e.number();
    }
    return 0;
}

QVariant addVehicle(DbRecordset& rs, const QString& plate, const QString& description = {})
{
    rs.AddNew();
    const QVariant key = rs.Fields(u"ID_CNT").Value();
    rs.Fields(u"TARGA").setValue(plate);
    if (!description.isEmpty())
        rs.Fields(u"DESCRIZIONE").setValue(description);
    rs.Update();
    return key;
}

QStringList plates(const DbConnection& connection, const QString& statement, const QVariantList& binds = {})
{
    DbRecordset rs;
    OpenTable(rs, connection, QString(), statement, binds);
    QStringList result;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        result << rs.Fields(u"targa").Value().toString();
    return result;
}

} // namespace

class TestStorage final : public QObject {
    Q_OBJECT

    DbConnection m_db;

    // Each test function runs once per backend on a database of its own.
    void perBackend()
    {
        TestDatabases::addBackendColumn();
        for (DbBackend backend : TestDatabases::backends())
            TestDatabases::newRow(backend, "fresh");
    }

private slots:
    void init()
    {
        QFETCH(DbBackend, backend);
        m_db = TestDatabases::freshDealer(backend);
    }
    void cleanup() { m_db.CloseConnection(); }

    void keyIsReservedAtAddNew_data() { perBackend(); }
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

        OpenTable(rs, m_db, QStringLiteral("VEICOLI"), QStringLiteral("SELECT * FROM VEICOLI WHERE TARGA = ?"),
                  {QStringLiteral("BB222BB")});
        QCOMPARE(rs.Fields(u"ID_CNT").Value().toInt(), second);
    }

    void twoConnectionsAddingAtOnceGetDistinctKeys_data() { perBackend(); }
    void twoConnectionsAddingAtOnceGetDistinctKeys()
    {
        QFETCH(DbBackend, backend);
        const DbConnection other = connectTo(TestDatabases::server(backend),
                                             m_db.database().databaseName().section(u'/', -1).section(u'.', 0, 0));
        DbRecordset a, b;
        OpenTable(a, m_db, QStringLiteral("ACCESSORI"));
        OpenTable(b, other, QStringLiteral("ACCESSORI"));
        QSet<int> keys;
        for (int i = 0; i < 5; ++i) {
            a.AddNew();
            b.AddNew();
            keys << a.Fields(u"ID").Value().toInt() << b.Fields(u"ID").Value().toInt();
            b.Fields(u"ID_CNT").setValue(2);
            a.Fields(u"ID_CNT").setValue(1);
            b.Update();
            a.Update();
        }
        QCOMPARE(keys.size(), 10);
        OpenTable(a, m_db, QStringLiteral("ACCESSORI"));
        QCOMPARE(a.RecordCount(), 10);
    }

    void valuesRoundTrip_data() { perBackend(); }
    void valuesRoundTrip()
    {
        DbRecordset rs;
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"));
        rs.AddNew();
        rs.Fields(u"TARGA").setValue(QStringLiteral("CC333CC"));
        rs.Fields(u"PREZZO").setValue(QVariant::fromValue(Amount{125005000}));
        rs.Fields(u"KM").setValue(98765.4321);
        rs.Fields(u"NUOVO").setValue(1);
        rs.Fields(u"DCARICO").setValue(QDate(2026, 2, 28));
        rs.Fields(u"DESCRIZIONE").setValue(QStringLiteral("Fiat Panda, città e così via"));
        rs.Update();

        OpenTable(rs, m_db, QStringLiteral("VEICOLI"));
        QCOMPARE(rs.Fields(u"PREZZO").Value().value<Amount>(), Amount{125005000});
        QCOMPARE(rs.Fields(u"KM").Value().value<Amount>(), Amount{987654321});
        QCOMPARE(rs.Fields(u"NUOVO").Value().toInt(), 1);
        QCOMPARE(rs.Fields(u"DCARICO").Value().toDate(), QDate(2026, 2, 28));
        QCOMPARE(rs.Fields(u"Descrizione").Value().toString(), QStringLiteral("Fiat Panda, città e così via"));
        QVERIFY(rs.Fields(u"DSCARICO").Value().isNull());
        QVERIFY(rs.Fields(u"NOTEE").Value().isNull());
    }

    void longAndEmptyTextsRoundTrip_data() { perBackend(); }
    void longAndEmptyTextsRoundTrip()
    {
        // Many rows of texts of every length, one longer than any block the rows are packed in.
        DbRecordset rs;
        OpenTable(rs, m_db, QStringLiteral("CLIENTI"));
        QStringList notes;
        for (int i = 0; i < 300; ++i)
            notes << QString(i * 97 % 400, QChar(u'a' + i % 26));
        notes[150] = QString(70000, u'x') + u'!';
        for (const QString& note : std::as_const(notes)) {
            rs.AddNew();
            rs.Fields(u"Notee").setValue(note);
            rs.Update();
        }
        OpenTable(rs, m_db, QStringLiteral("CLIENTI"), QStringLiteral("ID_RIGA"));
        QStringList read;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
            read << rs.Fields(u"Notee").Value().toString();
        QCOMPARE(read, notes);
    }

    void updateWritesOnlyChangedColumns_data() { perBackend(); }
    void updateWritesOnlyChangedColumns()
    {
        DbRecordset rs;
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"));
        addVehicle(rs, QStringLiteral("DD444DD"), QStringLiteral("prima"));
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"));
        // A column changed behind the row version's back stays as it is: Update names only TARGA.
        m_db.exec(QStringLiteral("UPDATE VEICOLI SET DESCRIZIONE = 'altrove'"));
        rs.Fields(u"TARGA").setValue(QStringLiteral("DD444DE"));
        rs.Update();
        QCOMPARE(plates(m_db, QStringLiteral("SELECT * FROM VEICOLI")), QStringList{QStringLiteral("DD444DE")});
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"));
        QCOMPARE(rs.Fields(u"DESCRIZIONE").Value().toString(), QStringLiteral("altrove"));
    }

    void rowChangedMeanwhileIsRefused_data() { perBackend(); }
    void rowChangedMeanwhileIsRefused()
    {
        DbRecordset first, second;
        OpenTable(first, m_db, QStringLiteral("VEICOLI"));
        addVehicle(first, QStringLiteral("EE555EE"));
        OpenTable(first, m_db, QStringLiteral("VEICOLI"));
        OpenTable(second, m_db, QStringLiteral("VEICOLI"));
        first.RecordCount();
        second.Fields(u"DESCRIZIONE").setValue(QStringLiteral("scritto dal secondo"));
        second.Update();

        first.Fields(u"DESCRIZIONE").setValue(QStringLiteral("scritto dal primo"));
        QCOMPARE(errorOf([&] { first.Update(); }), DbCode::RowChanged);
        QCOMPARE(errorOf([&] { first.Delete(); }), DbCode::RowChanged);
        OpenTable(first, m_db, QStringLiteral("VEICOLI"));
        QCOMPARE(first.Fields(u"DESCRIZIONE").Value().toString(), QStringLiteral("scritto dal secondo"));

        // A row deleted by someone else is refused the same way.
        second.Delete();
        first.Fields(u"DESCRIZIONE").setValue(QStringLiteral("di nuovo"));
        QCOMPARE(errorOf([&] { first.Update(); }), DbCode::RowChanged);
    }

    void deleteRemovesExactlyTheCurrentRow_data() { perBackend(); }
    void deleteRemovesExactlyTheCurrentRow()
    {
        DbRecordset rs;
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"));
        for (const char* plate : {"A1", "B2", "C3", "D4"})
            addVehicle(rs, QLatin1String(plate));
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"), QStringLiteral("TARGA"));
        rs.MoveNext();
        rs.Delete(); // B2
        QCOMPARE(errorOf([&] { rs.Fields(u"TARGA").Value(); }), DbCode::NoCurrentRow);
        rs.MoveNext();
        QCOMPARE(rs.Fields(u"TARGA").Value().toString(), QStringLiteral("C3"));
        rs.MoveLast();
        rs.Delete(); // D4, the last row: the next move ends the scan
        rs.MoveNext();
        QVERIFY(rs.Eof());
        QCOMPARE(rs.RecordCount(), 2);
        QCOMPARE(plates(m_db, QStringLiteral("SELECT * FROM VEICOLI ORDER BY TARGA")),
                 (QStringList{QStringLiteral("A1"), QStringLiteral("C3")}));
    }

    void executeRunsAStatementWithoutRows_data() { perBackend(); }
    void executeRunsAStatementWithoutRows()
    {
        DbRecordset rs;
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"));
        for (const char* plate : {"A1", "B2"})
            addVehicle(rs, QLatin1String(plate));
        DbRecordset other;
        other.Execute(QStringLiteral("SELECT ALL * FROM VEICOLI ORDER By TARGA"), m_db);
        qint32 affected = -1;
        other.Execute(QStringLiteral("DELETE FROM VEICOLI WHERE TARGA = 'A1'"), m_db, -1, -1, -1, &affected);
        QCOMPARE(affected, 1);
        QCOMPARE(errorOf([&] { other.Execute(QStringLiteral("SELEC nonsense"), m_db); }), DbCode::StatementFailed);
        QCOMPARE(plates(m_db, QStringLiteral("SELECT * FROM VEICOLI")), QStringList{QStringLiteral("B2")});
    }

    void rowAddedAfterADeleteIsCurrent_data() { perBackend(); }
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
        QCOMPARE(rs.RecordCount(), 1);
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"));
        QCOMPARE(rs.Fields(u"DESCRIZIONE").Value().toString(), QStringLiteral("scritta dopo"));
    }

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
    void rowsAddedBeforeTheFirstReadStay()
    {
        QFETCH(QString, statement);
        DbRecordset rs;
        OpenTable(rs, m_db, QStringLiteral("EQUIPAG"), statement, {QStringLiteral("zzz")});
        rs.AddNew();
        rs.Fields(u"DESCRIZIONE").setValue(QStringLiteral("altro"));
        QCOMPARE(rs.RecordCount(), 0); // reading now keeps the pending row
        rs.Update();
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs.Fields(u"DESCRIZIONE").Value().toString(), QStringLiteral("altro"));
        OpenTable(rs, m_db, QStringLiteral("EQUIPAG"));
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs.Fields(u"DESCRIZIONE").Value().toString(), QStringLiteral("altro"));
    }

    void joinWritesTheRowsOwnTable_data() { perBackend(); }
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
        for (int brand : {2, 1}) {
            rs.AddNew();
            rs.Fields(u"TARGA").setValue(QStringLiteral("T%1").arg(brand));
            rs.Fields(u"MARCA").setValue(brand);
            rs.Update();
        }
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"),
                  QStringLiteral("SELECT * FROM VEICOLI JOIN MARCHE ON VEICOLI.MARCA = MARCHE.ID_CNT WHERE TARGA = ?"),
                  {QStringLiteral("T1")});
        rs.Fields(u"NOTEE").setValue(QStringLiteral("nota"));
        rs.Update();
        QCOMPARE(plates(m_db, QStringLiteral("SELECT * FROM VEICOLI WHERE NOTEE = 'nota'")),
                 QStringList{QStringLiteral("T1")});
    }

    void rowsOfAClosedConnection_data() { perBackend(); }
    void rowsOfAClosedConnection()
    {
        DbRecordset rs;
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"));
        addVehicle(rs, QStringLiteral("A1"));
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"));
        QCOMPARE(rs.RecordCount(), 1);
        DbConnection(m_db).CloseConnection();
        // Rows held by the closed driver are refused; rows held by the recordset itself still read.
        QVariant plate;
        const int failure = errorOf([&] { plate = rs.Fields(u"TARGA").Value(); });
        QVERIFY(failure == DbCode::ConnectionFailed || (failure == 0 && plate.toString() == QStringLiteral("A1")));
        QCOMPARE(errorOf([&] {
                     rs.Fields(u"TARGA").setValue(QStringLiteral("B2"));
                     rs.Update();
                 }),
                 DbCode::ConnectionFailed);
    }

    void navigation_data() { perBackend(); }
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
        QVERIFY(!rs.Bof() && !rs.Eof());
        rs.MoveLast();
        QStringList backwards;
        while (!rs.Bof()) {
            backwards << rs.Fields(u"TARGA").Value().toString();
            rs.MovePrevious();
        }
        QCOMPARE(backwards, (QStringList{QStringLiteral("C3"), QStringLiteral("B2"), QStringLiteral("A1")}));
        QCOMPARE(errorOf([&] { rs.MovePrevious(); }), DbCode::NoCurrentRow);
        rs.MoveFirst();
        QCOMPARE(rs.Fields(u"targa").Value().toString(), QStringLiteral("A1"));
    }

    void errorNumbers_data()
    {
        QTest::addColumn<DbBackend>("backend");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("expected");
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
            BadStatement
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
        };
        for (DbBackend backend : TestDatabases::backends())
            for (const auto& [name, step, expected] : cases)
                TestDatabases::newRow(backend, name) << step << expected;
    }
    void errorNumbers()
    {
        QFETCH(int, step);
        QFETCH(int, expected);
        DbRecordset rs;
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"));
        addVehicle(rs, QStringLiteral("ZZ999ZZ"));
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"));
        rs.MoveNext();
        const QList<std::function<void()>> steps{
            [&] { rs.Fields(u"TARGA").setValue(QStringLiteral("X")); },
            [&] { rs.Fields(u"TARGA").Value(); },
            [&] { rs.MoveNext(); },
            [&] {
                rs.MoveFirst();
                rs.Update();
            },
            [&] {
                rs.MoveFirst();
                rs.Fields(u"TELAIO").setValue(QString(26, u'X'));
            },
            [&] {
                m_db.exec(QStringLiteral("INSERT INTO VEICOLI (TARGA, TELAIO) VALUES ('T1', ?)"), {QString(26, u'X')});
            },
            [&] { addVehicle(rs, QStringLiteral("ZZ999ZZ")); },
            [&] { DbRecordset().MoveFirst(); },
            [&] {
                rs.Close();
                rs.Fields(u"TARGA");
            },
            [&] { rs.Fields(u"NON_ESISTE"); },
            [&] {
                OpenTable(rs, m_db, QStringLiteral("NON_ESISTE"));
                rs.RecordCount();
            },
        };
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
        const QString like = u'%' + search + u'%';
        QCOMPARE(plates(m_db, QStringLiteral("SELECT * FROM VEICOLI WHERE TARGA LIKE ? OR DESCRIZIONE LIKE ?"),
                        {like, like}),
                 QStringList{plate});
    }

    void failedMultiStatementWriteLeavesNothing_data() { perBackend(); }
    void failedMultiStatementWriteLeavesNothing()
    {
        DbRecordset rs;
        OpenTable(rs, m_db, QStringLiteral("VEICOLI"));
        addVehicle(rs, QStringLiteral("KEEP1"));
        const int failure = errorOf([&] {
            DbTransaction transaction(m_db);
            DbRecordset inside;
            OpenTable(inside, m_db, QString(), QStringLiteral("DELETE FROM VEICOLI WHERE TARGA = ?"),
                      {QStringLiteral("KEEP1")});
            OpenTable(inside, m_db, QStringLiteral("VEICOLI"));
            addVehicle(inside, QStringLiteral("NEW1"));
            addVehicle(inside, QStringLiteral("NEW1")); // duplicate: the whole unit fails
            transaction.Commit();
        });
        QCOMPARE(failure, DbCode::DuplicateKey);
        QCOMPARE(plates(m_db, QStringLiteral("SELECT * FROM VEICOLI")), QStringList{QStringLiteral("KEEP1")});

        {
            DbTransaction transaction(m_db);
            addVehicle(rs, QStringLiteral("NEW2"));
            transaction.Commit();
        }
        QCOMPARE(plates(m_db, QStringLiteral("SELECT * FROM VEICOLI ORDER BY TARGA")),
                 (QStringList{QStringLiteral("KEEP1"), QStringLiteral("NEW2")}));
    }

    void openTableStatementRules_data() { perBackend(); }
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
        QCOMPARE(names(), (QStringList{QStringLiteral("Luca"), QStringLiteral("Anna"), QStringLiteral("Mario")}));
        OpenTable(rs, m_db, QStringLiteral("CLIENTI"), QStringLiteral("   "));
        QCOMPARE(rs.RecordCount(), 3);
        OpenTable(rs, m_db, QString(), QStringLiteral("SELECT * FROM CLIENTI WHERE Nome = 'Anna'"), QVariantList());
        QCOMPARE(names(), QStringList{QStringLiteral("Anna")});
    }

    void accountTableOpensOnEveryBackend_data() { perBackend(); }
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
        QCOMPARE(rs.Fields(u"USERNAME").Value().toString(), QStringLiteral("mario"));
    }

    void connectionFailures_data() { perBackend(); }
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
            QVERIFY(!connection.lastError().isEmpty());
        }
        QVERIFY(m_db.ErrorState() == 0);
    }
};

QTEST_GUILESS_MAIN(TestStorage)
#include "tst_storage.moc"
