#pragma once

#include "core/shell/RowMerge.h"

#include <QDate>
#include <QList>
#include <QString>

#include <span>

// What the vehicle form shows of a vehicle: the texts of its boxes and of the six lookup combos,
// the ticks of the five flags, the three dates (a null date for an empty picker) and the
// catalogue IDs of the ticked equipment, in the tree's order. Fields() names each value by the
// column it shows, the equipment by its table ACCESSORI, in the order a save writes them.
struct ShownVehicle {
    QString number; // ID_CNT: shown, never written
    QString plate;
    QString description;
    QString mileage;
    QString chassis;
    QString displacement;
    QString engine;
    QString notes;
    QString horsePower;
    QString kilowatts;
    QString price;
    QString priceQuality; // ratings from 1 to 10
    QString rating;
    QString brand;
    QString category;
    QString colour;
    QString type;
    QString fuel;
    QString model;
    QList<int> equipment;
    bool rental = false;
    bool showcase = false;
    bool companyCar = false;
    bool isNew = false;
    bool warranty = false;
    QDate registration;
    QDate loaded;
    QDate inspection; // "REVISIONE"

    static std::span<const ShownField<ShownVehicle>> Fields();
};
