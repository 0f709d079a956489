#pragma once

#include "core/shell/Seam.h"

#include <QDate>
#include <QDateTime>

// The time of day, read at each use: a workstation stays on across midnight and the new year,
// so nothing keeps the day it was started on. Tests set or move it through the seam.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

// The system's clock, in local time.
template <> Clock& Seam<Clock>::system();

QDateTime Now();
// The date of Now().
QDate Today();
