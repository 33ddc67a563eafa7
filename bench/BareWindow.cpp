// The floor the character window is measured against: a bare Qt Quick window of the same size,
// drawn the same way (the software renderer, transparent, frameless, above the others, its root
// sized to the window), showing the same 160 px picture with the same 8 Hz breath, and nothing else.
// Usage: wumpets_bare_window PICTURE
#include "App/FirstFrameReport.h"

#include <QGuiApplication>
#include <QQuickView>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PICTURE\n", argv[0]);
        return 2;
    }
    QQuickView view;
    view.setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::WindowDoesNotAcceptFocus);
    view.setColor(Qt::transparent);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setInitialProperties({{QStringLiteral("picture"), QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1]))}});
    view.setSource(QUrl(QStringLiteral("qrc:/BareWindow.qml")));
    view.resize(200, 200);
    FirstFrameReport::watch(view);
    view.show();
    return app.exec();
}
