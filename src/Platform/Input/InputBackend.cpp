#include "Platform/Input/InputBackend.h"

#include "Platform/Input/EvdevBackend.h"
#include "Platform/Input/XInput2Backend.h"

#include "Platform/Log.h"

#include <QGuiApplication>

InputBackend::Source InputBackend::sourceForSession(
    const QString& platformName, const QString& sessionType, bool hasX11Display, bool hasWaylandDisplay)
{
    const bool wayland = sessionType == QLatin1String("wayland") || hasWaylandDisplay;
    return !wayland && platformName == QLatin1String("xcb") && hasX11Display ? Source::xinput2 : Source::evdev;
}

std::unique_ptr<InputBackend> InputBackend::createForSession()
{
    const Source source = sourceForSession(QGuiApplication::platformName(), qEnvironmentVariable("XDG_SESSION_TYPE"),
        !qEnvironmentVariableIsEmpty("DISPLAY"), !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
    if (source == Source::xinput2) {
        Log::line(QStringLiteral("[INPUT] An X11 session: presses are read through XInput2"));
        return std::make_unique<XInput2Backend>();
    }
    Log::line(QStringLiteral("[INPUT] Not an X11 session: presses are read from the devices under /dev/input"));
    return std::make_unique<EvdevBackend>();
}
