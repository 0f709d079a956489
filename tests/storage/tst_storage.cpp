#include "TestDatabases.h"
#include "storage/OpenTable.h"
#include <QTest>

class TestStorage final : public QObject {
    Q_OBJECT
private slots:
    void smoke_data()
    {
        TestDatabases::addBackendColumn();
        for (DbBackend b : TestDatabases::backends())
            TestDatabases::newRow(b, "smoke");
    }
    void smoke()
    {
        QFETCH(DbBackend, backend);
        DbConnection c = TestDatabases::freshDealer(backend);
        DbRecordset rs;
        OpenTable(rs, c, QStringLiteral("VEICOLI"));
        rs.AddNew();
        QCOMPARE(rs.Fields(u"ID_CNT").Value().toInt(), 1);
        rs.Fields(u"targa").setValue(QStringLiteral("AB123CD"));
        rs.Update();
        OpenTable(rs, c, QStringLiteral("VEICOLI"));
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs.Fields(u"TARGA").Value().toString(), QStringLiteral("AB123CD"));
    }
};

QTEST_GUILESS_MAIN(TestStorage)
#include "tst_storage.moc"
