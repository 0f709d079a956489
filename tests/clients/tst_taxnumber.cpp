/*
 * Checks the Italian tax-number checks. FiscalCodeWrong is fed raw strings and must return zero
 * for a valid fiscal code, or else the character code the check letter should have.
 * TaxNumberWarning must pick one of three warning texts, or none, depending on the length and
 * content of the text. CheckTaxNumber is run with RecordingSeam in place, so the questions it asks
 * are recorded rather than shown.
 */
#include "RecordingSeam.h"
#include "gui/shell/CheckTaxNumber.h"
#include "core/clients/TaxNumber.h"
#include "gui/shell/AskBox.h"

#include <QtTest>

namespace {

// These texts must match the production messages character for character, because QCOMPARE
// compares whole strings.
const QString LengthWarning =
    QStringLiteral("Il numero dei caratteri della Partita IVA non corrisponde (11 caratteri), forzo la scrittura...");
const QString WrongFiscalCode = QStringLiteral("Il codice fiscale è sbagliato, forzo la scrittura...");

// The digit is put into the text with arg, so a wrong check digit always yields this same sentence
// with only the expected digit changed.
QString vatWarning(int expected)
{
    return QStringLiteral("La partita I.V.A. è sbagliata.\rL'ultimo carattere dovrebbe essere: %1, "
                          "forzo la scrittura...")
        .arg(expected);
}

} // namespace

class TaxNumberTest final : public QObject {
    Q_OBJECT

private slots:
    void fiscalCode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("result");
        QTest::newRow("real code") << u"RSSMRA85T10A562S"_qs << 0;
        QTest::newRow("lower case") << u"rssmra85t10a562s"_qs << 0;
        QTest::newRow("omocodia in two places") << u"RSSMRA45C12F20RX"_qs << 0;
        QTest::newRow("omocodia in the last digit") << u"RSSMRA85T10A56NH"_qs << 0;
        QTest::newRow("letters and zeros") << u"AAAAAA00A00A000I"_qs << 0;
        QTest::newRow("letters and zeros, lower case") << u"aaaaaa00a00a000i"_qs << 0;
        // The result is the expected letter's character code, so a test row states the right check
        // letter instead of a bare flag.
        QTest::newRow("wrong letter names the right one") << u"RSSMRA85T10A562X"_qs << int('S');
        QTest::newRow("seventeenth character ignored") << u"RSSMRA85T10A562SQ"_qs << 0;
        // A leading space shifts all sixteen positions, so the computed letter changes even though
        // the code itself is correct.
        QTest::newRow("space in front") << u" RSSMRA85T10A562S"_qs << int('N');
        // Fifteen characters still yield a check letter: the missing sixteenth one is simply
        // treated as wrong.
        QTest::newRow("check letter missing") << u"RSSMRA85T10A562"_qs << int('S');
        // Only signs: the sum stays below 15 and the remainder keeps its sign.
        QTest::newRow("empty") << QString() << int('2');
        // Dashes are treated the same as the empty string, so the result is the same '2'.
        QTest::newRow("other characters count nothing") << u"-----------------"_qs << int('2');
    }
    void fiscalCode()
    {
        QFETCH(QString, text);
        QFETCH(int, result);
        QCOMPARE(FiscalCodeWrong(text), qint16(result));
    }

    void warning_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("warning");
        // Texts shorter than eleven characters, including the empty one, get the length warning
        // instead of a checksum result.
        QTest::newRow("empty box") << QString() << LengthWarning;
        QTest::newRow("right VAT number") << u"12345678903"_qs << QString();
        QTest::newRow("real VAT number") << u"00743110157"_qs << QString();
        // All digits are zero, so the weighted sum is zero and the check digit zero matches.
        QTest::newRow("eleven zeros") << u"00000000000"_qs << QString();
        // Odd positions 1+3+5+7+9 give 25. The doubled even positions 4+8+(1+2)+(1+6)+0 give 22.
        // The total is 47, and (10 − 7) gives an expected check digit of 3, not 0.
        QTest::newRow("wrong check digit") << u"12345678900"_qs << vatWarning(3);
        QTest::newRow("real VAT number, wrong digit") << u"00743110158"_qs << vatWarning(7);
        // Eleven characters with a letter or a space inside are still reported as a length
        // problem, not a checksum problem.
        QTest::newRow("ten digits and a letter") << u"1234567890A"_qs << LengthWarning;
        QTest::newRow("space inside") << u"12345 78903"_qs << LengthWarning;
        QTest::newRow("ten digits") << u"1234567890"_qs << LengthWarning;
        // Lengths of twelve, fifteen and sixteen are checked as fiscal codes, which is why they
        // get the fiscal-code warning.
        QTest::newRow("twelve characters") << u"123456789031"_qs << WrongFiscalCode;
        QTest::newRow("fifteen characters") << u"AAAAAA00A00A000"_qs << WrongFiscalCode;
        QTest::newRow("VAT number with a space in front") << u" 12345678903"_qs << WrongFiscalCode;
        QTest::newRow("right fiscal code") << u"RSSMRA85T10A562S"_qs << QString();
        QTest::newRow("wrong fiscal code") << u"AAAAAA00A00A000J"_qs << WrongFiscalCode;
    }
    void warning()
    {
        QFETCH(QString, text);
        QFETCH(QString, warning);
        QCOMPARE(TaxNumberWarning(text), warning);
    }

    // The warning is a yes/no question whose answer changes nothing; a right number asks nothing.
    void checkAsksThroughAskBox()
    {
        RecordingSeam seam;
        seam.otherwise = 2;
        // Only the wrong number should produce a question. The right one follows to prove that it
        // adds nothing to the record.
        CheckTaxNumber(u"00743110158"_qs);
        CheckTaxNumber(u"00743110157"_qs);

        QCOMPARE(seam.messages, QStringList{vatWarning(7)});
        // The question offers SI and NO as its first two buttons and leaves the other two captions
        // empty.
        QCOMPARE(seam.captions[0], QStringList({u"SI"_qs, u"NO"_qs, QString(), QString()}));
    }
};

QTEST_MAIN(TaxNumberTest)
#include "tst_taxnumber.moc"
