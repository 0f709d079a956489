/*
 * Checks Amount::fromDecimal. Text is parsed into integer units of one ten-thousandth, and a fifth
 * decimal is rounded. Text outside the qint64 range or badly formed is rejected. Each valid value
 * must read back unchanged through toDecimal.
 */
#include "storage/Amount.h"

#include <QTest>

class TestAmount final : public QObject {
    Q_OBJECT

private slots:
    void fromDecimal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("units");
        // Four decimals per unit: 1250.5 times 10000 gives 12505000.
        QTest::newRow("whole and decimals") << QStringLiteral("1250.5") << true << qint64(12505000);
        QTest::newRow("negative") << QStringLiteral("-3") << true << qint64(-30000);
        // 12.34565 is 123456.5 units, rounded up to 123457.
        QTest::newRow("fifth decimal rounds") << QStringLiteral("12.34565") << true << qint64(123457);
        // The largest qint64, 9223372036854775807, read with four decimals.
        QTest::newRow("largest") << QStringLiteral("922337203685477.5807") << true
                                 << std::numeric_limits<qint64>::max();
        QTest::newRow("one past the largest") << QStringLiteral("922337203685477.5808") << false << qint64(0);
        // 922337203685479 times 10000 exceeds the largest qint64.
        QTest::newRow("fifteen digits too many") << QStringLiteral("922337203685479") << false << qint64(0);
        QTest::newRow("twenty digits") << QStringLiteral("99999999999999999999") << false << qint64(0);
        QTest::newRow("two points") << QStringLiteral("1.2.3") << false << qint64(0);
        QTest::newRow("empty") << QString() << false << qint64(0);
        QTest::newRow("point alone") << QStringLiteral(".") << false << qint64(0);
    }
    void fromDecimal()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qint64, units);
        const std::optional<Amount> amount = Amount::fromDecimal(text);
        QCOMPARE(amount.has_value(), valid);
        if (valid) {
            QCOMPARE(amount->units, units);
            QCOMPARE(Amount::fromDecimal(amount->toDecimal()), amount); // the text reads back the same
        }
    }

    void smallestPrintsWithoutOverflow()
    {
        // The smallest qint64 has no positive counterpart, so printing must not negate it first.
        QCOMPARE(Amount{std::numeric_limits<qint64>::min()}.toDecimal(), QStringLiteral("-922337203685477.5808"));
    }
};

QTEST_GUILESS_MAIN(TestAmount)
#include "tst_amount.moc"
