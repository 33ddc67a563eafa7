#include "Platform/Date.h"

#include <QTimeZone>
#include <cmath>

namespace {
// 2001-01-01T00:00:00Z in milliseconds since the Unix epoch.
constexpr qint64 referenceEpochMs = 978307200000LL;
}

Date Date::fromDateTime(const QDateTime& dateTime)
{
    return {double(dateTime.toMSecsSinceEpoch() - referenceEpochMs) / 1000.0};
}

QDateTime Date::toDateTime() const
{
    const auto ms = qint64(std::llround(secondsSinceReference * 1000.0)) + referenceEpochMs;
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
}
