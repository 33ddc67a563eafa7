#pragma once

#include "Platform/Clock.h"

// A clock that only moves when told to: for tests of streaks, day changes and caches.
class ManualClock : public Clock {
public:
    ManualClock(Date now, QTimeZone timeZone);
    // A clock set to the given local wall-clock time in the given zone.
    ManualClock(const QDateTime& localTime);

    Date now() const override { return m_now; }
    QTimeZone timeZone() const override { return m_timeZone; }

    void set(Date now) { m_now = now; }
    void set(const QDateTime& time) { m_now = Date::fromDateTime(time); }
    void advance(double seconds) { m_now = m_now.addingSeconds(seconds); }

private:
    Date m_now;
    QTimeZone m_timeZone;
};
