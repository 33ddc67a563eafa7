/*
 * Sets the clock from an instant and a zone, or from a zoned local time.
 */
#include "ManualClock.h"

ManualClock::ManualClock(Date now, QTimeZone timeZone)
    : m_now(now)
    , m_timeZone(std::move(timeZone))
{
}

ManualClock::ManualClock(const QDateTime& localTime)
    : ManualClock(Date::fromDateTime(localTime), localTime.timeZone())
{
}
