#include "Platform/Clock.h"

namespace {
const QString dayKeyFormat = QStringLiteral("yyyy-MM-dd");
}

QDate Clock::localDate(Date date) const
{
    return date.toDateTime().toTimeZone(timeZone()).date();
}

QString Clock::dayKey(Date date) const
{
    return formatDayKey(localDate(date));
}

QString Clock::previousDayKey(Date date) const
{
    return formatDayKey(localDate(date).addDays(-1));
}

Date Clock::startOfDay(Date date) const
{
    return Date::fromDateTime(localDate(date).startOfDay(timeZone()));
}

QString Clock::formatDayKey(QDate day)
{
    return day.toString(dayKeyFormat);
}

std::optional<QDate> Clock::parseDayKey(const QString& key)
{
    const QDate day = QDate::fromString(key, dayKeyFormat);
    if (!day.isValid())
        return std::nullopt;
    return day;
}
