/*
 * Turns a tax-number or fiscal-code warning into an AskBox question with SI and NO. An empty
 * warning shows nothing.
 */
#include "gui/shell/CheckTaxNumber.h"

#include "core/clients/TaxNumber.h"
#include "gui/shell/AskBox.h"

namespace {

void warn(const QString& warning)
{
    if (!warning.isEmpty())
        AskBox(warning, QStringLiteral("SI"), QStringLiteral("NO"), QString(), QString());
}

} // namespace

void CheckTaxNumber(const QString& text)
{
    warn(TaxNumberWarning(text));
}

void CheckFiscalCode(const QString& text)
{
    warn(FiscalCodeWarning(text));
}
