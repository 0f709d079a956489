#pragma once

#include <QString>

// Warn through AskBox ("SI"/"NO") when a tax number is wrong. The answer is not used: the
// caller saves anyway, as the warning says.

// The text of a VAT box: a right VAT number, or a right fiscal code when longer.
void CheckTaxNumber(const QString& text);
// The text of a fiscal-code box; a blank one is not checked.
void CheckFiscalCode(const QString& text);
