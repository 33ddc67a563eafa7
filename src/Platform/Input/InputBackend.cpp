#include "Platform/Input/InputBackend.h"

#include "Platform/Input/EvdevBackend.h"
#include "Platform/Input/XInput2Backend.h"

#include <QGuiApplication>

std::unique_ptr<InputBackend> InputBackend::createForSession()
{
    if (QGuiApplication::platformName() == QLatin1String("xcb") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        return std::make_unique<XInput2Backend>();
    return std::make_unique<EvdevBackend>();
}
