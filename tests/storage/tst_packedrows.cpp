#include "storage/PackedRows.h"

#include <QDate>
#include <QTest>

// Values read back as they were appended, of every kind, also texts of every length that fall
// across the blocks the rows are packed in.
class TestPackedRows final : public QObject {
    Q_OBJECT

private slots:
    void valuesComeBackAsAppended()
    {
        const QVariantList kinds{QVariant(),
                                 42,
                                 qlonglong(1) << 40,
                                 2.5,
                                 true,
                                 QDate(2026, 2, 28),
                                 QStringLiteral(""),
                                 QStringLiteral("città \U0001F697"),
                                 QByteArray("\0x", 2)};
        QVariantList values;
        for (int i = 0; i < 20000; ++i) {
            values << kinds[i % kinds.size()];
            if (i % 7 == 0) // texts longer than a block, and of every length below
                values << QString(i % 5000 == 0 ? 70000 : i % 500, QChar(u'a' + i % 26)) + QStringLiteral("\u00e8");
        }
        while (values.size() % 4)
            values << QVariant();
        PackedRows rows(4);
        for (const QVariant& value : std::as_const(values))
            rows.append(value);
        rows.appendNull();
        rows.appendInteger(-7);
        rows.appendDouble(-0.25);
        const QByteArray text = QStringLiteral("perché \U0001F600").toUtf8();
        rows.appendUtf8(text.constData(), size_t(text.size()));
        values << QVariant() << qlonglong(-7) << -0.25 << QStringLiteral("perché \U0001F600");

        QCOMPARE(rows.rowCount(), values.size() / 4);
        for (int i = 0; i < values.size(); ++i) {
            const QVariant read = rows.value(i / 4, i % 4);
            QCOMPARE(read.isNull(), values[i].isNull());
            QCOMPARE(read, values[i]);
        }
    }
};

QTEST_GUILESS_MAIN(TestPackedRows)
#include "tst_packedrows.moc"
