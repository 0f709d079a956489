#pragma once

#include <QString>

// The check character of a fiscal code, from its first fifteen characters (taken in upper
// case). A character other than A-Z and 0-9 counts nothing, so a text that is no code may call
// for a character below 'A'.
QChar FiscalCodeCheck(QStringView firstFifteen);
// The check digit of a VAT number, from its first ten digits.
int VatCheckDigit(QStringView firstTen);

// 0 when the sixteenth character of the fiscal code in text is its check letter, otherwise the
// character code of the letter the check expects. Only the first sixteen characters count,
// upper-cased; a shorter text is padded with spaces and so never passes.
qint16 FiscalCodeWrong(const QString& text);

// The warning for the text of a VAT box, "" when there is nothing to say. More than eleven
// characters are taken as a fiscal code; otherwise the text must be a VAT number of eleven
// digits with the right check digit.
QString TaxNumberWarning(const QString& text);

// The warning for the text of a fiscal-code box, "" when it is right or blank. A person's
// code has sixteen characters with its check letter; a company's is its eleven-digit number,
// checked as a VAT number.
QString FiscalCodeWarning(const QString& text);
