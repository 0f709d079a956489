#pragma once

#include <QLocale>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

// An exact money or quantity value with four decimals, held in ten-thousandths.
struct Amount {
    qint64 units = 0;

    static constexpr qint64 Scale = 10000;

    static Amount fromDouble(double value);
    // Parses text written with '.' as the decimal point ("1250.5", "-3", "12.3456").
    static std::optional<Amount> fromDecimal(QStringView text);

    double toDouble() const { return double(units) / Scale; }
    // Plain decimal text with '.' and no trailing zeros ("1250.5"); what the servers store.
    QString toDecimal() const;
    // The same in the given locale's number format, without group separators.
    QString toText(const QLocale& locale = QLocale()) const;

    friend bool operator==(Amount, Amount) = default;
    friend auto operator<=>(Amount, Amount) = default;
};
Q_DECLARE_METATYPE(Amount)

// Lets QVariant::toString()/toDouble() work on amounts read from the database.
void registerAmountConversions();
