/*
 * Moves a vehicle row into a ShownVehicle and back, driven by constant tables of columns and
 * member pointers. ReadVehicle, SaveVehicle and ShownVehicle::Fields walk those tables in one
 * order. ReadVehicle reads each column through attempt, so a column that cannot be read is left
 * empty. SaveVehicle refuses a blank plate, unknown combo text or a bad price before touching the
 * database. It then writes every column for a new row, or only the columns ChangedValues reports
 * for an edited one, all in one transaction, and on failure puts the recordset back. DeleteVehicle
 * removes the row with its equipment and photos in one transaction.
 */
#include "core/vehicles/VehicleRecord.h"

#include "core/photos/PhotoRows.h"
#include "core/shell/CommonRoutines.h"
#include "core/vehicles/Equipment.h"
#include "storage/Attempt.h"
#include "storage/OpenTable.h"

#include <QDate>

#include <vector>

namespace {

// How a text box shows its column, and how its text is stored.
enum class FieldShown {
    Text,   // TextOf
    Rating, // the number in the user's locale, "0" for Null or a non-number
    Price,  // AmountText: empty for zero
};
enum class FieldStored {
    Text,   // TextOf of the box
    Number, // AmountOf of the box
};
using S = FieldShown;
using W = FieldStored;
using V = ShownVehicle;

// One text box: its column, the ShownVehicle member holding its text, and how that text is shown
// and stored.
struct TextField {
    const char* column;
    QString V::*value;
    FieldShown shown;
    FieldStored stored;
};
// The columns of the text boxes, in the order a save writes them (ID_CNT is shown, never written).
constexpr TextField TextFields[] = {
    {"TARGA", &V::plate, S::Text, W::Text},
    {"DESCRIZIONE", &V::description, S::Text, W::Text},
    {"KM", &V::mileage, S::Text, W::Number},
    {"TELAIO", &V::chassis, S::Text, W::Text},
    {"CILINDRATA", &V::displacement, S::Text, W::Text},
    {"MOTORE", &V::engine, S::Text, W::Text},
    {"NOTEE", &V::notes, S::Text, W::Text},
    {"POTENZAHP", &V::horsePower, S::Text, W::Text},
    {"POTENZAKW", &V::kilowatts, S::Text, W::Text},
    {"PREZZO", &V::price, S::Price, W::Number},
    {"RAPPORTO", &V::priceQuality, S::Rating, W::Number},
    {"VALUTAZIONE", &V::rating, S::Rating, W::Number},
};

// The five flags, stored 0 or 1, in the order loads and saves take them.
struct FlagField {
    const char* column;
    bool V::*value;
};
// Stored as qint16 0 or 1; read back as true for any non-Null, nonzero value.
constexpr FlagField Flags[] = {
    {"NOLEGGIO", &V::rental}, {"INVETRINA", &V::showcase}, {"AZIENDALE", &V::companyCar},
    {"NUOVO", &V::isNew},     {"GARANZIA", &V::warranty},
};

// The three dates. IMMATRICOLAZIONE is stored as the text "DD/MM/YYYY", the other two as dates.
struct DateField {
    const char* column;
    QDate V::*value;
};
constexpr DateField Dates[] = {
    {"IMMATRICOLAZIONE", &V::registration}, {"DCARICO", &V::loaded}, {"DSCARICO", &V::inspection}};

constexpr char NumberColumn[] = "ID_CNT";
constexpr char EquipmentTable[] = "ACCESSORI";
const QString RegistrationColumn = QStringLiteral("IMMATRICOLAZIONE");
// The format a registration is written in, and the first one tried when it is read.
const QString DateText = QStringLiteral("dd/MM/yyyy");

QString shownText(const QVariant& value, FieldShown shown)
{
    switch (shown) {
    case FieldShown::Text:
        return TextOf(value);
    case FieldShown::Rating:
        return AmountOf(value).toText();
    case FieldShown::Price:
        return AmountText(value);
    }
    return {};
}

// The code tables whose combo shows a text, not blanks only, that names none of their rows.
QList<int> unknownLookups(const ShownVehicle& shown, const VehicleLookups& lookups)
{
    QList<int> unknown;
    for (size_t i = 0; i < Lookups.size(); ++i) {
        const QString& text = shown.*Lookups[i].shown;
        // Blanks decide only whether the combo is empty; the match itself is exact, so "Fiat "
        // with a row "Fiat" is unknown.
        if (!text.trimmed().isEmpty() && !lookups[i].codeOf(text))
            unknown << int(i);
    }
    return unknown;
}

// A stored registration is the text of a date; anything that does not read as one is no date.
QDate dateOf(const QVariant& value)
{
    // An invalid date held as a date type reads as no date.
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().isValid() ? value.toDate() : QDate();
    const QString text = value.toString().trimmed();
    // Tried in order: "05/03/2020" matches the first, "5/3/2020" the second and "2020-03-05" the
    // third; anything else gives a null date.
    for (const QString& format : {DateText, QStringLiteral("d/M/yyyy"), QStringLiteral("yyyy-MM-dd")}) {
        const QDate date = QDate::fromString(text, format);
        if (date.isValid())
            return date;
    }
    return {};
}

QVariant storedValue(const QString& text, FieldStored stored)
{
    if (stored == FieldStored::Number)
        return QVariant::fromValue(AmountOf(text));
    return TextOf(text);
}

// An empty picker stores Null. A registration of 5 March 2020 stores "05/03/2020", while the other
// two columns store the date itself.
QVariant storedDate(const QString& column, const QDate& date)
{
    if (!date.isValid())
        return {};
    if (column == RegistrationColumn)
        return date.toString(DateText);
    return date;
}

bool isDuplicate(const DbError& error)
{
    return error.number() == DbCode::DuplicateKey || error.number() == DbCode::DuplicateKeyAlt;
}

} // namespace

