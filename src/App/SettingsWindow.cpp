/*
 * Keeps the settings pages' state for the life of this object, while ScreenWindow makes the window
 * showing it on demand and may release it. open creates the pages once, with this object as their
 * parent, before getting the window. That order matters because makeWindow hands the pages to the
 * view as its initial pages property.
 */
#include "App/SettingsWindow.h"

#include "App/ScreenStacking.h"
#include "App/ViewSource.h"
#include "UI/Settings/SettingsPages.h"

#include <QQmlEngine>
#include <QScreen>

SettingsWindow::SettingsWindow(
    std::function<SettingsPages*(QObject*)> makePages, std::function<QIcon()> icon, int releaseMs, QObject* parent)
    : QObject(parent)
    , m_makePages(std::move(makePages))
    , m_icon(std::move(icon))
    , m_window([this] { return makeWindow(); }, releaseMs)
{
}

void SettingsWindow::open()
{
    if (!m_pages)
        m_pages = m_makePages(this);
    QQuickView& window = m_window.get();
    window.show();
    window.raise();
    window.requestActivate();
}

std::unique_ptr<QQuickView> SettingsWindow::makeWindow()
{
    auto settings = std::make_unique<QQuickView>();
    QQuickView& window = *settings;
    window.setTitle(QStringLiteral("Wumpets Settings"));
    window.setIcon(m_icon());
    window.setResizeMode(QQuickView::SizeRootObjectToView);
    window.engine()->addImportPath(QStringLiteral("qrc:/"));
    window.setInitialProperties({{QStringLiteral("pages"), QVariant::fromValue(m_pages)}});
    ViewSource::load(window, QStringLiteral("Settings/SettingsView.qml"), QStringLiteral("the settings window"));
    // The pages have a fixed size.
    const QSize size(480, 420);
    window.setMinimumSize(size);
    window.setMaximumSize(size);
    // The window is centred on its screen's available area. Without a screen, the area is just the
    // window's own size at the origin, so the window lands near the origin.
    const QRect screen = window.screen() ? window.screen()->availableGeometry() : QRect(QPoint(0, 0), size);
    window.setGeometry(QRect(screen.center() - QPoint(size.width() / 2, size.height() / 2), size));
    ScreenStacking::aboveWhileActive(window);
    return settings;
}
