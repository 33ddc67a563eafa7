/*
 * Detects a system tray in two ways: a StatusNotifierItem host registered with the watcher service
 * on the session bus, or an X11 window owning the _NET_SYSTEM_TRAY_S0 selection. The static checks
 * ask both sources on demand. The constructor subscribes to both so that trayAppeared fires when
 * either arrives later: through the D-Bus service watcher and the host-registered signal, and
 * through a native event filter that sees client messages sent to the root window. Without an X11
 * connection only the D-Bus path is watched.
 */
#include "App/TrayWatcher.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <xcb/xcb.h>

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");

// Null when there is no application object yet or Qt is not running on X11, so every X11 path
// below is then skipped.
xcb_connection_t* x11Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The first screen, whose tray owns _NET_SYSTEM_TRAY_S0.
xcb_screen_t* firstScreen(xcb_connection_t* connection)
{
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // rem counts the screens left; zero means there is no root window to watch.
    return screens.rem > 0 ? screens.data : nullptr;
}

quint32 atom(xcb_connection_t* connection, const QByteArray& name)
{
    xcb_intern_atom_reply_t* reply
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, quint16(name.size()), name.constData()), nullptr);
    // A failed intern request yields 0, which the callers and the event filter treat as unset.
    const quint32 value = reply ? reply->atom : 0;
    free(reply);
    return value;
}

bool hostRegisteredNow()
{
    QDBusInterface watcher(watcherService, watcherPath, watcherService, QDBusConnection::sessionBus());
    // isValid is false when the watcher service is not on the bus, so the property is then not
    // read.
    return watcher.isValid() && watcher.property("IsStatusNotifierHostRegistered").toBool();
}

bool xembedTrayNow()
{
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return false;
    const quint32 selection = atom(connection, "_NET_SYSTEM_TRAY_S0");
    xcb_get_selection_owner_reply_t* reply
        = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    // An owner of XCB_NONE means no tray holds the selection; a failed reply also counts as no
    // tray.
    const bool owned = reply && reply->owner != XCB_NONE;
    free(reply);
    return owned;
}

}

TrayWatcher::TrayWatcher(QObject* parent)
    : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // This fires when the watcher service itself appears; hostRegistered then checks
    // IsStatusNotifierHostRegistered, since a watcher without a host is no tray.
    auto* services = new QDBusServiceWatcher(watcherService, bus, QDBusServiceWatcher::WatchForRegistration, this);
    connect(services, &QDBusServiceWatcher::serviceRegistered, this, &TrayWatcher::hostRegistered);
    // Covers a host registering with a watcher that is already running.
    bus.connect(watcherService, watcherPath, watcherService, QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(hostRegistered()));

    // An XEmbed tray announces itself with a MANAGER message to the root window, which only
    // clients listening for its structure changes receive.
    if (xcb_connection_t* connection = x11Connection()) {
        if (xcb_screen_t* screen = firstScreen(connection)) {
            m_managerAtom = atom(connection, "MANAGER");
            m_selectionAtom = atom(connection, "_NET_SYSTEM_TRAY_S0");
            xcb_get_window_attributes_reply_t* attributes
                = xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, screen->root), nullptr);
            // Adds structure-notify to this client's existing mask on the root window instead of
            // replacing it, which would drop events already asked for.
            const quint32 mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            free(attributes);
            xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
            // Sends the mask change to the server now rather than at some later request.
            xcb_flush(connection);
            // The filter is installed only once the atoms are set; the filter itself also returns
            // at once while m_managerAtom is 0.
            QCoreApplication::instance()->installNativeEventFilter(this);
        }
    }
}

TrayWatcher::~TrayWatcher()
{
    // At shutdown the application object may already be gone.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool TrayWatcher::isTrayPresent()
{
    return xembedTrayNow() || hostRegisteredNow();
}

bool TrayWatcher::isHostPresent()
{
    return hostRegisteredNow();
}

bool TrayWatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || m_managerAtom == 0)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit of response_type marks events delivered by SendEvent, which is how a MANAGER
    // message arrives, so it is masked off before comparing.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
    // In a MANAGER message data32[0] is the timestamp and data32[1] the selection atom taken.
    if (client->type == m_managerAtom && client->format == 32 && client->data.data32[1] == m_selectionAtom)
        Q_EMIT trayAppeared();
    // Always false, so Qt still handles the event itself.
    return false;
}

void TrayWatcher::hostRegistered()
{
    // Both D-Bus triggers land here, and the service appearing does not prove a host, hence the
    // check.
    if (hostRegisteredNow())
        Q_EMIT trayAppeared();
}
