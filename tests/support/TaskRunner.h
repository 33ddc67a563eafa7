#pragma once

#include "EventWait.h"
#include "Platform/Error.h"

#include <QCoroTask>
#include <memory>
#include <optional>
#include <variant>

// Runs a coroutine to its end on the event loop and gives back its value or its error text.
// The task is awaited inside a wrapper that catches, because an exception escaping a task that
// nobody awaits would be lost; a watchdog turns a hang into a failed expectation.
template<typename T> struct Outcome {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    std::optional<Value> value;
    QString error;
    bool finished = false;

    bool ok() const { return finished && value.has_value(); }
};

namespace TaskRunnerDetail {

template<typename T> QCoro::Task<void> capture(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            outcome->value = std::monostate();
        } else {
            outcome->value = co_await std::move(task);
        }
    } catch (const Error& error) {
        outcome->error = error.description();
    } catch (const std::exception& error) {
        outcome->error = QString::fromUtf8(error.what());
    }
    outcome->finished = true;
}

}

template<typename T> Outcome<T> run(QCoro::Task<T> task, int timeoutMs = 15000)
{
    auto outcome = std::make_shared<Outcome<T>>();
    auto wrapper = TaskRunnerDetail::capture<T>(std::move(task), outcome);
    if (!waitUntil([&] { return outcome->finished; }, timeoutMs))
        outcome->error = QStringLiteral("the task did not finish in time");
    return *outcome;
}
