/*
 * A reference-counted shared timer. join starts it for the first breather, and leave stops it for
 * the last one and resets breath to 1.0. Each tick moves the phase along a cosine.
 */
#include "UI/Character/BreathClock.h"

#include <QQmlEngine>
#include <cmath>
#include <numbers>

namespace {
constexpr int sampleMs = 125;
constexpr int periodMs = 2000;
}

BreathClock::BreathClock()
{
    m_timer.setInterval(sampleMs);
    connect(&m_timer, &QTimer::timeout, this, &BreathClock::tick);
}

BreathClock& BreathClock::shared()
{
    static BreathClock clock;
    return clock;
}

BreathClock* BreathClock::create(QQmlEngine*, QJSEngine*)
{
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}

void BreathClock::join()
{
    if (m_breathing++ == 0)
        m_timer.start();
}

void BreathClock::leave()
{
    if (m_breathing == 0 || --m_breathing > 0)
        return;
    m_timer.stop();
    m_phase = 0;
    m_breath = 1.0;
    Q_EMIT breathChanged();
}

void BreathClock::tick()
{
    // Each tick adds 125 / 2000 = 0.0625 of a cycle, so 16 ticks make one breath. breath peaks at
    // 1.02 when the phase reaches 0.5.
    m_phase = std::fmod(m_phase + double(sampleMs) / periodMs, 1.0);
    m_breath = 1.0 + 0.01 * (1 - std::cos(2 * std::numbers::pi * m_phase));
    Q_EMIT breathChanged();
}
