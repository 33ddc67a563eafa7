#pragma once

#include <QObject>
#include <functional>

class TimerSource;

// One "later" on a TimerSource that is started again or stopped as a single-shot QTimer is: only
// the last start runs its action, and only if it was not stopped since.
class LaterAction {
public:
    // context owns this object: the action never runs once it is gone.
    LaterAction(TimerSource& timers, QObject* context, std::function<void()> action);

    void start(int ms);
    void stop();
    bool isPending() const { return m_pending; }

private:
    TimerSource& m_timers;
    QObject* m_context;
    std::function<void()> m_action;
    quint64 m_generation = 0;
    bool m_pending = false;
};
