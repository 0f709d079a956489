#pragma once

#include "core/printing/Spreadsheet.h"
#include "storage/DbRecordset.h"

#include <QDate>
#include <vector>

// The register of the documents of a year: every invoice and credit note, newest first, with
// what an accountant asks of it, and its spreadsheet with the totals by VAT treatment.

struct RegisterFilter {
    int year = 0;
    QString kind;  // "TD01", "TD04"; empty: both
    QString state; // a state of Receipts.h (AwaitingState: no receipt yet); empty: any
};

struct RegisterRow {
    QVariant key;
    QString kind;
    QString number; // "7", "2/NC"
    QDate date;
    QString buyer;
    QString plate;
    Amount taxable;
    Amount tax;
    Amount total;
    QString treatment; // VatTreatmentCode
    QString fileName;
    QString state; // as shown: AwaitingState when no receipt spoke of it
    bool readBack = false;
};

// Opens rows on the documents the filter takes, newest first. Throws DbError.
void OpenDocumentRegister(DbRecordset& rows, const DbConnection& connection, const RegisterFilter& filter);
// Every row of what OpenDocumentRegister opened. Throws DbError.
std::vector<RegisterRow> RegisterRows(DbRecordset& rows);

// The caption of a treatment in the register and its spreadsheet.
QString TreatmentCaption(const QString& code);
// Whether a document is under the margin scheme: its price is no taxable amount, it shows no tax.
bool IsMarginScheme(const RegisterRow& row);
// The totals by VAT treatment, then of all: the caption and the three amounts (the taxable
// amount and the tax of the documents with VAT only). Credit notes count against them.
struct RegisterTotal {
    QString caption;
    Amount taxable;
    Amount tax;
    Amount total;
    bool margin = false; // the total of the margin scheme alone: no taxable amount, no tax
};
std::vector<RegisterTotal> RegisterTotals(const std::vector<RegisterRow>& rows);
// The register as a sheet for the accountant.
Sheet RegisterSheet(const std::vector<RegisterRow>& rows, const RegisterFilter& filter);
