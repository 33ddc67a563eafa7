#pragma once

#include <QCoroTask>
#include <QTimer>
#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

// A value that arrives once, awaited with a time limit. Whichever comes first, the value or the
// timeout, resumes the waiter directly and the other does nothing, so a late answer can never
// touch a wait that is already over.
template<typename T> class AsyncValue {
public:
    void set(T value)
    {
        if (m_value || m_timedOut)
            return;
        m_value = std::move(value);
        wake();
    }

    // The value, or nothing when timeoutMs passed first.
    static QCoro::Task<std::optional<T>> wait(std::shared_ptr<AsyncValue> self, int timeoutMs)
    {
        if (!self->m_value && !self->m_timedOut) {
            QTimer timer;
            timer.setSingleShot(true);
            QObject::connect(&timer, &QTimer::timeout, [raw = self.get()] {
                raw->m_timedOut = true;
                raw->wake();
            });
            timer.start(timeoutMs);
            co_await Ready{self.get()};
        }
        co_return std::optional<T>(self->m_value); // a copy: the value stays for any later waiter
    }

private:
    struct Ready {
        AsyncValue* value;
        bool await_ready() const noexcept { return value->m_value || value->m_timedOut; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { value->m_waiter = waiter; }
        void await_resume() const noexcept { }
    };

    void wake()
    {
        if (std::coroutine_handle<> waiter = std::exchange(m_waiter, {}))
            waiter.resume();
    }

    std::optional<T> m_value;
    bool m_timedOut = false;
    std::coroutine_handle<> m_waiter;
};
