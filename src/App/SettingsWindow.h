#pragma once

#include "App/ScreenWindow.h"

#include <QObject>
#include <QQuickView>
#include <functional>

class SettingsPages;

// The settings window and the pages' state it shows, which outlives the window.
class SettingsWindow : public QObject {
    Q_OBJECT
public:
    // makePages: the pages' state with the given parent, made at the first open.
    SettingsWindow(std::function<SettingsPages*(QObject*)> makePages, QString resourceDir, int releaseMs, QObject* parent = nullptr);

    // Shows it in front (made again if it was released).
    void open();
    QQuickView* window() const { return m_window.existing(); }
    void setReleaseDelay(int ms) { m_window.setReleaseDelay(ms); }

private:
    std::unique_ptr<QQuickView> makeWindow();

    std::function<SettingsPages*(QObject*)> m_makePages;
    QString m_resourceDir; // where the icon is
    SettingsPages* m_pages = nullptr;
    ScreenWindow<QQuickView> m_window;
};
