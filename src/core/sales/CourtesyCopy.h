#pragma once

#include "core/sales/Invoice.h"

// The courtesy copy of an invoice or credit note: a one-page A4 PDF under the company header,
// written into the archive folder like the other documents and handed to the PDF viewer. It
// names the XML file that is the document in law. A step that fails is left out; false when no
// file came of it.
bool PrintCourtesyCopy(const InvoiceDocument& document, const QString& xmlFileName);
