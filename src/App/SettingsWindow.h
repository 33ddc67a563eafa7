#pragma once

#include "App/ScreenWindow.h"

#include <QIcon>
#include <QObject>
#include <QQuickView>
#include <functional>

class SettingsPages;

// The settings window and the pages' state it shows, which outlives the window.
class SettingsWindow : public QObject {
    Q_OBJECT
public:
    // makePages: the pages' state with the given parent, made at the first open; icon: the
    // application's, which every window made shows.
    SettingsWindow(
        std::function<SettingsPages*(QObject*)> makePages, std::function<QIcon()> icon, int releaseMs, QObject* parent = nullptr);

    // Shows it in front (made again if it was released).
    void open();
    QQuickView* window() const { return m_window.existing(); }
    void setReleaseDelay(int ms) { m_window.setReleaseDelay(ms); }

private:
    std::unique_ptr<QQuickView> makeWindow();

    std::function<SettingsPages*(QObject*)> m_makePages;
    std::function<QIcon()> m_icon;
    SettingsPages* m_pages = nullptr;
    ScreenWindow<QQuickView> m_window;
};
