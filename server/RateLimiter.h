#pragma once

#include "EventWindow.h"

#include <QHash>
#include <QString>

// Counts events (failures, joins, messages) per client within a sliding window; a client at the
// limit is refused until its oldest event leaves the window. Memory per client is the limit, and
// clients with nothing left in the window are forgotten once a window, so addresses seen once do
// not stay for good.
class RateLimiter {
public:
    RateLimiter(int limit, qint64 windowMs)
        : m_limit(limit)
        , m_windowMs(windowMs)
    {
    }

    bool isBlocked(const QString& client, qint64 nowMs);
    void recordFailure(const QString& client, qint64 nowMs);
    // Records one event unless the client is at the limit: true when it may go ahead.
    bool allow(const QString& client, qint64 nowMs);
    qsizetype clientsKept() const { return m_failures.size(); }

private:
    void sweep(qint64 nowMs);

    int m_limit;
    qint64 m_windowMs;
    QHash<QString, EventWindow> m_failures;
    qint64 m_nextSweepMs = 0;
};
