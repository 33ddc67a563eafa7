#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <functional>

// Runs the event loop until the condition holds or the time is up; returns the condition.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// Runs what is already queued on the event loop, and what that queues in turn, without waiting for
// timers or sockets: the end of a press handled "after its own turn".
inline void runQueuedEvents()
{
    for (int turn = 0; turn < 8; ++turn) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Where a test shows that something does not happen: the short while it is given to happen, with
// the event loop running.
inline void giveTimeForWhatMustNotHappen(int ms)
{
    Q_ASSERT(ms <= 500);
    waitUntil([] { return false; }, ms);
}

// Runs the event loop for a span that is itself the point: the pace of what a test sends, or the
// span over which something is counted.
inline void runEventsFor(int ms)
{
    waitUntil([] { return false; }, ms);
}
