/*
 * A painted Qt Quick item laid over the selection that darkens it everywhere except over visible
 * BlackoutItems found among the paint area's children. getPaintRect cuts each item's rectangle out
 * of the whole area with subtract, and paint fills what is left with one translucent black. The
 * alpha follows the line width, first from the editor environment and then from each item's
 * lineWidthChanged signal. Each change ends in refresh, which sizes the texture and schedules a
 * repaint.
 */
#include "editor/blackoutarea.h"

#include <QPainter>

#include "editor/environment.h"
#include "editor/items/blackoutitem.h"
#include "editor/ppainterarea.h"

BlackoutArea::BlackoutArea(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setFlag(ItemHasContents, true);
    const QVariant width = pryx::editor::Environment::current()->value(QStringLiteral("widthBlackoutLine"));
    if (width.isValid())
        setLineWidth(width.toInt());
    // Runs once at construction so the texture size matches the current state.
    refresh();
}

void BlackoutArea::refresh()
{
    // Without a hole nothing is darkened: a one-pixel texture then stands in
    // for one the size of the selection.
    setTextureSize(getPaintRect().isEmpty() ? QSize(1, 1) : QSize());
    update();
}

void BlackoutArea::setPaintArea(PPainterArea *area)
{
    if (paintArea_ == area)
        return;
    paintArea_ = area;
    emit paintAreaChanged(area);
}

void BlackoutArea::setSelectRect(QRectF rect)
{
    // A rectangle equal in each component returns early, with no move or repaint.
    if (qFuzzyCompare(rect.x(), selectRect_.x()) && qFuzzyCompare(rect.y(), selectRect_.y())
        && qFuzzyCompare(rect.width(), selectRect_.width()) && qFuzzyCompare(rect.height(), selectRect_.height()))
        return;
    selectRect_ = rect;
    // The item's geometry follows the selection, which is why hole rectangles are later shifted by
    // -x(), -y().
    setX(rect.x());
    setY(rect.y());
    setWidth(rect.width());
    setHeight(rect.height());
    refresh();
}

void BlackoutArea::createNewBlackoutItem(BlackoutItem *item)
{
    // UniqueConnection keeps a second call for the same item from connecting twice. A width change
    // on any connected item recolours the whole area.
    if (item)
        connect(item, &AbstractGraphItem::lineWidthChanged, this, &BlackoutArea::setLineWidth, Qt::UniqueConnection);
    refresh();
}

int BlackoutArea::alphaForWidth(int width)
{
    // A width far off the toolbar's range still gives a valid colour.
    return qBound(0, int((width - 2) * 7.5 + 30), 255);
}

void BlackoutArea::setLineWidth(int width)
{
    color_ = QColor(0, 0, 0, alphaForWidth(width));
    refresh();
}

QList<QRect> BlackoutArea::subtract(const QList<QRect> &from, const QRect &cut)
{
    QList<QRect> kept, pieces;
    for (const QRect &r : from) {
        if (!r.intersects(cut)) {
            kept.append(r);
            continue;
        }
        const QRect i = r.intersected(cut);
        // Edges as exclusive coordinates.
        const int l = r.x(), t = r.y(), rr = r.x() + r.width(), rb = r.y() + r.height();
        const int il = i.x(), it = i.y(), ir = i.x() + i.width(), ib = i.y() + i.height();
        // Four pieces around the cut that never overlap, so no pixel gets the translucent colour
        // twice. For r (0,0,100,100) and a cut (20,30,10,10): top is 30x30, left 20x70, bottom
        // 80x60 and right 70x40, which adds up to 9900 = 10000 - 100.
        const QRect top(QPoint(l, t), QPoint(ir - 1, it - 1));
        const QRect left(QPoint(l, it), QPoint(il - 1, rb - 1));
        const QRect bottom(QPoint(il, ib), QPoint(rr - 1, rb - 1));
        const QRect right(QPoint(ir, t), QPoint(rr - 1, ib - 1));
        // Empty pieces are dropped, e.g. the left one when the cut touches r's left edge.
        for (const QRect &p : {top, left, bottom, right})
            if (p.width() > 0 && p.height() > 0)
                pieces.append(p);
    }
    return kept + pieces;
}

QList<QRect> BlackoutArea::getPaintRect()
{
    // A selection never set takes the item's own geometry.
    if (selectRect_.width() == 0 && selectRect_.height() == 0)
        selectRect_ = QRectF(x(), y(), width(), height());
    QList<QRect> holes;
    if (paintArea_) {
        for (QQuickItem *child : paintArea_->childItems()) {
            auto *item = qobject_cast<BlackoutItem *>(child);
            if (!item || !item->isVisible())
                continue;
            // Normalized, so an item drawn from right to left still gives a positive hole. It is
            // moved into this item's coordinates and truncated to whole pixels.
            const QRectF r = item->rect().normalized().translated(-x(), -y());
            const QRect hole(int(r.x()), int(r.y()), int(r.width()), int(r.height()));
            if (hole.width() > 0 && hole.height() > 0)
                holes.append(hole);
        }
    }
    // No hole gives an empty list, so nothing is darkened.
    if (holes.isEmpty())
        return {};
    QList<QRect> out{QRect(0, 0, int(width()), int(height()))};
    for (const QRect &hole : qAsConst(holes))
        out = subtract(out, hole);
    return out;
}

void BlackoutArea::paint(QPainter *painter)
{
    const QList<QRect> rects = getPaintRect();
    // Saving and restoring keeps the pen and brush set here from reaching later painting with the
    // same painter.
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(color_);
    for (const QRect &r : rects)
        painter->drawRect(r);
    painter->restore();
}
