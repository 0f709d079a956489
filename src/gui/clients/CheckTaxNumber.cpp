/*
 * Shows the text from TaxNumberWarning in a SI/NO box only when it is not empty; the answer is
 * ignored.
 */
#include "gui/clients/CheckTaxNumber.h"

#include "core/clients/TaxNumber.h"
#include "gui/shell/AskBox.h"

void CheckTaxNumber(const QString& text)
{
    const QString warning = TaxNumberWarning(text);
    if (!warning.isEmpty())
        AskBox(warning, QStringLiteral("SI"), QStringLiteral("NO"), QString(), QString());
}
