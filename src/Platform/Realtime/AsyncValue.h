#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <QTimer>
#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

// A value that arrives once, awaited with a time limit. Whichever comes first, the value or the
// timeout, wakes the waiter and the other does nothing, so a late answer can never touch a wait
// that is already over. Made with std::make_shared. The waiter resumes from the event loop, never inside the call that set
// the value (a socket's read handler, say), and not at all if its coroutine was destroyed first.
template<typename T> class AsyncValue : public std::enable_shared_from_this<AsyncValue<T>> {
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
        std::coroutine_handle<> handle;
        bool await_ready() const noexcept { return value->m_value || value->m_timedOut; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { value->m_waiter = handle = waiter; }
        void await_resume() const noexcept { }
        // Destroyed with its coroutine, resumed or not: a resumption still queued is called off.
        ~Ready()
        {
            if (handle && value->m_waiter == handle)
                value->m_waiter = {};
        }
    };

    void wake()
    {
        if (!m_waiter)
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak = this->weak_from_this(), waiter = m_waiter] {
                const std::shared_ptr<AsyncValue> self = weak.lock();
                if (self && self->m_waiter == waiter) {
                    self->m_waiter = {};
                    waiter.resume();
                }
            },
            Qt::QueuedConnection);
    }

    std::optional<T> m_value;
    bool m_timedOut = false;
    std::coroutine_handle<> m_waiter; // suspended, or queued to resume
};
