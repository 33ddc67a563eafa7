#include "App/ScreenChanges.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

ScreenChanges::ScreenChanges(QObject* parent)
    : QObject(parent)
{
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        schedule();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &ScreenChanges::schedule);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &ScreenChanges::schedule);
}

void ScreenChanges::watch(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, &ScreenChanges::schedule);
    connect(screen, &QScreen::availableGeometryChanged, this, &ScreenChanges::schedule);
}

void ScreenChanges::schedule()
{
    // A layout change comes as several signals, some while the screen list is still being
    // updated: the windows are placed once, against the list as it then stands.
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<ScreenChanges>(this)] {
            if (!self)
                return;
            self->m_pending = false;
            Q_EMIT self->changed();
        },
        Qt::QueuedConnection);
}
