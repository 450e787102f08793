#pragma once
// Grabbing the desktop and the window-system details of the capture surface
// (keyboard modifiers, input pass-through mask, stay-on-top placement).

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QVector>

class QScreen;
class QWindow;

namespace pryx::platform {

// Geometry of every screen in QGuiApplication::screens() order, in device
// pixels of the virtual desktop (the X root window's coordinates), whatever
// the screens' scale factors.
QVector<QRect> screenGeometries();
// Each screen's scale factor (device pixels per logical pixel), same order.
QVector<qreal> screenScales();
// The bounding rectangle of all screens in device pixels (may start
// anywhere, not only at 0,0).
QRect virtualDesktop();
// A global position in logical pixels (QCursor::pos(), an event's global
// position) in device pixels of the virtual desktop.
QPoint toDevicePixels(const QPoint &logical);
// The screen a top-level window lying over `rect` (device pixels) belongs
// to, the one whose scale factor it takes: the screen holding the
// rectangle's centre, else the last one it meets, else the primary one.
QScreen *screenOver(const QRect &rect);
// Lays a top-level window exactly over `rect` (device pixels) on `screen`;
// with several scale factors Qt's logical geometry alone cannot say where.
void setDeviceGeometry(QWindow *window, QScreen *screen, const QRect &rect);

// Pixels of the given rectangle of the virtual desktop, read from the X root
// window (RGB32); in a Wayland session the desktop's screenshot portal gives
// them instead. Parts outside every screen read black. Null image when
// nothing can be read (no display, empty rectangle, no portal picture).
QImage grabDesktop(const QRect &rect);

// Why no picture of the screen was had.
enum class GrabFailure {
    None,
    NoPortal,     // no screenshot portal on the session bus
    Denied,       // the user did not allow it
    Refused,      // the portal failed
    TimedOut,     // no answer in time
    Unreadable,   // the portal's picture file could not be read
    Busy,         // a portal request is still waiting
};
// Why the last grabDesktop() gave no picture; None when it gave one or when
// the grab had nothing to ask for (empty rectangle, no screen).
GrabFailure lastGrabFailure();

// True while a Control key is held, asked from the window system.
bool isControlHeld();

// Input and painting of the window pass through everywhere outside `region`
// (window coordinates). An empty region removes the mask.
void setWindowMask(QWindow *window, const QRegion &region);

// A round trip to the display: what was sent before has been handled.
void syncDisplay();

// Frameless and above every other window; on X11 the window manager is kept
// from moving or decorating it. Call before show().
void setStayOnTopFlags(QWindow *window);
// Raises the window and gives it the keyboard focus.
void activate(QWindow *window);

} // namespace pryx::platform
