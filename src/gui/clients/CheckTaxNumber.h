#pragma once

#include <QString>

// Warns through AskBox ("SI"/"NO") when the text of a VAT box is not a right VAT number or
// fiscal code. The answer is not used: the caller saves anyway, as the warning says.
void CheckTaxNumber(const QString& text);
