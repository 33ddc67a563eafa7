#include "Platform/LaterAction.h"

#include "Platform/TimerSource.h"

LaterAction::LaterAction(TimerSource& timers, QObject* context, std::function<void()> action)
    : m_timers(timers)
    , m_context(context)
    , m_action(std::move(action))
{
}

void LaterAction::start(int ms)
{
    const quint64 generation = ++m_generation;
    m_pending = true;
    m_timers.schedule(ms, m_context, [this, generation] {
        if (generation != m_generation)
            return;
        m_pending = false;
        m_action();
    });
}

void LaterAction::stop()
{
    ++m_generation;
    m_pending = false;
}
