#pragma once

#include "core/vehicles/ShownVehicle.h"
#include "storage/DbConnection.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <optional>

// One of the six code tables a vehicle points into. The vehicle's column that holds the code
// has the name of the table's text column.
struct LookupDef {
    const char* table;
    const char* column;
    QString ShownVehicle::*shown; // the text the vehicle form shows for the code
};

namespace Lookup {
enum Index { Brand, Category, Colour, Type, Fuel, Model, Count };
}

// In the order loads and saves resolve them: MARCA, CATEGORIA, COLORE, TIPO, ALIMENTAZIONE,
// MODELLO.
inline constexpr std::array<LookupDef, Lookup::Count> Lookups{{
    {"MARCHE", "MARCA", &ShownVehicle::brand},
    {"CATEGORIE", "CATEGORIA", &ShownVehicle::category},
    {"COLORI", "COLORE", &ShownVehicle::colour},
    {"TIPI", "TIPO", &ShownVehicle::type},
    {"ALIMENTAZIONI", "ALIMENTAZIONE", &ShownVehicle::fuel},
    {"MODELLI", "MODELLO", &ShownVehicle::model},
}};

// The codes and texts of one code table as a window read them, in list order (by text). The
// window resolves codes and texts from these, never from a cursor another window moves.
class LookupRows final {
public:
    // Reads the table ordered by its text; throws DbError when it cannot be read.
    static LookupRows Read(const DbConnection& connection, const LookupDef& lookup);

    // The texts for a list; a row without a text gets no entry.
    QStringList texts() const;
    // The text of the row whose code is code; nothing for a Null code or no match.
    std::optional<QString> textOf(const QVariant& code) const;
    // The code of the first row, in list order, whose text is exactly text (letter case and
    // blanks count); nothing when no row has it.
    std::optional<int> codeOf(const QString& text) const;

private:
    struct Row {
        qint64 code;
        QVariant text;
    };
    QList<Row> m_rows;
    QHash<qint64, qsizetype> m_byCode;  // the first row of each code
    QHash<QString, qsizetype> m_byText; // the first row, in list order, of each text
};

using VehicleLookups = std::array<LookupRows, Lookup::Count>;
