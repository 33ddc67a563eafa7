#pragma once

#include "Platform/Clock.h"

// The real clock. The time zone is the system's at the moment the clock is made.
class SystemClock : public Clock {
public:
    SystemClock();

    static SystemClock& shared();

    Date now() const override;
    QTimeZone timeZone() const override { return m_timeZone; }

private:
    QTimeZone m_timeZone;
};
