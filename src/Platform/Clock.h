#pragma once

#include "Platform/Date.h"

#include <QDate>
#include <QString>
#include <QTimeZone>
#include <optional>

// The source of "now" and the local calendar. Day keys ("yyyy-MM-dd") and day boundaries are
// taken in the clock's time zone, which a clock fixes when it is made, so that a day key
// means the same day for the life of the process.
class Clock {
public:
    virtual ~Clock() = default;

    virtual Date now() const = 0;
    virtual QTimeZone timeZone() const = 0;

    QDate localDate(Date date) const;
    QString dayKey(Date date) const;
    QString todayKey() const { return dayKey(now()); }
    // The key of the calendar day before the given one.
    QString previousDayKey(Date date) const;
    Date startOfDay(Date date) const;
    bool isSameDay(Date a, Date b) const { return localDate(a) == localDate(b); }

    static QString formatDayKey(QDate day);
    static std::optional<QDate> parseDayKey(const QString& key);
};
