/*
 * Drives a live Qt Quick window holding one annotation area for the editor tests. Scene stores its
 * FakeEnvironment as the editor's current environment before it builds the area, and clears it
 * when destroyed. Its press, move, release and key helpers send QTest events to the window, and
 * the free functions read back or compare what the area draws.
 */
#include "editorfixture.h"

#include <QCoreApplication>
#include <QScreen>
#include <QTest>

#include "editor/abstractgraphitem.h"
#include "editor/ppainterarea.h"

namespace pryx::test {

// Hue steps 11 degrees per x and wraps at 360: x = 0 gives hue 22, x = 1 gives 33, x = 30 gives
// 352 and x = 31 wraps to 3. This is the same formula as FakeCore's getColorFromX.
QColor FakeEnvironment::colorFromX(int x) const
{
    // A strip of distinct opaque colours.
    return QColor::fromHsv(((x + 2) * 11) % 360, 255, 220);
}

Scene::Scene(QSize size, QColor background)
{
    // These settings are stored before the environment is made current and before the area is
    // created, so they are already there when the area is built.
    env.values.insert(QStringLiteral("colorColorLine"), 7);
    env.values.insert(QStringLiteral("widthColorLine"), 2);
    env.values.insert(QStringLiteral("widthTextLine"), 8);
    env.values.insert(QStringLiteral("widthBlureLine"), 15);
    env.values.insert(QStringLiteral("widthBlackoutLine"), 4);
    pryx::editor::Environment::setCurrent(&env);

    window.setGeometry(0, 0, size.width(), size.height());
    window.setColor(background);
    // Parented to the window's content item, so it paints inside this window; the destructor still
    // deletes it explicitly.
    area = new PPainterArea(window.contentItem());
    // Width first, then height, as a page lays the area out.
    area->setWidth(size.width());
    area->setHeight(size.height());
    QImage bg(size, QImage::Format_RGB32);
    bg.fill(background);
    area->setBackground(bg);
    // Starts the area on the strip colour for its own colour position, so the area and the
    // environment agree from the start.
    area->setCurrentColor(env.colorFromX(area->currentColorX()));
    window.show();
    // Exposure and activation are stored, not asserted, so the test decides what a failed wait
    // means; construction goes on either way.
    exposed = QTest::qWaitForWindowExposed(&window);
    window.requestActivate();
    active = QTest::qWaitForWindowActive(&window);
    // Gives the area focus, so key events sent to the window go to it.
    area->forceActiveFocus();
}

Scene::~Scene()
{
    // The area is deleted while the environment is still current, and the global pointer is
    // cleared before the env member is destroyed.
    delete area;
    pryx::editor::Environment::setCurrent(nullptr);
}

void Scene::press(QPoint p, Qt::KeyboardModifiers mods, Qt::MouseButton b)
{
    QTest::mousePress(&window, b, mods, p);
}

void Scene::move(QPoint p, Qt::KeyboardModifiers mods)
{
    QTest::mouseEvent(QTest::MouseMove, &window, Qt::NoButton, mods, p);
}

void Scene::release(QPoint p, Qt::KeyboardModifiers mods, Qt::MouseButton b)
{
    QTest::mouseRelease(&window, b, mods, p);
}

void Scene::drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods, int steps)
{
    press(from, mods);
    // Move i lies i/steps of the way from `from` to `to`. From (10,10) to (50,30) in 4 steps gives
    // (20,15), (30,20), (40,25) and (50,30). With steps of 0 or less no move is sent, only the
    // press and the release.
    for (int i = 1; i <= steps; ++i)
        move(from + (to - from) * i / steps, mods);
    release(to, mods);
}

void Scene::key(int k, Qt::KeyboardModifiers mods) { QTest::keyClick(&window, Qt::Key(k), mods); }

void Scene::keyPress(int k, Qt::KeyboardModifiers mods) { QTest::keyPress(&window, Qt::Key(k), mods); }

void Scene::keyRelease(int k, Qt::KeyboardModifiers mods) { QTest::keyRelease(&window, Qt::Key(k), mods); }

QList<AbstractGraphItem *> Scene::items() const
{
    QList<AbstractGraphItem *> out;
    // Only direct children of the area are returned; items nested deeper are not.
    for (QQuickItem *child : area->childItems())
        if (auto *item = qobject_cast<AbstractGraphItem *>(child))
            out.append(item);
    return out;
}

QImage Scene::grab()
{
    // What the window shows: a fresh frame, then the screen's copy of it
    // (the software renderer's own grab needs a backing store image, which
    // the offscreen platform does not give).
    window.update();
    QTest::qWait(50);
    QImage image = window.grabWindow();
    if (image.isNull())
        image = window.screen()->grabWindow(window.winId()).toImage();
    return image;
}

int maxChannelDiff(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return -1;
    // Both images go to RGB32, so images of different formats compare channel by channel, and
    // alpha is not compared. Example: (255,0,0) against (250,3,0) gives 5.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int worst = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            worst = qMax(worst, qAbs(qRed(p[col]) - qRed(q[col])));
            worst = qMax(worst, qAbs(qGreen(p[col]) - qGreen(q[col])));
            worst = qMax(worst, qAbs(qBlue(p[col]) - qBlue(q[col])));
        }
    }
    return worst;
}

bool near(QColor a, QColor b, int tolerance)
{
    // The bounds are inclusive and alpha is ignored: with tolerance 2, a channel of 200 against
    // 202 passes but 200 against 203 fails.
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

QPoint hoverHandle(Scene &scene, AbstractGraphItem *item, QPointF handle)
{
    // The item's position plus the handle offset, rounded. This equals window coordinates because
    // the area sits at (0,0) and fills the window.
    const QPoint p = (QPointF(item->x(), item->y()) + handle).toPoint();
    // A move to the neighbouring pixel comes first, so the move to p is a real change of position
    // and not a repeat.
    scene.move(p + QPoint(-1, -1));
    scene.move(p);
    return p;
}

QImage render(Scene &scene) { return scene.area->renderImage(QRect(0, 0, 400, 300), 50000, true); }

} // namespace pryx::test
