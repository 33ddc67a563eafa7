#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QQueue>
#include <QTimer>
#include <functional>

// A StatusNotifierItem host (KDE Plasma, LXQt, GNOME's AppIndicator) draws our icon in its own
// panel and tells us of a click on it over D-Bus only after the press reached us as a press
// anywhere. While such a tray shows the icon, clicks are held for a moment before they are
// recorded, and the one the host then reports as on the icon is dropped.
class TrayClickFilter : public QObject {
    Q_OBJECT
public:
    // record: counts one click; holdMs: a press, its release and the host's call all fit in it.
    explicit TrayClickFilter(std::function<void()> record, int holdMs = 800, QObject* parent = nullptr);

    // A click anywhere: held, or recorded now when nothing is to be held.
    void click(bool hold);
    // The host reports a click on the icon: the latest held click was that one.
    void iconClicked();
    // Records every held click now (at quit: nothing counted is lost).
    void flush();
    int held() const { return int(m_held.size()); }

private:
    void recordDue();

    std::function<void()> m_record;
    int m_holdMs;
    QQueue<QElapsedTimer> m_held; // oldest first
    QTimer m_due;
};
