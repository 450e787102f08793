#pragma once
// The screen's contents in a Wayland session: X11 programs there read an
// empty root window, so the picture comes from the desktop's screenshot
// portal (org.freedesktop.portal.Screenshot on the session bus).

#include "platform/desktopgrab.h"

#include <QImage>

namespace pryx::platform {

// True in a Wayland session: WAYLAND_DISPLAY is set or XDG_SESSION_TYPE is
// "wayland".
bool isWaylandSession();

// How long a portal request may take before it is given up: 10 s, or the
// milliseconds in PRYX_PORTAL_TIMEOUT_MS.
int portalTimeoutMs();

struct PortalPicture {
    QImage image;                           // the whole desktop, as the compositor drew it
    GrabFailure failure = GrabFailure::None;
};

// Asks the portal for a picture of the whole desktop, without asking the user
// where the portal allows it, and waits for the answer up to `timeoutMs`.
// Keyboard and pointer input and socket events wait meanwhile. The picture
// file the portal made for the request is removed once read.
PortalPicture portalScreenshot(int timeoutMs);

} // namespace pryx::platform
