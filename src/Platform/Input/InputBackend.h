#pragma once

#include "Platform/Input/InputEvent.h"

#include <QObject>
#include <memory>

// A source of desktop-wide key and mouse presses.
class InputBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts observing; false when this backend cannot run here.
    virtual bool start() = 0;
    // True when key presses (not only mouse presses) reach this backend.
    virtual bool canObserveKeys() const = 0;

    enum class Source { xinput2, evdev };
    // XInput2 in an X11 session; evdev in a Wayland one (whose own programs' presses reach no X11
    // client, XWayland's included) and without a display.
    static Source sourceForSession(const QString& platformName, const QString& sessionType, bool hasX11Display, bool hasWaylandDisplay);
    static std::unique_ptr<InputBackend> createForSession();

Q_SIGNALS:
    void pressed(const InputEvent& event);
};
