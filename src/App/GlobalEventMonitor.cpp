#include "App/GlobalEventMonitor.h"

GlobalEventMonitor::GlobalEventMonitor(Handler handler)
    : m_handler(std::move(handler))
{
}

bool GlobalEventMonitor::start()
{
    std::unique_ptr<InputBackend> backend = InputBackend::createForSession();
    if (!backend->start())
        return false;
    QObject::connect(backend.get(), &InputBackend::pressed, backend.get(), [this](const InputEvent& event) { m_handler(event); });
    m_backend = std::move(backend);
    return true;
}
