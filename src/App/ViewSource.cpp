/*
 * Loads a QML file from the application's qrc:/Wumpets/UI/ resources into the view and logs every
 * QML error when loading fails.
 */
#include "App/ViewSource.h"

#include "Platform/Log.h"

#include <QQuickView>

namespace ViewSource {

void load(QQuickView& view, const QString& qmlFile, const QString& what)
{
    view.setSource(QUrl(QStringLiteral("qrc:/Wumpets/UI/") + qmlFile));
    if (view.status() != QQuickView::Error)
        return;
    for (const QQmlError& error : view.errors())
        Log::line(QStringLiteral("Could not load %1: %2").arg(what, error.toString()));
}

}
