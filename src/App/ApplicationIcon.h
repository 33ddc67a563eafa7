#pragma once

#include <QIcon>
#include <QString>

// Our icon for the tray and the windows: from the theme folders next to the program (the build
// tree or the installation), else the desktop's theme, else the paw print of the symbol font.
namespace ApplicationIcon {
QIcon load(const QString& resourceDir);
}
