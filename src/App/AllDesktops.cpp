/*
 * On X11 only, keeps a window on every virtual desktop using EWMH; other platforms return without
 * doing anything. It writes _NET_WM_DESKTOP on the window itself, which a window manager reads
 * when the window is mapped. It also sends _NET_WM_DESKTOP and _NET_WM_STATE sticky requests to
 * the root window, which is how an already mapped window has to ask.
 */
#include "App/AllDesktops.h"

#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace {

// Interns an atom by name and waits for the server's reply, giving XCB_ATOM_NONE when there is
// none. xcb allocates the reply with malloc, so it is released with free().
xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}

}

namespace AllDesktops {

void join(QWindow& target)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 && QGuiApplication::platformName() == QLatin1String("xcb") ? x11->connection() : nullptr;
    if (!connection)
        return; // not on X11: the compositor decides
    const xcb_window_t window = xcb_window_t(target.winId());
    const xcb_atom_t desktop = atom(connection, "_NET_WM_DESKTOP");
    const xcb_atom_t state = atom(connection, "_NET_WM_STATE");
    const xcb_atom_t sticky = atom(connection, "_NET_WM_STATE_STICKY");
    // In EWMH, 0xFFFFFFFF as a desktop number means all desktops.
    const uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, desktop, XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    // A mapped window asks the window manager through the root window (EWMH).
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const auto ask = [&](xcb_atom_t type, uint32_t data0, uint32_t data1) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = type;
        message.data.data32[0] = data0;
        message.data.data32[1] = data1;
        message.data.data32[2] = 0;
        // The fourth word carries the source indication, 1 meaning a request from a normal
        // application.
        message.data.data32[3] = 1;
        xcb_send_event(connection, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char*>(&message));
    };
    ask(desktop, allDesktops, 0);
    ask(state, 1 /* add */, sticky);
    xcb_flush(connection);
}

}
