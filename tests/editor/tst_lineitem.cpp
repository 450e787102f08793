// Line and arrow tools: Shift snapping, head size, reshaping by either end,
// undo and redo, rescaling, and the pixels they leave in the final image.

#include <QtTest>

#include <QUndoStack>

#include <cmath>

#include "editor/items/arrowitem.h"
#include "editor/items/lineitem.h"
#include "editor/ppainterarea.h"
#include "support/editorfixture.h"

using pryx::test::hoverHandle;
using pryx::test::near;
using pryx::test::only;
using pryx::test::Scene;

namespace {

// Drags the line tool from (100, 100) to (200, 150) and checks it.
LineItem *checkedLine(Scene &scene, const QString &tool = "Line")
{
    scene.area->setCurrentModule(tool);
    scene.drag(QPoint(100, 100), QPoint(200, 150));
    scene.area->setCurrentModule("Move");
    // (150, 125) is the midpoint of the line (100, 100)-(200, 150), so a press and release there
    // with the Move tool lands on the item and selects it without dragging it.
    scene.press(QPoint(150, 125));
    scene.release(QPoint(150, 125));
    LineItem *item = only<LineItem>(scene);
    // Returns null when there is not exactly one line or the click left it unchecked, so every
    // caller stops at QVERIFY(item) before touching handles.
    return item && item->isChecked() ? item : nullptr;
}
} // namespace

