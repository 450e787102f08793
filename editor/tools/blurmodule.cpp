/*
 * Draws a blur rectangle from press to release, much like the blackout tool. The item starts as a
 * zero-size rectangle at the press point, and each move resizes it to the rectangle spanned by the
 * press and current points. The release discards a plain click, or normalizes and adds the item.
 */
#include "editor/tools/blurmodule.h"
#include "editor/editorlog.h"

#include <QDebug>

#include "editor/environment.h"
#include "editor/items/bluritem.h"
#include "editor/ppainterarea.h"

BlurModule::BlurModule(QObject *parent) : GraphModule(QStringLiteral("Blur"), parent) {}

void BlurModule::beginPaintItem(PPainterArea *area, QPoint p)
{
    qCDebug(pryx::lcEditor) << Q_FUNC_INFO << p;
    auto *item = new BlurItem(area);
    // Radius 15 until the width is applied; the connection below lets later line width changes
    // drive radiusChange.
    item->radiusChange(15);
    connect(item, &AbstractGraphItem::lineWidthChanged, item, &BlurItem::radiusChange);
    currentItem_ = item;
    initItem(item, area);
    item->setLineWidth(pryx::editor::Environment::current()->value(QStringLiteral("widthBlureLine")).toInt());
    pressPoint_ = p;
    item->resize(QRectF(QRect(p, p)));
    // Beneath the blackout layer and every other item.
    item->setZ(area->z() + 1);
}

void BlurModule::paintItem(PPainterArea *, QPoint p)
{
    if (auto *item = qobject_cast<BlurItem *>(currentItem_.data()))
        item->resize(QRectF(QRect(pressPoint_, p)));
}

void BlurModule::endPaintItem(PPainterArea *, QPoint p)
{
    qCDebug(pryx::lcEditor) << Q_FUNC_INFO << p;
    auto *item = qobject_cast<BlurItem *>(currentItem_.data());
    if (!item)
        return;
    if (p == pressPoint_) {
        // A click leaves no blur outside the undo history.
        discardItem(item);
        return;
    }
    item->resize(QRectF(QRect(pressPoint_, p)));
    emit currentItemChange(item);
    item->normalizeRect();
    addItem(item);
}
