#pragma once
// The frozen desktop under the capture page. Its texture belongs to the
// item's own scene graph node and goes with it; an Image's texture would
// wait in the scene graph's shared cache until some other window draws a
// frame, keeping the whole grab alive while the program rests.

#include <QPixmap>
#include <QQuickItem>

class SurfaceBackground : public QQuickItem
{
    Q_OBJECT

public:
    explicit SurfaceBackground(QQuickItem *parent = nullptr);

    QPixmap picture() const { return picture_; }
    void setPicture(const QPixmap &picture);

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    QPixmap picture_;
    bool changed_ = false;
};
