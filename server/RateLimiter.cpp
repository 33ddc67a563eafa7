#include "RateLimiter.h"

bool RateLimiter::isBlocked(const QString& client, qint64 nowMs)
{
    auto it = m_failures.find(client);
    if (it == m_failures.end())
        return false;
    forgetOld(*it, nowMs);
    if (it->empty()) {
        m_failures.erase(it);
        return false;
    }
    return int(it->size()) >= m_limit;
}

void RateLimiter::recordFailure(const QString& client, qint64 nowMs)
{
    sweep(nowMs);
    std::deque<qint64>& failures = m_failures[client];
    forgetOld(failures, nowMs);
    failures.push_back(nowMs);
}

void RateLimiter::forgetOld(std::deque<qint64>& failures, qint64 nowMs) const
{
    while (!failures.empty() && nowMs - failures.front() >= m_windowMs)
        failures.pop_front();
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
        forgetOld(*it, nowMs);
        it = it->empty() ? m_failures.erase(it) : std::next(it);
    }
}
