/*
 * Tests MergeStoredRow and its helpers on a small row type, Values, whose Fields() tells the merge
 * which columns exist. Each case gives the row as first read, as typed, and as now stored, and
 * checks the merged values, the conflicting column names and which columns the next save writes
 * through ChangedValues. messageNamesTheConflicts checks the text RowMergedMessage builds from
 * those names and how ShownValueText renders single values.
 */
#include "core/shell/RowMerge.h"

#include <QDate>
#include <QtTest>

// A window's values of one row: texts, a tick, a date and a list of ticked entries.
struct Values {
    QString price;
    QString mileage;
    bool isNew = false;
    QDate registration;
    QList<int> equipment;

    // Column names paired with members, covering a string, a bool, a date and a list; the array is
    // static, so the returned span stays valid after the call.
    static std::span<const ShownField<Values>> Fields()
    {
        static const ShownField<Values> fields[] = {{"PREZZO", &Values::price},
                                                    {"KM", &Values::mileage},
                                                    {"NUOVO", &Values::isNew},
                                                    {"IMMATRICOLAZIONE", &Values::registration},
                                                    {"ACCESSORI", &Values::equipment}};
        return fields;
    }
    // Compares every member; QCOMPARE on merged.shown needs it.
    friend bool operator==(const Values&, const Values&) = default;
};

Values priced(const QString& price, const QString& mileage, bool isNew)
{
    return {price, mileage, isNew, {}, {}};
}

Values dated(const QDate& registration, const QList<int>& equipment)
{
    return {{}, {}, false, registration, equipment};
}

class RowMergeTest final : public QObject {
    Q_OBJECT

private slots:
    // Two workstations edit the same row; this one's save was refused and the row read again.
    void merge_data()
    {
        QTest::addColumn<Values>("read");
        QTest::addColumn<Values>("typed");
        QTest::addColumn<Values>("stored");
        QTest::addColumn<Values>("shown");
        QTest::addColumn<QStringList>("conflicts");
        QTest::addColumn<QStringList>("nextSave");

        // Per field: changed only here keeps typed, changed only there takes stored, changed on
        // both sides to one value is no conflict, changed differently keeps typed and names the
        // field. In the second row PREZZO went from 10.000 to 11.000 here and 9.500 there, so
        // 11.000 is shown and PREZZO conflicts, while NUOVO changed only there and shows true.
        const Values read = priced(u"10.000"_qs, u"5000"_qs, false);
        QTest::newRow("different boxes: both changes kept")
            << read << priced(u"10.000"_qs, u"7000"_qs, false) << priced(u"9.500"_qs, u"5000"_qs, false)
            << priced(u"9.500"_qs, u"7000"_qs, false) << QStringList() << QStringList{u"KM"_qs};
        QTest::newRow("same box, different values: typed kept and named")
            << read << priced(u"11.000"_qs, u"5000"_qs, false) << priced(u"9.500"_qs, u"5000"_qs, true)
            << priced(u"11.000"_qs, u"5000"_qs, true) << QStringList{u"PREZZO"_qs} << QStringList{u"PREZZO"_qs};
        QTest::newRow("same box, same value: no conflict, nothing left to write")
            << read << priced(u"9.500"_qs, u"5000"_qs, false) << priced(u"9.500"_qs, u"5000"_qs, false)
            << priced(u"9.500"_qs, u"5000"_qs, false) << QStringList() << QStringList();
        QTest::newRow("nothing typed: the stored row is shown")
            << read << read << priced(u"9.500"_qs, u"6000"_qs, true) << priced(u"9.500"_qs, u"6000"_qs, true)
            << QStringList() << QStringList();
        // A date cleared elsewhere counts as a change: the null stored date wins, while the entry
        // 7 added here is kept.
        QTest::newRow("a date the other side cleared, a list this side changed")
            << dated(QDate(2016, 3, 9), {1, 4}) << dated(QDate(2016, 3, 9), {1, 4, 7}) << dated(QDate(), {1, 4})
            << dated(QDate(), {1, 4, 7}) << QStringList() << QStringList{u"ACCESSORI"_qs};
    }

    void merge()
    {
        QFETCH(Values, read);
        QFETCH(Values, typed);
        QFETCH(Values, stored);
        QFETCH(Values, shown);
        QFETCH(QStringList, conflicts);
        QFETCH(QStringList, nextSave);

        const MergedRow<Values> merged = MergeStoredRow(read, typed, stored);
        QCOMPARE(merged.shown, shown);
        QCOMPARE(merged.conflicts, conflicts);
        // One stored value per conflicting name, held in merged.theirs.
        QCOMPARE(merged.theirs.size(), conflicts.size());
        // The window now holds the stored row as read: the next save writes only the user's changes.
        QCOMPARE(ChangedValues(stored, merged.shown), nextSave);
    }

    void messageNamesTheConflicts()
    {
        // With no conflicts the message must not contain "entrambe".
        QVERIFY(!RowMergedMessage({}).contains(u"entrambe"_qs));
        const QString message = RowMergedMessage({u"PREZZO"_qs, u"KM"_qs});
        QVERIFY(message.contains(u"PREZZO, KM"_qs));
        QVERIFY(message.contains(u"SALVA"_qs));
        // Each box with what the other workstation stored, where there is a text to show.
        const QString valued = RowMergedMessage({u"PREZZO"_qs, u"ACCESSORI"_qs, u"NOTE"_qs},
                                                {u"9.500"_qs, QString(), ShownValueText(QString(u""_qs))});
        // Names are joined with ", "; a value with text adds the other workstation's text in
        // quotes, a null QString adds nothing (ACCESSORI), and an empty string passed through
        // ShownValueText ends up shown as "(vuoto)".
        QVERIFY2(valued.contains(u"PREZZO (l'altra postazione ha scritto \"9.500\"), ACCESSORI, NOTE (l'altra "
                                 u"postazione ha scritto \"(vuoto)\")."_qs),
                 qPrintable(valued));
        QCOMPARE(ShownValueText(QVariant(true)), u"SI"_qs);
        QCOMPARE(ShownValueText(QDate(2016, 3, 9)), u"09/03/2016"_qs);
        // A list has no text form: ShownValueText gives a null QString, which the message leaves
        // out.
        QCOMPARE(ShownValueText(QVariant::fromValue(QList<int>{1})), QString());
    }
};

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(RowMergeTest)
#include "tst_rowmerge.moc"
