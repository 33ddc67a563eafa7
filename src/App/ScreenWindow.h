#pragma once

#include "App/MemoryTrim.h"

#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <memory>

// The window of a screen (the popup, the popover, the settings): made when first wanted, and
// released, with its QML engine and scene, once it has been hidden for a while. What the screen
// shows lives in its C++ object, which stays; the next open makes the window again from it.
template<typename Window> class ScreenWindow {
public:
    using Factory = std::function<std::unique_ptr<Window>()>;

    explicit ScreenWindow(Factory make, int releaseAfterMs)
        : m_make(std::move(make))
    {
        m_release.setSingleShot(true);
        m_release.setInterval(releaseAfterMs);
        QObject::connect(&m_release, &QTimer::timeout, [this] { release(); });
    }
    // A window released just before the end, whose deferred deletion the event loop never ran.
    ~ScreenWindow() { delete m_released.data(); }
    ScreenWindow(const ScreenWindow&) = delete;
    ScreenWindow& operator=(const ScreenWindow&) = delete;

    Window& get()
    {
        if (!m_window) {
            m_window = m_make();
            QObject::connect(m_window.get(), &QWindow::visibleChanged, &m_release, [this](bool visible) {
                if (visible)
                    m_release.stop();
                else
                    m_release.start();
            });
        }
        return *m_window;
    }
    // Null before the first open and after a release.
    Window* existing() const { return m_window.get(); }
    bool isVisible() const { return m_window && m_window->isVisible(); }
    void setReleaseDelay(int ms) { m_release.setInterval(ms); }

private:
    void release()
    {
        if (!m_window || m_window->isVisible())
            return;
        m_released = m_window.release();
        m_released->deleteLater(); // it may be inside one of its own signals
        MemoryTrim::soon();
    }

    Factory m_make;
    std::unique_ptr<Window> m_window;
    QPointer<Window> m_released;
    QTimer m_release;
};
