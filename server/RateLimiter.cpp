/*
 * Keeps one EventWindow per client key in a hash. isBlocked and allow test a client's window and
 * recordFailure adds to it. At most once per window, a sweep removes the clients whose windows
 * have emptied.
 */
#include "RateLimiter.h"

bool RateLimiter::isBlocked(const QString& client, qint64 nowMs)
{
    auto it = m_failures.find(client);
    if (it == m_failures.end())
        return false;
    it->forgetOld(nowMs);
    if (it->isEmpty()) {
        m_failures.erase(it);
        return false;
    }
    return it->isFull();
}

void RateLimiter::recordFailure(const QString& client, qint64 nowMs)
{
    // The sweep runs only from here, so idle entries are cleared as new events come in.
    sweep(nowMs);
    auto it = m_failures.find(client);
    if (it == m_failures.end())
        it = m_failures.insert(client, EventWindow(m_limit, m_windowMs));
    it->forgetOld(nowMs);
    it->record(nowMs);
}

bool RateLimiter::allow(const QString& client, qint64 nowMs)
{
    if (isBlocked(client, nowMs))
        return false;
    recordFailure(client, nowMs);
    return true;
}

void RateLimiter::sweep(qint64 nowMs)
{
    if (nowMs < m_nextSweepMs)
        return;
    m_nextSweepMs = nowMs + m_windowMs;
    for (auto it = m_failures.begin(); it != m_failures.end();) {
        it->forgetOld(nowMs);
        it = it->isEmpty() ? m_failures.erase(it) : std::next(it);
    }
}
