#include "App/ApplicationEnvironment.h"

#include <QQuickWindow>
#include <QtGlobal>

namespace ApplicationEnvironment {

void prepare()
{
    // On Wayland the character window must float and be placed, which only X11 windows may do.
    if (qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // Without a vsync signal Qt holds every repaint back 5 ms to gather more events first; a tap
    // is one small repaint that should reach the screen at once.
    if (qEnvironmentVariableIsEmpty("QT_QPA_UPDATE_IDLE_TIME"))
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    // A few small pictures: the software renderer draws them for a fraction of the memory and CPU
    // of a GL context, and repaints only what changed.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

}
