#pragma once

#include <QDateTime>

// An absolute point in time, kept as seconds (with fraction) since 2001-01-01 00:00:00 UTC:
// the stored form of every date, so a record reads back exactly as it was written.
struct Date {
    double secondsSinceReference = 0;

    static Date fromDateTime(const QDateTime& dateTime);
    QDateTime toDateTime() const;
    Date addingSeconds(double seconds) const { return {secondsSinceReference + seconds}; }

    friend bool operator==(const Date&, const Date&) = default;
    friend auto operator<=>(const Date&, const Date&) = default;
};
