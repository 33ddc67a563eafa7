#pragma once

#include <QString>

class QQuickView;

// Loads one of our QML views into a window; what could not be loaded is printed, one line per
// error, naming the view ("the settings window").
namespace ViewSource {
void load(QQuickView& view, const QString& qmlFile, const QString& what);
}
