#pragma once

#include "core/shell/SessionState.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <optional>

// One of the six code tables a vehicle points into. The vehicle's column that holds the code
// has the name of the table's text column.
struct LookupDef {
    const char* combo; // the vehicle form's combo that shows it
    const char* table;
    const char* column;
    DbRecordset SessionState::*recordset;
};

namespace Lookup {
enum Index { Brand, Category, Colour, Type, Fuel, Model, Count };
}

// In the order loads and saves resolve them: MARCA, CATEGORIA, COLORE, TIPO, ALIMENTAZIONE,
// MODELLO.
inline constexpr std::array<LookupDef, Lookup::Count> Lookups{{
    {"March", "MARCHE", "MARCA", &SessionState::Brands},
    {"DGCat", "CATEGORIE", "CATEGORIA", &SessionState::Categories},
    {"DcCLR", "COLORI", "COLORE", &SessionState::Colours},
    {"TipM", "TIPI", "TIPO", &SessionState::Types},
    {"DGAlim", "ALIMENTAZIONI", "ALIMENTAZIONE", &SessionState::Fuels},
    {"DGMod", "MODELLI", "MODELLO", &SessionState::Models},
}};

// Reopens the table's shared recordset ordered by its text and returns the texts for a list;
// a row without a text gets no entry.
QStringList FillLookupList(const LookupDef& lookup);

// The text of the first row, in list order, whose code is code; nothing for a Null code or no
// match. Leaves the shared recordset on the row found, or past the last.
std::optional<QString> LookupTextOf(const LookupDef& lookup, const QVariant& code);

// The code of the first row, in list order, whose text is exactly text (letter case and
// blanks count); nothing when no row has it.
std::optional<int> LookupCodeOf(const LookupDef& lookup, const QString& text);