std::span<const ShownField<ShownVehicle>> ShownVehicle::Fields()
{
    // Built once, on the first call: ID_CNT, the text boxes, the six lookups, ACCESSORI, the
    // flags, then the dates. SaveVehicle tests changes against these same column names, so each
    // must match the column its write uses.
    static const std::vector<ShownField<ShownVehicle>> fields = [] {
        std::vector<ShownField<ShownVehicle>> all{{NumberColumn, &V::number}};
        for (const TextField& field : TextFields)
            all.push_back({field.column, field.value});
        for (const LookupDef& lookup : Lookups)
            all.push_back({lookup.column, lookup.shown});
        all.push_back({EquipmentTable, &V::equipment});
        for (const FlagField& flag : Flags)
            all.push_back({flag.column, flag.value});
        for (const DateField& date : Dates)
            all.push_back({date.column, date.value});
        return all;
    }();
    return fields;
}

// Skips blanks and tabs, takes one sign, ASCII digits and an optional "." with more digits, then
// parses that span. "  12.5 km" gives 12.5, "16,8" gives 16, ".5" gives 0.5, and "abc" or a lone
// "-" gives 0.
double LeadingNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128)
        ++i;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128)
            ++i;
    }
    bool ok = false;
    const double number = QStringView(text).mid(start, i - start).toDouble(&ok);
    return ok ? number : 0;
}

ShownVehicle ReadVehicle(const DbConnection& connection, DbRecordset& vehicle, const VehicleLookups& lookups)
{
    ShownVehicle shown;
    const auto read = [&](const char* column) {
        QVariant value;
        attempt([&] { value = vehicle.Fields(QString::fromLatin1(column)).Value(); });
        return value;
    };
    // The key is kept because equipment is loaded only when it is not Null.
    const QVariant id = read(NumberColumn);
    shown.number = TextOf(id);
    for (const TextField& field : TextFields)
        shown.*field.value = shownText(read(field.column), field.shown);
    for (size_t i = 0; i < Lookups.size(); ++i)
        shown.*Lookups[i].shown = lookups[i].textOf(read(Lookups[i].column)).value_or(QString());
    if (!id.isNull())
        attempt([&] { shown.equipment = LoadVehicleEquipment(connection, id); });
    for (const FlagField& flag : Flags) {
        const QVariant state = read(flag.column);
        shown.*flag.value = !state.isNull() && state.toInt() != 0;
    }
    for (const DateField& date : Dates)
        shown.*date.value = dateOf(read(date.column));
    return shown;
}

