/*
 * Tests the shared helpers that turn values into text and text into amounts, that check for a
 * file, and that shape the keys typed into input boxes. TextOf and AmountText format for display
 * with the Italian decimal comma and day/month/year dates, which Theme::apply sets up. AmountOf
 * parses into an Amount, which counts ten-thousandths. The key routines map one key code and also
 * write the result back into their argument. The install functions attach the same rules, or
 * Enter-as-Tab, to real widgets, which are driven here with synthetic key events.
 */
#include "core/shell/CommonRoutines.h"
#include "gui/ui/KeyConventions.h"
#include "gui/ui/Theme.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Types each character as its own key; QTest::keyClicks takes only ASCII.
void typeText(QWidget* box, const QString& text)
{
    // The key code is the upper-case code point, as Qt key codes for letters are upper case, while
    // the event's text carries the actual character, so an accented letter reaches the box
    // unchanged.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
}

} // namespace

class CommonRoutinesTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The tests run under the C locale: the theme makes the formats Italian.
        Theme::apply();
    }

    void textOf_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        // Only the spaces around the text are removed: " riga\r\n" keeps its final line break.
        QTest::newRow("spaces around a name") << QVariant(u"  Rossi  "_qs) << u"Rossi"_qs;
        // A null value, an empty text and a text of spaces all give a null QString.
        QTest::newRow("Null") << QVariant() << QString();
        QTest::newRow("null text") << QVariant(QString()) << QString();
        QTest::newRow("empty text") << QVariant(u""_qs) << QString();
        QTest::newRow("only spaces") << QVariant(u"    "_qs) << QString();
        QTest::newRow("line break of a note kept") << QVariant(u" riga\r\n"_qs) << u"riga\r\n"_qs;
        QTest::newRow("whole number") << QVariant(15000) << u"15000"_qs;
        QTest::newRow("negative") << QVariant(qlonglong(-3)) << u"-3"_qs;
        QTest::newRow("decimal number") << QVariant(1250.5) << u"1250,5"_qs;
        // 0.1 + 0.2 is not exactly 0.3 in binary, but the text shows 0,3.
        QTest::newRow("binary rounding hidden") << QVariant(0.1 + 0.2) << u"0,3"_qs;
        // An Amount counts ten-thousandths: 12505000 units is 1250.5000, shown as 1250,5 without
        // trailing zeros.
        QTest::newRow("amount") << QVariant::fromValue(Amount{12505000}) << u"1250,5"_qs;
        QTest::newRow("date") << QVariant(QDate(2024, 3, 5)) << u"05/03/2024"_qs;
    }
    void textOf()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(TextOf(value), text);
    }

    void amountOf_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<qint64>("units");
        QTest::newRow("decimal comma") << QVariant(u"12,50"_qs) << qint64(125000);
        // The point is the thousands separator and the comma is the decimal mark: "1.250,50" is
        // 1250.50, or 12505000 units.
        QTest::newRow("thousands and decimals") << QVariant(u"1.250,50"_qs) << qint64(12505000);
        QTest::newRow("spaces and sign") << QVariant(u" -3,25 "_qs) << qint64(-32500);
        // Four decimals are kept exactly: 98765432.1234 is 987654321234 units.
        QTest::newRow("four decimals exact") << QVariant(u"98765432,1234"_qs) << qint64(987654321234);
        // "1,5E3" is 1500, or 15000000 units.
        QTest::newRow("exponent") << QVariant(u"1,5E3"_qs) << qint64(15000000);
        QTest::newRow("word") << QVariant(u"parola"_qs) << qint64(0);
        QTest::newRow("empty text") << QVariant(u""_qs) << qint64(0);
        QTest::newRow("Null") << QVariant() << qint64(0);
        // Text that does not parse, an empty text, a null value and a number beyond what an Amount
        // can hold all give 0 units.
        QTest::newRow("beyond the amount range") << QVariant(u"1E30"_qs) << qint64(0);
        // A whole number is scaled by 10000, so 15000 becomes 150000000 units; an Amount passes
        // through unchanged.
        QTest::newRow("whole number") << QVariant(15000) << qint64(150000000);
        QTest::newRow("decimal number") << QVariant(2.5) << qint64(25000);
        QTest::newRow("amount") << QVariant::fromValue(Amount{123}) << qint64(123);
    }
    void amountOf()
    {
        QFETCH(QVariant, value);
        QFETCH(qint64, units);
        QCOMPARE(AmountOf(value).units, units);
    }

    void amountText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        // A zero amount gives empty text, whether it comes as a number or as "0,00".
        QTest::newRow("zero") << QVariant(0) << QString();
        QTest::newRow("zero as text") << QVariant(u"0,00"_qs) << QString();
        QTest::newRow("Null") << QVariant() << QString();
        QTest::newRow("word") << QVariant(u"parola"_qs) << QString();
        QTest::newRow("fifteen thousand") << QVariant(15000) << u"15000"_qs;
        QTest::newRow("decimal number") << QVariant(1250.5) << u"1250,5"_qs;
        // Text that is given is returned as typed, not reformatted.
        QTest::newRow("text as typed") << QVariant(u"1.250,50"_qs) << u"1.250,50"_qs;
    }
    void amountText()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(AmountText(value), text);
    }

    void fileExists()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath(u"LOGO.BMP"_qs));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        // An existing regular file gives -1; a file that does not exist, a directory and an empty
        // path all give 0.
        QCOMPARE(FileExists(file.fileName()), qint16(-1));
        QCOMPARE(FileExists(dir.filePath(u"ALTRO.BMP"_qs)), qint16(0));
        QCOMPARE(FileExists(dir.path()), qint16(0));
        QCOMPARE(FileExists(QString()), qint16(0));
    }

    void keyRoutines_data()
    {
        QTest::addColumn<bool>("numeric");
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("result");
        QTest::newRow("upper: z") << false << int('z') << int('Z');
        QTest::newRow("upper: a") << false << int('a') << int('A');
        QTest::newRow("upper: capital") << false << int('Q') << int('Q');
        // Only a to z are raised: an accented letter and the brace after z pass unchanged.
        QTest::newRow("upper: a grave") << false << 0xE0 << 0xE0;
        QTest::newRow("upper: digit") << false << int('1') << int('1');
        QTest::newRow("upper: brace after z") << false << int('{') << int('{');
        // The numeric filter turns the point into the decimal comma and lets digits, Backspace
        // (8), Enter (13) and minus through; any other key becomes 0.
        QTest::newRow("numeric: point") << true << int('.') << int(',');
        QTest::newRow("numeric: digit") << true << int('7') << int('7');
        QTest::newRow("numeric: zero") << true << int('0') << int('0');
        QTest::newRow("numeric: Backspace") << true << 8 << 8;
        QTest::newRow("numeric: Enter") << true << 13 << 13;
        QTest::newRow("numeric: minus") << true << int('-') << int('-');
        QTest::newRow("numeric: colon after 9") << true << int(':') << 0;
        QTest::newRow("numeric: letter") << true << int('a') << 0;
    }
    void keyRoutines()
    {
        QFETCH(bool, numeric);
        QFETCH(int, typed);
        QFETCH(int, result);
        // The code is passed by reference, so the second comparison can see what the routine wrote
        // back into it.
        auto code = qint16(typed);
        QCOMPARE(numeric ? FilterNumericKey(code) : UpperCaseKey(code), qint16(result));
        QCOMPARE(code, qint16(result)); // written back too
    }

    void typingIntoBoxes_data()
    {
        QTest::addColumn<bool>("numeric");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::newRow("upper case") << false << u"abz\u00e0 1."_qs << u"ABZ\u00e0 1."_qs;
        // The letters are dropped and the point becomes a comma, while the space is kept: "12.5a-7
        // x" leaves "12,5-7 ".
        QTest::newRow("numeric") << true << u"12.5a-7 x"_qs << u"12,5-7 "_qs;
    }
    void typingIntoBoxes()
    {
        QFETCH(bool, numeric);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QLineEdit box;
        numeric ? installNumericFilter(&box) : installUpperCase(&box);
        typeText(&box, typed);
        QCOMPARE(box.text(), text);
        // Control keys still work.
        QTest::keyClick(&box, Qt::Key_Backspace);
        QCOMPARE(box.text(), text.chopped(1));
    }

    // Enter moves on after the box has had it: a line box still reports it, a multi-line box
    // takes the new line and no Tab character, a date picker leaves at once.
    void enterAsTab()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* first = new QLineEdit(&window);
        auto* notes = new QPlainTextEdit(&window);
        auto* date = new QDateEdit(&window);
        auto* last = new QLineEdit(&window);
        for (QWidget* box : std::initializer_list<QWidget*>{first, notes, date, last}) {
            layout->addWidget(box);
            installEnterAsTab(box);
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        first->setFocus();
        QSignalSpy entered(first, &QLineEdit::returnPressed);
        QTest::keyClick(first, Qt::Key_Return);
        QCOMPARE(entered.size(), 1);
        // QTRY_COMPARE waits, because the focus may move only after keyClick has returned.
        QTRY_COMPARE(QApplication::focusWidget(), notes);

        QTest::keyClicks(notes, u"riga"_qs);
        // The keypad Enter carries KeypadModifier, as a real keypad key would.
        QTest::keyClick(notes, Qt::Key_Enter, Qt::KeypadModifier);
        QTRY_COMPARE(QApplication::focusWidget(), date);
        QCOMPARE(notes->toPlainText(), u"riga\n"_qs);

        QTest::keyClick(date, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), last);
    }
};

QTEST_MAIN(CommonRoutinesTest)
#include "tst_commonroutines.moc"
