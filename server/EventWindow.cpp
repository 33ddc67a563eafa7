/*
 * Drops expired timestamps from the front of the list, then lets an event through only while fewer
 * than the limit remain; an event exactly one window old counts as expired.
 */
#include "EventWindow.h"

void EventWindow::forgetOld(qint64 nowMs)
{
    qsizetype passed = 0;
    while (passed < m_times.size() && nowMs - m_times.at(passed) >= m_windowMs)
        ++passed;
    if (passed == m_times.size())
        m_times = QList<qint64>(); // gives the block back
    else
        m_times.remove(0, passed);
}

bool EventWindow::allow(qint64 nowMs)
{
    forgetOld(nowMs);
    if (isFull())
        return false;
    record(nowMs);
    return true;
}
