#pragma once

#include <QObject>
#include <functional>

// Where the screens' timelines get their "later": real timers in the application, a manual one in
// tests, so that a test steps through a second of animation without sleeping.
class TimerSource {
public:
    virtual ~TimerSource() = default;
    // Runs action after ms milliseconds on the main thread, unless context is gone by then.
    virtual void schedule(int ms, QObject* context, std::function<void()> action) = 0;
    // The real one, on QTimer.
    static TimerSource& system();
};
