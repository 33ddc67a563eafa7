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

    // XInput2 on an X11 display, evdev otherwise.
    static std::unique_ptr<InputBackend> createForSession();

Q_SIGNALS:
    void pressed(const InputEvent& event);
};
