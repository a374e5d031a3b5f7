#include "shell/app/QtPlatformChoice.h"

#include "shell/platform/clipboard/wayland/WaylandClipboard.h"

#include <QtGlobal>

#include <xcb/xcb.h>

#include <cstdio>

namespace corvane::shell {

namespace {

bool xDisplayReachable()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    // Connecting also starts an XWayland that the compositor launches on demand.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool reachable = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reachable;
}

} // namespace

void chooseQtPlatform()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return;
    if (waylandOffersDataControl() || !xDisplayReachable())
        return;
    qputenv("QT_QPA_PLATFORM", "xcb");
    std::fprintf(stderr, "The Wayland compositor offers no clipboard control: running on XWayland (DISPLAY=%s)\n",
                 qgetenv("DISPLAY").constData());
}

} // namespace corvane::shell
