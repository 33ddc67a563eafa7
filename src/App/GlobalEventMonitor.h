#pragma once

#include "Platform/Input/InputBackend.h"

#include <functional>
#include <memory>

// Observes key presses and left and right mouse presses anywhere on the desktop and hands each
// to its handler.
class GlobalEventMonitor {
public:
    using Handler = std::function<void(const InputEvent& event)>;

    explicit GlobalEventMonitor(Handler handler);

    // Registers with the session's input backend; false (and nothing observed) when none runs.
    bool start();
    bool canObserveKeys() const { return m_backend && m_backend->canObserveKeys(); }

private:
    Handler m_handler;
    std::unique_ptr<InputBackend> m_backend;
};