class TestLineItem : public QObject
{
    Q_OBJECT

private slots:
    // Every drag starts at (100, 100). With dx = 100 the Shift rows pin where snapping switches:
    // dy 39 snaps flat to (200, 100), while dy 40 goes to the 45-degree end (200, 200), whose y
    // offset takes the full x distance. Upwards, dy -60 gives (200, 0). Steep drags keep y and put
    // x back to 100, e.g. (130, 250) becomes (100, 250).
    void snapping_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<int>("mods");
        QTest::addColumn<QPointF>("end");
        // The modifiers travel through the data table as plain ints and are turned back into
        // Qt::KeyboardModifiers when the drag is made.
        const int none = Qt::NoModifier, shift = Qt::ShiftModifier;
        QTest::newRow("free") << "Line" << QPoint(200, 139) << none << QPointF(200, 139);
        QTest::newRow("horizontal 39") << "Line" << QPoint(200, 139) << shift << QPointF(200, 100);
        QTest::newRow("45 at 40") << "Line" << QPoint(200, 140) << shift << QPointF(200, 200);
        QTest::newRow("45 upwards") << "Line" << QPoint(200, 40) << shift << QPointF(200, 0);
        QTest::newRow("vertical") << "Line" << QPoint(130, 250) << shift << QPointF(100, 250);
        QTest::newRow("vertical up-left") << "Line" << QPoint(65, 20) << shift << QPointF(100, 20);
        // The arrow rows repeat two Shift cases to show that the Arrow tool snaps by the same
        // rule.
        QTest::newRow("arrow horizontal") << "Arrow" << QPoint(200, 139) << shift << QPointF(200, 100);
        QTest::newRow("arrow 45") << "Arrow" << QPoint(200, 140) << shift << QPointF(200, 200);
    }

    void snapping()
    {
        QFETCH(QString, tool);
        QFETCH(QPoint, to);
        QFETCH(int, mods);
        QFETCH(QPointF, end);
        Scene scene;
        QVERIFY(scene.exposed);
        scene.area->setCurrentModule(tool);
        scene.drag(QPoint(100, 100), to, Qt::KeyboardModifiers(mods));
        LineItem *item = only<LineItem>(scene);
        QVERIFY(item);
        // The arrow is found through only<LineItem> as well, and its name tells the two tools
        // apart.
        QCOMPARE(item->name(), tool);
        QCOMPARE(item->line(), QLineF(QPointF(100, 100), end));
        // The expected geometry is the box of the two ends grown by 45 on every side, e.g. the
        // 'horizontal 39' ends (100, 100) and (200, 100) give (55, 55, 190, 90); normalized()
        // keeps the box positive for upward or leftward drags.
        const QRectF r = QRectF(QPointF(100, 100), end).normalized().adjusted(-45, -45, 45, 45);
        QCOMPARE(QRectF(item->x(), item->y(), item->width(), item->height()), r);
        QCOMPARE(item->itemRect(), r);
        // A whole drag, with all its moves, makes a single undo step.
        QCOMPARE(scene.area->undoStack()->count(), 1);
    }

    // A press and release on one spot leave the Line tool with no undo step. The Arrow tool pushes
    // its step already at press, and the release adds no second one.
    void clickMakesNoLineButAnArrowIsAddedAtPress()
    {
        Scene scene;
        scene.area->setCurrentModule("Line");
        scene.press(QPoint(50, 50));
        scene.release(QPoint(50, 50));
        QCOMPARE(scene.area->undoStack()->count(), 0);
        scene.area->setCurrentModule("Arrow");
        scene.press(QPoint(50, 50));
        QCOMPARE(scene.area->undoStack()->count(), 1);
        scene.release(QPoint(50, 50));
        QCOMPARE(scene.area->undoStack()->count(), 1);
    }

    // The rows fix the head factor. At length 80 or more it is 1.0 for width 1 and 2.0 for width
    // 11. Below 80 it rises linearly from 0.3, so length 40 gives 40 * 1.7 / 80 + 0.3 = 1.15 at
    // width 11 and 0.65 at width 1; at exactly 80 the formula already equals the full value.
    void headSize_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("factor");
        QTest::newRow("long, width 1") << 150 << 1 << 1.0;
        QTest::newRow("long, width 11") << 150 << 11 << 2.0;
        QTest::newRow("exactly 80 gets the formula") << 80 << 11 << 2.0;
        QTest::newRow("40, width 11") << 40 << 11 << (40 * (2.0 - 0.3) / 80 + 0.3);
        QTest::newRow("40, width 1") << 40 << 1 << (40 * 0.7 / 80 + 0.3);
    }

    void headSize()
    {
        QFETCH(int, length);
        QFETCH(int, width);
        QFETCH(double, factor);
        Scene scene;
        scene.area->setCurrentModule("Arrow");
        scene.area->setCurrentLineWidth(width);
        // A horizontal arrow along y = 150 whose tip sits at x = 50 + length.
        scene.drag(QPoint(50, 150), QPoint(50 + length, 150));
        auto *arrow = only<ArrowItem>(scene);
        QVERIFY(arrow);
        QCOMPARE(arrow->lineWidth(), width);
        // The factor is computed in floating point, so it is compared within a tolerance.
        QVERIFY(std::fabs(arrow->headFactor() - factor) < 1e-9);
        // The head spans 10 * c back from the tip and is wider than the shaft.
        const QImage out = scene.area->renderImage(QRect(0, 0, 400, 300), 50000, true);
        const QColor colour = arrow->color();
        const int tip = 50 + length;
        // Colour two pixels inside the tip and none four pixels past it show that the head ends at
        // the tip.
        QVERIFY(near(out.pixelColor(tip - 2, 150), colour, 60));
        QVERIFY(!near(out.pixelColor(tip + 4, 150), colour, 60));
        // The head's middle lies 5 * factor back, half of its 10 * factor span; for factor 1.15
        // that is tip - 5. The shaft is sampled at a quarter of the length, e.g. x = 60 for length
        // 40, behind the head.
        const int headMiddle = tip - int(5 * factor);
        int headRows = 0, shaftRows = 0;
        // Counts coloured pixels down a 40-row band around y = 150 in both columns, so a head
        // wider than the shaft covers more rows.
        for (int y = 130; y < 170; ++y) {
            headRows += near(out.pixelColor(headMiddle, y), colour, 60) ? 1 : 0;
            shaftRows += near(out.pixelColor(50 + length / 4, y), colour, 60) ? 1 : 0;
        }
        QVERIFY2(headRows > shaftRows, qPrintable(QString("%1 %2").arg(headRows).arg(shaftRows)));
    }

    void linePixels()
    {
        Scene scene;
        scene.area->setCurrentModule("Line");
        // A horizontal line from x = 100 to 300 at y = 100.
        scene.drag(QPoint(100, 100), QPoint(300, 100));
        const QColor colour = only<LineItem>(scene)->color();
        const QImage out = scene.area->renderImage(QRect(0, 0, 400, 300), 50000, true);
        // The middle and the last pixel before the end carry the colour, within a tolerance for
        // antialiasing. Ten pixels off the line and 20 past its end stay exactly white, so nothing
        // is drawn beyond the stroke.
        QVERIFY(near(out.pixelColor(200, 100), colour, 60));
        QVERIFY(near(out.pixelColor(299, 100), colour, 60));
        QCOMPARE(out.pixelColor(200, 110), QColor(Qt::white));
        QCOMPARE(out.pixelColor(320, 100), QColor(Qt::white));
    }

    // Handle 0 is the first end (the arrow's tail) and handle 1 the second (the tip). Each row
    // drags one end while the other stays, e.g. moving the second end to (250, 200) keeps (100,
    // 100).
    void reshapeByEachEnd_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<int>("handle");
        QTest::addColumn<QLineF>("after");
        QTest::newRow("line second end") << "Line" << 1 << QLineF(100, 100, 250, 200);
        QTest::newRow("line first end") << "Line" << 0 << QLineF(150, 50, 200, 150);
        QTest::newRow("arrow tip") << "Arrow" << 1 << QLineF(100, 100, 250, 200);
        QTest::newRow("arrow tail") << "Arrow" << 0 << QLineF(150, 50, 200, 150);
    }

    void reshapeByEachEnd()
    {
        QFETCH(QString, tool);
        QFETCH(int, handle);
        QFETCH(QLineF, after);
        Scene scene;
        LineItem *item = checkedLine(scene, tool);
        QVERIFY(item);
        const QLineF before = item->line();
        QCOMPARE(before, QLineF(100, 100, 200, 150));
        // There are three handles: the two ends at indices 0 and 1, and the middle at 2, which
        // moves the whole line.
        QCOMPARE(item->keyPositions().size(), 3);
        const QPointF key = item->keyPositions().at(handle);
        // The pointer must rest on the handle first; a press anywhere else would not start a
        // reshape by that end.
        hoverHandle(scene, item, key);
        QVERIFY(item->isOnKey());
        // Handle positions are in item coordinates, so the item's position is added to get the
        // pointer point in the area.
        const QPoint from = (QPointF(item->x(), item->y()) + key).toPoint();
        const QPoint to = handle == 1 ? QPoint(250, 200) : QPoint(150, 50);
        scene.press(from);
        // A midway move before the final one makes the reshape run over several move events.
        scene.move((from + to) / 2);
        scene.move(to);
        scene.release(to);
        QCOMPARE(item->line(), after);
        QUndoStack *stack = scene.area->undoStack();
        // The first step is the line's creation, and the second is the reshape, labelled 'Line
        // change'.
        QCOMPARE(stack->count(), 2);
        QCOMPARE(stack->text(1), QStringLiteral("Line change"));
        scene.area->checkUndo();
        QCOMPARE(item->line(), before);
        // Redo with Shift held (Ctrl+Shift+Z) sets the line as it was: no snapping.
        scene.keyPress(Qt::Key_Shift, Qt::ShiftModifier);
        scene.area->checkRedo();
        QCOMPARE(item->line(), after);
        scene.keyRelease(Qt::Key_Shift);
    }

    void middleHandleMovesAndPushesMove()
    {
        Scene scene;
        LineItem *item = checkedLine(scene);
        QVERIFY(item);
        // Index 2 is the middle handle, which carries both ends together.
        const QPointF key = item->keyPositions().at(2);
        hoverHandle(scene, item, key);
        const QPoint from = (QPointF(item->x(), item->y()) + key).toPoint();
        scene.press(from);
        scene.move(from + QPoint(10, 5));
        scene.move(from + QPoint(20, 10));
        scene.release(from + QPoint(20, 10));
        // The pointer moved by (20, 10), so both ends shift by that amount: (100, 100)-(200, 150)
        // becomes (120, 110)-(220, 160).
        QCOMPARE(item->line(), QLineF(120, 110, 220, 160));
        QUndoStack *stack = scene.area->undoStack();
        QCOMPARE(stack->count(), 2);
        // Moving by the middle handle pushes a step of its own rather than a 'Line change'
        // reshape, yet undo and redo still restore each position.
        QVERIFY(stack->text(1) != QStringLiteral("Line change"));
        scene.area->checkUndo();
        QCOMPARE(item->line(), QLineF(100, 100, 200, 150));
        scene.area->checkRedo();
        QCOMPARE(item->line(), QLineF(120, 110, 220, 160));
    }

    // Shift pressed and released while the first end (the arrow's tail) is
    // dragged: the other end stays where it is.
    void keyReleaseKeepsTheFixedEnd_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::newRow("line first end") << "Line";
        QTest::newRow("arrow tail") << "Arrow";
    }

    void keyReleaseKeepsTheFixedEnd()
    {
        QFETCH(QString, tool);
        Scene scene;
        LineItem *item = checkedLine(scene, tool);
        QVERIFY(item);
        QCOMPARE(item->name(), tool);
        const QPointF key = item->keyPositions().at(0);
        hoverHandle(scene, item, key);
        const QPoint from = (QPointF(item->x(), item->y()) + key).toPoint();
        scene.press(from);
        // The first end is dragged to (60, 90) without Shift. Pressing Shift then snaps that
        // moving end, while the second end stays at (200, 150).
        scene.move(QPoint(60, 90));
        scene.keyPress(Qt::Key_Shift, Qt::ShiftModifier);
        // Only the fixed end is checked while Shift is held, because the snapped first end depends
        // on the snapping rule.
        QCOMPARE(item->line().p2(), QPointF(200, 150));
        scene.keyRelease(Qt::Key_Shift);
        // Releasing Shift alone, with no further move, restores the unsnapped pointer position as
        // the first end.
        QCOMPARE(item->line(), QLineF(60, 90, 200, 150));
        scene.release(QPoint(60, 90));
        QCOMPARE(item->line(), QLineF(60, 90, 200, 150));
        QUndoStack *stack = scene.area->undoStack();
        // The newest step is read without pinning the total count of steps.
        QCOMPARE(stack->text(stack->count() - 1), QStringLiteral("Line change"));
        scene.area->checkUndo();
        QCOMPARE(item->line(), QLineF(100, 100, 200, 150));
    }

    void keyReleaseDuringBodyDragKeepsTheLine()
    {
        Scene scene;
        LineItem *item = checkedLine(scene);
        QVERIFY(item);
        // (120, 110) lies on the line y = 100 + (x - 100) / 2, so the press grabs the body rather
        // than a handle. The move by (10, 0) shifts both ends by that much.
        scene.press(QPoint(120, 110));
        scene.move(QPoint(130, 110));
        scene.keyPress(Qt::Key_Shift, Qt::ShiftModifier);
        scene.keyRelease(Qt::Key_Shift);
        // Pressing and releasing Shift during a body drag leaves the translation unchanged, with
        // both ends still offset by (10, 0).
        QCOMPARE(item->line(), QLineF(110, 100, 210, 150));
        scene.release(QPoint(130, 110));
    }

    void shiftPressedWhileDrawingSnapsAtOnce()
    {
        Scene scene;
        scene.area->setCurrentModule("Line");
        scene.press(QPoint(100, 100));
        // Unsnapped, the live end follows the pointer to (200, 120).
        scene.move(QPoint(200, 120));
        LineItem *item = only<LineItem>(scene);
        QVERIFY(item);
        QCOMPARE(item->line().p2(), QPointF(200, 120));
        // The Shift press alone re-snaps the live end to the horizontal (200, 100) without any
        // move event. Releasing Shift puts the end back at the pointer.
        scene.keyPress(Qt::Key_Shift, Qt::ShiftModifier);
        QCOMPARE(item->line().p2(), QPointF(200, 100));
        scene.keyRelease(Qt::Key_Shift);
        QCOMPARE(item->line().p2(), QPointF(200, 120));
        scene.release(QPoint(200, 120));
    }

    void rescale()
    {
        Scene scene;
        scene.area->setCurrentModule("Line");
        scene.drag(QPoint(100, 100), QPoint(200, 150));
        LineItem *item = only<LineItem>(scene);
        QVERIFY(item);
        // Scaling by 0.5 multiplies the coordinates of both ends, so (100, 100)-(200, 150) becomes
        // (50, 50)-(100, 75). The checks allow for floating point error.
        item->rescale(0.5);
        QVERIFY(std::fabs(item->line().p1().x() - 50) < 1e-9);
        QVERIFY(std::fabs(item->line().p1().y() - 50) < 1e-9);
        QVERIFY(std::fabs(item->line().p2().x() - 100) < 1e-9);
        QVERIFY(std::fabs(item->line().p2().y() - 75) < 1e-9);
    }

    void rescaleOfAnUnsetLineGivesNoNaN()
    {
        Scene scene;
        // An item made directly, with no line set, must survive a rescale: its line stays null,
        // its position and width stay numbers, and a later setLine still takes effect.
        auto *item = new LineItem(scene.area);
        item->rescale(2.0);
        QVERIFY(item->line().isNull());
        QVERIFY(!std::isnan(item->x()) && !std::isnan(item->width()));
        item->setLine(QPointF(10, 10), QPointF(30, 40));
        QCOMPARE(item->line(), QLineF(10, 10, 30, 40));
    }
};

QTEST_MAIN(TestLineItem)
#include "tst_lineitem.moc"
