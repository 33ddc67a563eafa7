/*
 * Holds clicks as timestamps in a queue and records each one once it is holdMs old. iconClicked
 * drops the newest held click. The single timer is always re-aimed at the oldest click still held.
 */
#include "App/TrayClickFilter.h"

TrayClickFilter::TrayClickFilter(std::function<void()> record, int holdMs, QObject* parent)
    : QObject(parent)
    , m_record(std::move(record))
    , m_holdMs(holdMs)
{
    m_due.setSingleShot(true);
    connect(&m_due, &QTimer::timeout, this, &TrayClickFilter::recordDue);
}

void TrayClickFilter::click(bool hold)
{
    if (!hold) {
        m_record();
        return;
    }
    QElapsedTimer since;
    since.start();
    m_held.enqueue(since);
    if (!m_due.isActive())
        m_due.start(m_holdMs);
}

void TrayClickFilter::iconClicked()
{
    if (!m_held.isEmpty())
        m_held.removeLast();
}

void TrayClickFilter::flush()
{
    m_due.stop();
    while (!m_held.isEmpty()) {
        m_held.dequeue();
        m_record();
    }
}

void TrayClickFilter::recordDue()
{
    while (!m_held.isEmpty() && m_held.head().elapsed() >= m_holdMs) {
        m_held.dequeue();
        m_record();
    }
    if (!m_held.isEmpty())
        m_due.start(int(std::max<qint64>(0, m_holdMs - m_held.head().elapsed())));
}
