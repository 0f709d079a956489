#pragma once

#include "core/shell/Clock.h"

// A clock a test sets and moves; installed while it lives.
class TestClock final : public Clock {
public:
    explicit TestClock(const QDateTime& now) : m_now(now) { Seam<Clock>::install(this); }
    ~TestClock() override { Seam<Clock>::install(nullptr); }
    Q_DISABLE_COPY_MOVE(TestClock)

    QDateTime now() const override { return m_now; }
    void set(const QDateTime& now) { m_now = now; }

private:
    QDateTime m_now;
};
