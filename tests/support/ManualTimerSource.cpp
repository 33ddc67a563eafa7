/*
 * Keeps scheduled actions with their due time and a sequence number, and runs them only when
 * advance moves the manual time past them.
 */
#include "ManualTimerSource.h"

#include <algorithm>

void ManualTimerSource::schedule(int ms, QObject* context, std::function<void()> action)
{
    m_entries.append({m_now + ms, m_order++, context, std::move(action)});
}

void ManualTimerSource::advance(int ms)
{
    const qint64 end = m_now + ms;
    for (;;) {
        // Each round picks the earliest entry, so an action scheduled by a running action also
        // runs in this call if its due time falls within the span.
        const auto next = std::min_element(m_entries.begin(), m_entries.end(),
            [](const Entry& a, const Entry& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
        if (next == m_entries.end() || next->due > end)
            break;
        const Entry entry = *next;
        m_entries.erase(next);
        m_now = entry.due;
        // A destroyed context nulls the QPointer, so the entry is dropped without running.
        if (entry.context)
            entry.action();
    }
    m_now = end;
}
