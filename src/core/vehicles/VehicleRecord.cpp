#include "core/vehicles/VehicleRecord.h"

#include "core/photos/PhotoRows.h"
#include "core/shell/CommonRoutines.h"
#include "core/vehicles/Equipment.h"
#include "storage/Attempt.h"
#include "storage/OpenTable.h"

#include <QDate>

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
const QString Plate = QStringLiteral("txtFields(1)");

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
QList<int> unknownLookups(const ShownValues& shown, const VehicleLookups& lookups)
{
    QList<int> unknown;
    for (size_t i = 0; i < Lookups.size(); ++i) {
        const QString text = shown.value(QString::fromLatin1(Lookups[i].combo)).toString();
        if (!text.trimmed().isEmpty() && !lookups[i].codeOf(text))
            unknown << int(i);
    }
    return unknown;
}

// A stored registration is the text of a date; anything that does not read as one is no date.
QDate dateOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().isValid() ? value.toDate() : QDate();
    const QString text = value.toString().trimmed();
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

QList<int> equipmentOf(const ShownValues& values)
{
    QList<int> ids;
    for (const QVariant& id : values.value(QLatin1String(EquipmentBox)).toList())
        ids << id.toInt();
    return ids;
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

ShownValues ReadVehicle(const DbConnection& connection, DbRecordset& vehicle, const VehicleLookups& lookups)
{
    ShownValues shown;
    const auto read = [&](const char* column) {
        QVariant value;
        attempt([&] { value = vehicle.Fields(QString::fromLatin1(column)).Value(); });
        return value;
    };
    const QVariant id = read("ID_CNT");
    shown.insert(QStringLiteral("txtFields(5)"), TextOf(id));
    for (const VehicleTextField& field : TextFields)
        shown.insert(QString::fromLatin1(field.control), shownText(read(field.column), field.shown));
    for (size_t i = 0; i < Lookups.size(); ++i)
        shown.insert(QString::fromLatin1(Lookups[i].combo),
                     lookups[i].textOf(read(Lookups[i].column)).value_or(QString()));
    QVariantList equipment;
    if (!id.isNull())
        attempt([&] {
            for (int entry : LoadVehicleEquipment(connection, id))
                equipment << entry;
        });
    shown.insert(QLatin1String(EquipmentBox), equipment);
    for (const VehicleControl& flag : Flags) {
        const QVariant state = read(flag.column);
        shown.insert(QString::fromLatin1(flag.control), !state.isNull() && state.toInt() != 0);
    }
    for (const VehicleControl& date : Dates)
        shown.insert(QString::fromLatin1(date.control), dateOf(read(date.column)));
    return shown;
}

VehicleSaveResult SaveVehicle(const DbConnection& connection, DbRecordset& vehicle, const ShownValues& read,
                              const ShownValues& shown, const VehicleLookups& lookups)
{
    if (TextOf(shown.value(Plate)).isEmpty())
        return {VehicleSaveResult::EmptyPlate, std::nullopt, {}};
    if (const QList<int> unknown = unknownLookups(shown, lookups); !unknown.isEmpty())
        return {VehicleSaveResult::UnknownLookup, std::nullopt, unknown};
    const bool adding = !vehicle.isOpen();
    const QStringList changed = ChangedValues(read, shown);
    if (!adding && changed.isEmpty())
        return {VehicleSaveResult::Stored, std::nullopt, {}};
    const auto writes = [&](const char* control) { return adding || changed.contains(QLatin1String(control)); };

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
        for (const VehicleTextField& field : TextFields)
            if (writes(field.control))
                write(field.column,
                      storedValue(shown.value(QString::fromLatin1(field.control)).toString(), field.stored));
        for (size_t i = 0; i < Lookups.size(); ++i)
            if (writes(Lookups[i].combo))
                if (auto code = lookups[i].codeOf(shown.value(QString::fromLatin1(Lookups[i].combo)).toString()))
                    write(Lookups[i].column, *code);
        if (writes(EquipmentBox))
            SaveVehicleEquipment(connection, vehicle.Fields(u"ID_CNT").Value(), equipmentOf(shown));
        for (const VehicleControl& flag : Flags)
            if (writes(flag.control))
                write(flag.column, qint16(shown.value(QString::fromLatin1(flag.control)).toBool() ? 1 : 0));
        for (const VehicleControl& date : Dates)
            if (writes(date.control))
                write(date.column, storedDate(QString::fromLatin1(date.column),
                                              shown.value(QString::fromLatin1(date.control)).toDate()));
        // The row is written also when only the equipment changed, so that its row version tells
        // another workstation that the vehicle changed.
        if (!written)
            vehicle.Fields(u"TARGA").setValue(vehicle.Fields(u"TARGA").Value());
        vehicle.Update();
        transaction.Commit();
    });
    if (!failure)
        return {VehicleSaveResult::Stored, std::nullopt, {}};
    if (adding)
        vehicle = DbRecordset();
    else
        attempt([&] { vehicle.CancelUpdate(); });
    if (isDuplicate(*failure))
        return {VehicleSaveResult::DuplicatePlate, failure, {}};
    return {VehicleSaveResult::NotStored, failure, {}};
}

void DeleteVehicle(const DbConnection& connection, DbRecordset& vehicle)
{
    const QVariant id = vehicle.Fields(u"ID_CNT").Value();
    DbTransaction transaction(connection);
    vehicle.Delete();
    DeleteVehicleEquipment(connection, id);
    DeletePhotos(connection, id.toLongLong());
    transaction.Commit();
}
