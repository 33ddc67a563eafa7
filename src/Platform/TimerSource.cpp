/*
 * Each scheduled action is one QTimer single-shot bound to its context, so Qt drops the action
 * when the context is destroyed first.
 */
#include "Platform/TimerSource.h"

#include <QTimer>

namespace {

class SystemTimerSource : public TimerSource {
public:
    void schedule(int ms, QObject* context, std::function<void()> action) override { QTimer::singleShot(ms, context, std::move(action)); }
};

}

TimerSource& TimerSource::system()
{
    static SystemTimerSource source;
    return source;
}
