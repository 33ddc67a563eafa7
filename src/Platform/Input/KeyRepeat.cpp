#include "Platform/Input/KeyRepeat.h"

KeyRepeat::KeyRepeat(std::function<void()> onRepeat, QObject* parent)
    : QObject(parent)
    , m_onRepeat(std::move(onRepeat))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &KeyRepeat::repeat);
}

void KeyRepeat::setSettings(const Settings& settings)
{
    m_settings = settings;
    if (m_key && (!m_settings.enabled || !m_settings.repeatingKeys.test(*m_key))) {
        m_key.reset();
        m_timer.stop();
    }
}

void KeyRepeat::press(unsigned key)
{
    if (!m_settings.enabled || key >= m_settings.repeatingKeys.size() || !m_settings.repeatingKeys.test(key))
        return;
    m_key = key;
    m_timer.start(m_settings.delayMs);
}

void KeyRepeat::release(unsigned key)
{
    if (m_key != key)
        return;
    m_key.reset();
    m_timer.stop();
}

void KeyRepeat::repeat()
{
    if (!m_key)
        return;
    m_timer.start(std::max(1, m_settings.intervalMs));
    m_onRepeat();
}
