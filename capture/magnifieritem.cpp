/*
 * Draws a magnifying glass for the capture page: a zoomed copy of the desktop picture around the
 * point (gx, gy), a faint crosshair, and the colour of the pixel under the cursor as text in a
 * dark strip along the bottom. The owner hands in the desktop picture with setBackground and moves
 * the glass by setting gx and gy. paint reads all three each time it runs and, as a side effect,
 * emits currentColorChange when the sampled colour name differs from the last one.
 */
#include "capture/magnifieritem.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>

MagnifierItem::MagnifierItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    const QString hot = QStringLiteral(":/component/image/component/magnifier_hotspot.png");
    if (QFile::exists(hot))
        hotSpot_ = QPixmap(hot);
    setFlag(ItemHasContents, true);
}

QString MagnifierItem::colorName(QRgb rgb)
{
    // Each channel becomes two lowercase hex digits padded with zero, so qRgb(255, 8, 0) gives
    // "#ff0800"; alpha is dropped.
    return QStringLiteral("#%1%2%3")
        .arg(qRed(rgb), 2, 16, QLatin1Char('0'))
        .arg(qGreen(rgb), 2, 16, QLatin1Char('0'))
        .arg(qBlue(rgb), 2, 16, QLatin1Char('0'));
}

void MagnifierItem::setBackground(const QPixmap &pxm)
{
    // Kept at full resolution: on a scaled display the glass shows the
    // device pixels under the cursor.
    background_ = pxm;
}

void MagnifierItem::setGx(int v)
{
    // An unchanged value emits nothing, so a binding that writes back the same value does not
    // loop.
    if (gx_ == v)
        return;
    gx_ = v;
    emit gxChanged(v);
}

void MagnifierItem::setGy(int v)
{
    if (gy_ == v)
        return;
    gy_ = v;
    emit gyChanged(v);
}

void MagnifierItem::paint(QPainter *painter)
{
    const int w = int(width());
    const int h = int(height());
    if (w <= 0 || h <= 0)
        return;
    // Device pixels per page pixel of the desktop picture; the glass is
    // drawn at that resolution too.
    const qreal r = background_.isNull() ? 1.0 : background_.devicePixelRatio();
    // The glass's own size in device pixels; with r = 2 a 120 x 120 item is drawn into 240 x 240.
    const int dw = qRound(w * r);
    const int dh = qRound(h * r);

    QPainterPath shape;
    shape.setFillRule(Qt::WindingFill);
    shape.addRoundedRect(QRectF(0, 0, w, h), 5, 5);
    // The 10 x 10 square squares off the rounded top-left corner; winding fill makes the two
    // shapes a union rather than cutting their overlap out.
    shape.addRect(QRectF(0, 0, 10, 10));
    QPixmap maskPm(dw, dh);
    maskPm.fill(Qt::transparent);
    {
        QPainter mp(&maskPm);
        mp.setRenderHint(QPainter::Antialiasing, true);
        // The path is in item units, so the mask painter is scaled to draw it at device
        // resolution.
        mp.scale(r, r);
        mp.fillPath(shape, Qt::black);
    }

    // The 20 x 20 square around the cursor, in device pixels. It is cut
    // with the black outside the desktop, so the cursor pixel stays in the
    // centre at the edges too.
    const int side = qRound(20 * r);
    QPixmap square(side, side);
    square.fill(Qt::black);
    {
        QPainter sp(&square);
        QPixmap plain = background_;
        // With the ratio reset to 1 the source rectangle below is read in device pixels: gx = 50
        // at r = 2 takes device columns 80 to 119.
        plain.setDevicePixelRatio(1);
        sp.drawPixmap(QPoint(0, 0), plain,
                      QRect(qRound((gx_ - 10) * r), qRound((gy_ - 10) * r), side, side));
    }
    // Fast transformation keeps each grabbed pixel a hard-edged block; with r = 2 and a 240-pixel
    // glass, 40 source pixels become blocks of 6.
    QPixmap source = square.scaled(dw, dh, Qt::KeepAspectRatio, Qt::FastTransformation);
    QPixmap masked(source.size());
    masked.fill(Qt::transparent);
    {
        QPainter mk(&masked);
        mk.drawPixmap(0, 0, source);
        // DestinationIn keeps the zoomed picture only where the mask is opaque, giving it the
        // glass's shape.
        mk.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        mk.drawPixmap(0, 0, maskPm);
    }
    // Set after the painting, so the pixmap is drawn at the item's logical size w x h.
    masked.setDevicePixelRatio(r);
    painter->drawPixmap(0, 0, masked);
    if (!hotSpot_.isNull())
        painter->drawPixmap(0, 0, hotSpot_);

    painter->save();
    painter->setOpacity(0.3);
    painter->setPen(QPen());
    const int cx = w / 2;
    const int cy = h / 2;
    // Each crosshair arm stops a few pixels short of the centre, leaving the centre pixel
    // uncovered.
    const int vLen = cy - 3;
    const int hLen = cx - 3;
    painter->drawLine(cx, 0, cx, cy - 3);
    painter->drawLine(cx, cy + 2, cx, cy + 2 + vLen);
    painter->drawLine(0, cy, cx - 3, cy);
    painter->drawLine(cx + 2, cy, cx + 2 + hLen, cy);
    painter->setOpacity(0.5);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    painter->drawRect(QRect(0, h - 14, w, 14));
    painter->restore();

    // The pixel under the cursor.
    const QImage srcImage = source.toImage();
    // The centre is sampled in the scaled picture, clamped to its last row and column.
    const int px = qRound(cx * r);
    const int py = qRound(cy * r);
    const QString name = colorName(srcImage.pixel(qMin(px, srcImage.width() - 1),
                                                  qMin(py, srcImage.height() - 1)));
    // Only a change is emitted, although paint runs on every repaint.
    if (name != currentColor_) {
        currentColor_ = name;
        emit currentColorChange(name);
    }
    painter->save();
    painter->setOpacity(1.0);
    painter->setPen(Qt::white);
    painter->drawText(QPoint(2, h - 2), currentColor_);
    painter->restore();
}
