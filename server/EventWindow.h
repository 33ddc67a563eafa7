#pragma once

#include <QList>

// One client's events within a sliding window: at most `limit` of them, each forgotten once the
// window has passed it. A window with nothing in it holds no memory, so thousands of quiet
// clients cost next to nothing.
class EventWindow {
public:
    EventWindow(int limit, qint64 windowMs)
        : m_limit(limit)
        , m_windowMs(windowMs)
    {
    }

    // Forgets the events the window has left behind at nowMs.
    void forgetOld(qint64 nowMs);
    bool isEmpty() const { return m_times.isEmpty(); }
    bool isFull() const { return m_times.size() >= m_limit; }
    void record(qint64 nowMs) { m_times.append(nowMs); }
    // Records one event unless the window is full: true when it may go ahead.
    bool allow(qint64 nowMs);

private:
    int m_limit;
    qint64 m_windowMs;
    QList<qint64> m_times; // oldest first
};