VehicleSaveResult SaveVehicle(const DbConnection& connection, DbRecordset& vehicle, const ShownVehicle& read,
                              const ShownVehicle& shown, const VehicleLookups& lookups)
{
    // Checked before anything else, so a refused save never touches the recordset.
    if (TextOf(shown.plate).isEmpty())
        return {VehicleSaveResult::EmptyPlate, std::nullopt, {}};
    if (const QList<int> unknown = unknownLookups(shown, lookups); !unknown.isEmpty())
        return {VehicleSaveResult::UnknownLookup, std::nullopt, unknown};
    const bool adding = !vehicle.isOpen();
    const QStringList changed = ChangedValues(read, shown);
    // An edited row with nothing changed counts as stored without any database call.
    if (!adding && changed.isEmpty())
        return {VehicleSaveResult::Stored, std::nullopt, {}};
    const auto writes = [&](const char* name) { return adding || changed.contains(QLatin1String(name)); };
    // Only a price that will be written is checked; an empty price passes and is stored through
    // AmountOf like the other numbers.
    if (writes("PREZZO") && !TextOf(shown.price).isEmpty() && !AmountOfText(shown.price))
        return {VehicleSaveResult::BadPrice, std::nullopt, {}};

    // Any DbError thrown inside ends up in failure, and Commit is then not reached.
    std::optional<DbError> failure = attempt([&] {
        DbTransaction transaction(connection);
        if (adding) {
            // Opened only to add the row: the table is never read.
            OpenTable(vehicle, connection, QStringLiteral("VEICOLI"));
            vehicle.AddNew();
        }
        bool written = false;
        const auto write = [&](const char* column, const QVariant& value) {
            vehicle.Fields(QString::fromLatin1(column)).setValue(value);
            written = true;
        };
        for (const TextField& field : TextFields)
            if (writes(field.column))
                write(field.column, storedValue(shown.*field.value, field.stored));
        // Nothing is written when codeOf finds no row. Unknown non-blank texts were refused
        // earlier, so this is a blank combo, and its stored code stays.
        for (size_t i = 0; i < Lookups.size(); ++i)
            if (writes(Lookups[i].column))
                if (auto code = lookups[i].codeOf(shown.*Lookups[i].shown))
                    write(Lookups[i].column, *code);
        if (writes(EquipmentTable))
            SaveVehicleEquipment(connection, vehicle.Fields(u"ID_CNT").Value(), shown.equipment);
        for (const FlagField& flag : Flags)
            if (writes(flag.column))
                write(flag.column, qint16(shown.*flag.value ? 1 : 0));
        for (const DateField& date : Dates)
            if (writes(date.column))
                write(date.column, storedDate(QString::fromLatin1(date.column), shown.*date.value));
        // The row is written also when only the equipment changed, so that its row version tells
        // another workstation that the vehicle changed.
        if (!written)
            vehicle.Fields(u"TARGA").setValue(vehicle.Fields(u"TARGA").Value());
        vehicle.Update();
        transaction.Commit();
    });
    if (!failure)
        return {VehicleSaveResult::Stored, std::nullopt, {}};
    // A new vehicle goes back to a closed recordset, so saving again adds it again. An edited row
    // drops its pending values, and a failure to cancel is ignored.
    if (adding)
        vehicle = DbRecordset();
    else
        attempt([&] { vehicle.CancelUpdate(); });
    // Either of the two duplicate-key codes reports the plate as taken.
    if (isDuplicate(*failure))
        return {VehicleSaveResult::DuplicatePlate, failure, {}};
    return {VehicleSaveResult::NotStored, failure, {}};
}

void DeleteVehicle(const DbConnection& connection, DbRecordset& vehicle)
{
    // The key is read before Delete, while the row is still current.
    const QVariant id = vehicle.Fields(u"ID_CNT").Value();
    // Commit is reached only when the row, its equipment and its photos have all been deleted; an
    // exception skips it.
    DbTransaction transaction(connection);
    vehicle.Delete();
    DeleteVehicleEquipment(connection, id);
    DeletePhotos(connection, id.toLongLong());
    transaction.Commit();
}
