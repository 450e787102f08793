/*
 * Shows a pixmap as a scene graph image node that fills the item, rebuilding the node and its
 * texture only after setPicture or when the picture is null.
 */
#include "capture/surfacebackground.h"

#include <QQuickWindow>
#include <QSGImageNode>

SurfaceBackground::SurfaceBackground(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void SurfaceBackground::setPicture(const QPixmap &picture)
{
    picture_ = picture;
    // Tells updatePaintNode to drop the old node and its texture on the next sync.
    changed_ = true;
    update();
}

QSGNode *SurfaceBackground::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(old);
    if (changed_ || picture_.isNull()) {
        // A new picture gets a new node; the old one takes its texture along.
        delete node;
        node = nullptr;
        changed_ = false;
    }
    if (picture_.isNull() || !window())
        return nullptr;
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        // Nearest filtering keeps desktop pixels sharp when the item's size differs from the
        // picture's.
        node->setFiltering(QSGTexture::Nearest);
        node->setTexture(window()->createTextureFromImage(picture_.toImage()));
    }
    node->setRect(boundingRect());
    node->setSourceRect(QRectF(QPointF(0, 0), node->texture()->textureSize()));
    return node;
}
