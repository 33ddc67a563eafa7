#pragma once

#include "Platform/TimerSource.h"

#include <QList>
#include <QPointer>

// A timer source for tests: nothing runs until advance() moves its time on, and then everything
// due runs in order of its due time (and of scheduling, for equal times).
class ManualTimerSource : public TimerSource {
public:
    void schedule(int ms, QObject* context, std::function<void()> action) override;
    void advance(int ms);
    qint64 now() const { return m_now; }

private:
    struct Entry {
        qint64 due;
        qint64 order;
        QPointer<QObject> context;
        std::function<void()> action;
    };
    QList<Entry> m_entries;
    qint64 m_now = 0;
    qint64 m_order = 0;
};
