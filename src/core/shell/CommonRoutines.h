#pragma once

#include "storage/Amount.h"
#include "storage/DbRecordset.h"

#include <QString>
#include <QVariant>
#include <optional>

// Null-safe text of a value: "" for Null or empty, else its text (numbers and dates in the
// Italian format) without leading and trailing spaces.
QString TextOf(const QVariant& value);
QString TextOf(const DbField& field);

// The value as an amount when it reads as a number (Italian format for text: "1.250,50"),
// else 0.
Amount AmountOf(const QVariant& value);
// An amount typed in a box, the Italian way: "." between thousands, "," before the decimals
// ("16.800", "16.800,50", "16800,5"). Nothing when the text is not one ("16.8", "1,2,3").
std::optional<Amount> AmountOfText(const QString& text);
// An amount with the thousands separated and two decimals, as documents and boxes show it:
// "16.800,00".
QString EuroText(Amount amount);
// "" for a zero amount, else the value's own text unchanged.
QString AmountText(const QVariant& value);

// -1 when path names a readable file, 0 otherwise (an empty path is never looked up).
qint16 FileExists(const QString& path);

// Key routines for key-press handlers: the result (also written back) is the key code to
// use, 0 to swallow the key.
qint16 UpperCaseKey(qint16& keyCode);
qint16 FilterNumericKey(qint16& keyCode);
// For amount boxes: digits, "," and "." and the signs below "0" go in as typed ("." separates
// the thousands); other characters are swallowed.
qint16 FilterAmountKey(qint16& keyCode);
