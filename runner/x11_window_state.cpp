/*
 * Adds the two skip atoms to a window's _NET_WM_STATE property through plain xcb requests. It
 * looks the atoms up by name, reads the list already on the window, appends what is absent and
 * writes the whole list back. Without an X11 connection it returns before touching the window.
 */
#include "x11_window_state.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <memory>

namespace quillory::runner {

namespace {

xcb_atom_t atomNamed(xcb_connection_t *connection, const char *name) {
    // The 0 asks the server to create the atom if it is not there yet, so XCB_ATOM_NONE comes back
    // when the request fails. xcb hands over replies from malloc, hence free as the deleter.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

}  // namespace

void skipTaskbarAndPager(QWidget &window) {
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return;
    xcb_connection_t *connection = x11->connection();
    // winId() creates the native window if the widget has none yet.
    const auto id = xcb_window_t(window.winId());
    const xcb_atom_t state = atomNamed(connection, "_NET_WM_STATE");
    const xcb_atom_t wanted[] = {atomNamed(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                 atomNamed(connection, "_NET_WM_STATE_SKIP_PAGER")};
    if (state == XCB_ATOM_NONE) return;
    // Added to what is set: Qt keeps atoms it does not know when it maps.
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 1024);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &free);
    QList<xcb_atom_t> atoms;
    // A window without the property answers with format 0, and the list starts empty.
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto *set = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
        const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
        for (int i = 0; i < count; ++i) atoms << set[i];
    }
    for (xcb_atom_t atom : wanted)
        if (atom != XCB_ATOM_NONE && !atoms.contains(atom)) atoms << atom;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, uint32_t(atoms.size()),
                        atoms.constData());
    // Requests sit in xcb's buffer until flushed.
    xcb_flush(connection);
}

}  // namespace quillory::runner
