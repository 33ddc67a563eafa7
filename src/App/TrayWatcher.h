#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

// Whether a system tray is there, and when one arrives after the application started (a panel
// started at login after us): a StatusNotifierItem host registering on the session bus, or an
// XEmbed tray taking its manager selection (_NET_SYSTEM_TRAY_S<n>, announced on the root window).
// It asks without Qt's tray classes, which decide once, at their first use, whether the D-Bus tray
// exists: that first use waits here until a tray does.
class TrayWatcher : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    explicit TrayWatcher(QObject* parent = nullptr);
    ~TrayWatcher() override;

    static bool isTrayPresent();
    // A StatusNotifierItem host, which Qt's tray icon then uses over the XEmbed tray.
    static bool isHostPresent();
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

Q_SIGNALS:
    void trayAppeared();

private Q_SLOTS:
    void hostRegistered();

private:
    quint32 m_managerAtom = 0;
    quint32 m_selectionAtom = 0;
};
