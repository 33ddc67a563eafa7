/*
 * Throttles identical log lines per text. Each text keeps the time it was last printed and a count
 * of copies left out since, and the map of texts is bounded by forgetOld().
 */
#include "Platform/RepeatedLines.h"

#include "Platform/Log.h"

#include <QElapsedTimer>

RepeatedLines::RepeatedLines(std::function<qint64()> nowMs)
    : m_nowMs(std::move(nowMs))
{
    if (!m_nowMs) {
        // The default clock starts on its first reading. The shared pointer lets copies of the
        // function share one timer.
        m_nowMs = [clock = std::make_shared<QElapsedTimer>()] {
            if (!clock->isValid())
                clock->start();
            return clock->elapsed();
        };
    }
}

void RepeatedLines::line(const QString& text)
{
    const qint64 now = m_nowMs();
    const auto seen = m_seen.find(text);
    // For example, a text printed at 0 ms and repeated at 400 and 900 ms is counted twice. At 1000
    // ms it prints again with "(2 more like it left out before)", and the count resets.
    if (seen != m_seen.end() && now - seen->printedAt < windowMs) {
        ++seen->leftOut;
        return;
    }
    const int leftOut = seen != m_seen.end() ? seen->leftOut : 0;
    Log::line(leftOut > 0 ? text + QStringLiteral(" (%1 more like it left out before)").arg(leftOut) : text);
    // The cap is checked before inserting a new entry. An existing entry is overwritten rather
    // than added.
    if (m_seen.size() >= maxKinds)
        forgetOld(now);
    m_seen.insert(text, Seen{now, 0});
}

void RepeatedLines::forgetOld(qint64 now)
{
    m_seen.removeIf([now](const auto& entry) { return now - entry.value().printedAt >= windowMs; });
    if (m_seen.size() >= maxKinds)
        m_seen.clear(); // a flood of lines all different: start counting again
}
