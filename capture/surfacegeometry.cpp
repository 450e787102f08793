/*
 * Converts between desktop, page and device coordinates for a capture page spanning several
 * screens, and places the toolbar and magnifier within one screen. Scaled conversions round each
 * edge rather than the size, so neighbouring rectangles keep sharing an edge. Placement first
 * picks a screen, with screenOfSelection for a selection or screenAt for a point, then clamps
 * inside it. Everything is pure computation on the values passed in.
 */
#include "capture/surfacegeometry.h"

#include <QtMath>

namespace pryx::capture {

QRect unionOf(const QVector<QRect> &screens)
{
    // Uniting a null rectangle with another gives the other, so the first screen starts the bound
    // and an empty list returns null.
    QRect r;
    for (const QRect &s : screens)
        r = r.united(s);
    return r;
}

QPoint pageToScreen(const QPoint &page, const QRect &desktop)
{
    return page + desktop.topLeft();
}

QRect pageToScreen(const QRect &page, const QRect &desktop)
{
    return page.translated(desktop.topLeft());
}

QPoint screenToPage(const QPoint &screen, const QRect &desktop)
{
    return screen - desktop.topLeft();
}

QVector<QRect> screensInPage(const QVector<QRect> &screens, const QRect &desktop)
{
    QVector<QRect> out;
    out.reserve(screens.size());
    for (const QRect &s : screens)
        out.append(s.translated(-desktop.topLeft()));
    return out;
}

namespace {

// [from, to) scaled by `k`, each edge rounded.
QRect scaledEdges(const QRect &r, qreal k)
{
    // Edges, not sizes, are rounded: at k = 1.5, x = 1 with width 1 gives [2, 3) and its neighbour
    // at x = 2 gives [3, 5), touching with no gap or overlap.
    const int left = qRound(r.x() * k);
    const int top = qRound(r.y() * k);
    const int right = qRound((r.x() + r.width()) * k);
    const int bottom = qRound((r.y() + r.height()) * k);
    return QRect(left, top, right - left, bottom - top);
}

} // namespace

QSize pageSize(const QRect &desktop, qreal ratio)
{
    // A 3000 x 1800 desktop at ratio 1.5 gives a 2000 x 1200 page.
    return scaledEdges(QRect(QPoint(0, 0), desktop.size()), 1 / ratio).size();
}

QRect pageToDevice(const QRect &page, const QRect &desktop, qreal ratio)
{
    return scaledEdges(page, ratio).translated(desktop.topLeft());
}

QPoint deviceToPage(const QPoint &device, const QRect &desktop, qreal ratio)
{
    // The page pixel the device pixel lies in.
    const QPoint d = device - desktop.topLeft();
    // Floor rather than truncation, so device x = -1 at ratio 2 falls in page pixel -1, not 0.
    return QPoint(qFloor(d.x() / ratio), qFloor(d.y() / ratio));
}

QRect deviceToPage(const QRect &device, const QRect &desktop, qreal ratio)
{
    return scaledEdges(device.translated(-desktop.topLeft()), 1 / ratio);
}

QVector<QRect> screensInPage(const QVector<QRect> &screens, const QRect &desktop, qreal ratio)
{
    QVector<QRect> out;
    out.reserve(screens.size());
    for (const QRect &s : screens)
        out.append(deviceToPage(s, desktop, ratio));
    return out;
}

int screenOfSelection(const QVector<QRect> &screens, const QRect &selection)
{
    const QRect sel = selection.normalized();
    const QPoint centre(sel.x() + sel.width() / 2, sel.y() + sel.height() / 2);
    for (int i = 0; i < screens.size(); ++i)
        if (screens[i].contains(centre))
            return i;
    // No screen holds the centre: the largest overlap wins, the first on a tie, and a selection
    // touching no screen yields -1.
    int best = -1;
    qint64 bestArea = 0;
    for (int i = 0; i < screens.size(); ++i) {
        const QRect in = screens[i].intersected(sel);
        // 64 bits, so the area of a large overlap cannot overflow an int.
        const qint64 area = qint64(in.width()) * in.height();
        if (!in.isEmpty() && area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    return best;
}

QPoint toolbarPosition(const QRect &selection, const QSize &toolbar,
                       const QVector<QRect> &screensPage)
{
    const QRect sel = selection.normalized();
    int idx = screenOfSelection(screensPage, sel);
    // Falls back to the first screen, or to the union of all (null) when there are none.
    if (idx < 0)
        idx = screensPage.isEmpty() ? -1 : 0;
    const QRect scr = idx < 0 ? unionOf(screensPage) : screensPage[idx];
    const int left = sel.x();
    const int top = sel.y();
    const int right = sel.x() + sel.width();
    const int bottom = sel.y() + sel.height();
    const int tw = toolbar.width();
    const int th = toolbar.height();
    const int sLeft = scr.x();
    const int sTop = scr.y();
    const int sRight = scr.x() + scr.width();
    const int sBottom = scr.y() + scr.height();

    // Default is right-aligned with the selection, 11 pixels below it: a selection (100, 100, 200,
    // 100) with a 300 x 40 bar on a 1920 x 1080 screen gives x = 0, raised to 10 by the left
    // margin, and y = 211.
    int x = right - tw;
    int y = bottom + 11;
    if (x <= sLeft + 10)
        x = sLeft + 10;
    if (x + tw >= sRight - 30)
        x = sRight - tw - 30;
    // No room below: tries right of the selection, then left, then above, each needing the bar's
    // size plus its margin, else the screen's bottom-right corner.
    if (y + th >= sBottom - 30) {
        if (sRight - right - 10 > tw) {
            x = right + 10;
            y = bottom - th;
        } else if (left - sLeft - 10 > tw) {
            x = left - tw - 10;
            y = bottom - th;
        } else if (top - sTop > th) {
            x = left + 10;
            y = top - th - 3;
        } else {
            x = sRight - tw - 10;
            y = sBottom - th - 10;
        }
        // Beside a tall selection the bar must not leave the screen at the top.
        if (y < sTop)
            y = sTop + 10;
    }
    // A monitor narrower than the bar and its margins (a small one at a
    // large scale): the bar keeps to its left edge.
    x = qMax(x, sLeft);
    return QPoint(x, y);
}

int screenAt(const QVector<QRect> &screens, const QPoint &p)
{
    int best = -1;
    qint64 bestDistance = 0;
    for (int i = 0; i < screens.size(); ++i) {
        const QRect &s = screens[i];
        if (s.contains(p))
            return i;
        // Distance from the point to the rectangle on each axis, zero within its span; right() and
        // bottom() are inclusive.
        const qint64 dx = p.x() < s.left() ? s.left() - p.x() : (p.x() > s.right() ? p.x() - s.right() : 0);
        const qint64 dy = p.y() < s.top() ? s.top() - p.y() : (p.y() > s.bottom() ? p.y() - s.bottom() : 0);
        const qint64 d = dx * dx + dy * dy;
        // Squared distances order the same as distances; the first screen wins a tie.
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

QPoint keepInside(const QRect &item, const QRect &screen)
{
    int x = item.x();
    int y = item.y();
    // Right and bottom are pulled in first, then left and top, so an item larger than the screen
    // ends with its top-left on the screen's.
    if (x + item.width() > screen.x() + screen.width())
        x = screen.x() + screen.width() - item.width();
    if (y + item.height() > screen.y() + screen.height())
        y = screen.y() + screen.height() - item.height();
    x = qMax(x, screen.x());
    y = qMax(y, screen.y());
    return QPoint(x, y);
}

QPoint magnifierPosition(const QPoint &base, const QSize &size, const QPoint &cursor,
                         const QVector<QRect> &screensPage)
{
    QPoint p = base + QPoint(10, 10);
    const int i = screenAt(screensPage, cursor);
    if (i < 0)
        return p;
    const QRect scr = screensPage[i];
    // Overflowing either the right or the bottom flips the magnifier to the other side on both
    // axes.
    if (p.x() + size.width() > scr.x() + scr.width() || p.y() + size.height() > scr.y() + scr.height())
        p = base - QPoint(size.width() + 10, size.height() + 10);
    return keepInside(QRect(p, size), scr);
}

} // namespace pryx::capture
