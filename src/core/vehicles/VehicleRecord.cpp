#include "core/vehicles/VehicleRecord.h"

#include "core/shell/CommonRoutines.h"
#include "core/shell/SessionState.h"
#include "core/vehicles/Equipment.h"
#include "core/vehicles/Lookups.h"
#include "storage/Attempt.h"
#include "storage/OpenTable.h"

namespace {

using S = FieldShown;
using W = FieldStored;

constexpr VehicleTextField TextFields[] = {
    {"TARGA", "txtFields(1)", S::Text, W::Text},        {"DESCRIZIONE", "txtFields(2)", S::Text, W::Text},
    {"KM", "txtFields(0)", S::Text, W::Number},         {"TELAIO", "txtFields(3)", S::Text, W::Text},
    {"CILINDRATA", "txtFields(7)", S::Text, W::Text},   {"MOTORE", "txtFields(4)", S::Text, W::Text},
    {"NOTEE", "txtFields(6)", S::Text, W::Text},        {"POTENZAHP", "Text3", S::Text, W::Text},
    {"POTENZAKW", "Text5", S::Text, W::Text},           {"PREZZO", "Text9", S::Price, W::Number},
    {"RAPPORTO", "txtFields(8)", S::Rating, W::Number}, {"VALUTAZIONE", "txtFields(9)", S::Rating, W::Number},
};

constexpr VehicleControl Flags[] = {
    {"NOLEGGIO", "Check1"}, {"INVETRINA", "Check2"}, {"AZIENDALE", "Check3"},
    {"NUOVO", "Check4"},    {"GARANZIA", "Check5"},
};

constexpr VehicleControl Dates[] = {{"IMMATRICOLAZIONE", "DTim"}, {"DCARICO", "DTP1"}, {"DSCARICO", "DTP2"}};
const QString RegistrationColumn = QStringLiteral("IMMATRICOLAZIONE");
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

// A stored registration is the text of a date; a picker takes it only when it reads as one.
std::optional<QDate> dateOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().isValid() ? std::optional(value.toDate()) : std::nullopt;
    const QString text = value.toString().trimmed();
    for (const QString& format : {DateText, QStringLiteral("d/M/yyyy"), QStringLiteral("yyyy-MM-dd")}) {
        const QDate date = QDate::fromString(text, format);
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

QVariant storedValue(const QString& text, FieldStored stored)
{
    if (stored == FieldStored::Number)
        return QVariant::fromValue(AmountOf(text));
    return TextOf(text);
}

bool isDuplicate(const DbError& error)
{
    return error.number() == DbCode::DuplicateKey || error.number() == DbCode::DuplicateKeyAlt;
}

// Writes one column of the current row. A recordset that is not open gets a new row and the
// write is tried once more.
void write(DbRecordset& vehicles, const QString& column, const QVariant& value)
{
    if (auto failure = attempt([&] { vehicles.Fields(column).setValue(value); })) {
        if (failure->number() != DbCode::NotOpen)
            throw *failure;
        vehicles.AddNew();
        vehicles.Fields(column).setValue(value);
    }
}

} // namespace

std::span<const VehicleTextField> VehicleTextFields()
{
    return TextFields;
}

std::span<const VehicleControl> VehicleFlags()
{
    return Flags;
}

std::span<const VehicleControl> VehicleDates()
{
    return Dates;
}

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

VehicleScreen ReadVehicle(DbRecordset& vehicles)
{
    VehicleScreen screen;
    attempt([&] { screen.texts.insert(QStringLiteral("txtFields(5)"), TextOf(vehicles.Fields(u"ID_CNT").Value())); });
    for (const VehicleTextField& field : TextFields)
        attempt([&] {
            screen.texts.insert(QString::fromLatin1(field.control),
                                shownText(vehicles.Fields(QString::fromLatin1(field.column)).Value(), field.shown));
        });
    for (const LookupDef& lookup : Lookups)
        attempt([&] {
            if (auto text = LookupTextOf(lookup, vehicles.Fields(QString::fromLatin1(lookup.column)).Value()))
                screen.texts.insert(QString::fromLatin1(lookup.combo), *text);
        });
    attempt([&] { screen.equipment = LoadVehicleEquipment(vehicles.Fields(u"ID_CNT").Value()); });
    for (const VehicleControl& flag : Flags)
        attempt([&] {
            const QVariant state = vehicles.Fields(QString::fromLatin1(flag.column)).Value();
            screen.ticks.insert(QString::fromLatin1(flag.control), !state.isNull() && state.toInt() != 0);
        });
    for (const VehicleControl& date : Dates)
        attempt([&] {
            if (auto value = dateOf(vehicles.Fields(QString::fromLatin1(date.column)).Value()))
                screen.dates.insert(QString::fromLatin1(date.control), *value);
        });
    return screen;
}

VehicleSaveResult SaveVehicle(DbRecordset& vehicles, const VehicleScreen& screen)
{
    if (screen.texts.value(QStringLiteral("txtFields(1)")).isEmpty())
        return {VehicleSaveResult::EmptyPlate, std::nullopt};

    SessionState& s = Session();
    std::optional<DbError> failure = attempt([&] {
        DbTransaction transaction(s.Connection);
        for (const VehicleTextField& field : TextFields)
            write(vehicles, QString::fromLatin1(field.column),
                  storedValue(screen.texts.value(QString::fromLatin1(field.control)), field.stored));
        // A text that names no row of its table leaves the stored code as it is.
        for (const LookupDef& lookup : Lookups)
            attempt([&] {
                if (auto code = LookupCodeOf(lookup, screen.texts.value(QString::fromLatin1(lookup.combo))))
                    write(vehicles, QString::fromLatin1(lookup.column), *code);
            });
        SaveVehicleEquipment(vehicles.Fields(u"ID_CNT").Value(), screen.equipment);
        for (const VehicleControl& flag : Flags)
            write(vehicles, QString::fromLatin1(flag.column),
                  qint16(screen.ticks.value(QString::fromLatin1(flag.control)) ? 1 : 0));
        for (const VehicleControl& date : Dates) {
            const auto value = screen.dates.constFind(QString::fromLatin1(date.control));
            if (value == screen.dates.constEnd())
                continue;
            if (RegistrationColumn == QString::fromLatin1(date.column))
                write(vehicles, RegistrationColumn, value->toString(DateText));
            else
                write(vehicles, QString::fromLatin1(date.column), *value);
        }
        vehicles.Update();
        transaction.Commit();
    });
    if (!failure)
        return {VehicleSaveResult::Stored, std::nullopt};
    if (isDuplicate(*failure))
        return {VehicleSaveResult::DuplicatePlate, failure};
    if (failure->number() == DbCode::RowChanged) {
        // Read the row as it is now, so that saving again stores the form over it.
        attempt([&] {
            const QVariant id = vehicles.Fields(u"ID_CNT").Value();
            vehicles.CancelUpdate();
            OpenTable(vehicles, s.Connection, QStringLiteral("VEICOLI"),
                      QStringLiteral("SELECT ALL * FROM %1 WHERE ID_CNT = ?")
                          .arg(Schema::tableReference(s.Connection.backend(), QStringLiteral("VEICOLI"))),
                      {id});
        });
    }
    return {VehicleSaveResult::NotStored, failure};
}
