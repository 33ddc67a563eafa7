/*
 * The real clock: times are seconds, with microsecond precision, counted from a fixed reference
 * point, and the time zone is read once when the clock is made.
 */
#include "Platform/SystemClock.h"

#include <chrono>

SystemClock::SystemClock()
    : m_timeZone(QTimeZone::systemTimeZone())
{
}

SystemClock& SystemClock::shared()
{
    static SystemClock clock;
    return clock;
}

Date SystemClock::now() const
{
    using namespace std::chrono;
    const auto us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    constexpr qint64 referenceEpochUs = 978307200000000LL;
    // The reference is subtracted in whole microseconds before converting to seconds, so no
    // precision is lost first.
    return {double(us - referenceEpochUs) / 1e6};
}
