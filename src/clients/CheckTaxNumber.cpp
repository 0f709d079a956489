/*
 * Shows TaxNumberWarning's text for a tax number in a SI/NO box; an empty warning shows nothing.
 */
#include "clients/CheckTaxNumber.h"

#include "clients/TaxNumber.h"
#include "shell/AskBox.h"

void CheckTaxNumber(const QString& text)
{
    const QString warning = TaxNumberWarning(text);
    if (!warning.isEmpty())
        AskBox(warning, QStringLiteral("SI"), QStringLiteral("NO"), QString(), QString());
}
