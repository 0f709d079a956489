/*
 * Makes the real local clock Seam<Clock>'s system default; Now and Today read whichever clock the
 * seam holds at each call.
 */
#include "core/shell/Clock.h"

namespace {

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

} // namespace

template <> Clock& Seam<Clock>::system()
{
    static SystemClock clock;
    return clock;
}

QDateTime Now()
{
    return Seam<Clock>::current().now();
}

QDate Today()
{
    return Now().date();
}
