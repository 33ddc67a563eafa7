#pragma once

#include <QCoroTask>
#include <coroutine>
#include <deque>
#include <memory>
#include <optional>
#include <utility>

// An unbounded queue of items that one reader awaits in a loop: next() yields the items in order
// and nothing once the stream is finished, which ends the reader's loop. The reader is resumed
// directly by push() and finish(), exactly once per wait, never through a queued call that could
// outlive the wait.
template<typename T> class RealtimeStream {
public:
    void push(T item)
    {
        if (m_finished)
            return;
        m_items.push_back(std::move(item));
        wake();
    }

    void finish()
    {
        m_finished = true;
        wake();
    }

    // Take the stream by shared pointer so it outlives whoever finishes it while a reader waits.
    static QCoro::Task<std::optional<T>> next(std::shared_ptr<RealtimeStream> stream)
    {
        co_await Ready{stream.get()};
        if (stream->m_finished) {
            stream->m_items.clear();
            co_return std::nullopt;
        }
        T item = std::move(stream->m_items.front());
        stream->m_items.pop_front();
        co_return item;
    }

private:
    struct Ready {
        RealtimeStream* stream;
        bool await_ready() const noexcept { return stream->m_finished || !stream->m_items.empty(); }
        void await_suspend(std::coroutine_handle<> reader) noexcept { stream->m_reader = reader; }
        void await_resume() const noexcept { }
    };

    void wake()
    {
        if (std::coroutine_handle<> reader = std::exchange(m_reader, {}))
            reader.resume();
    }

    std::deque<T> m_items;
    bool m_finished = false;
    std::coroutine_handle<> m_reader;
};
