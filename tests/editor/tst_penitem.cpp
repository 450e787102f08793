// Pen and marker tools: the smoothing routine and its thread, Shift
// segments, mirroring resizes with undo, and the pixels in the final image.

#include <QtTest>

#include <QUndoStack>

#include <atomic>

#include "editor/items/markeritem.h"
#include "editor/items/penitem.h"
#include "editor/ppainterarea.h"
#include "editor/smoothing.h"
#include "editor/tools/penmodule.h"
#include "support/editorfixture.h"

using pryx::test::hoverHandle;
using pryx::test::only;
using pryx::test::Scene;
using pryx::editor::smoothStroke;

// Registers QList<QPointF> with the meta-type system so that it can serve as a QTest data column
// and be read with QFETCH.
Q_DECLARE_METATYPE(QList<QPointF>)

namespace {

// The last smoothed point; (-1, -1) before the thread's first pass.
QPointF lastSmooth(const PenItem *item)
{
    // An empty list gives the (-1, -1) sentinel, so QTRY_COMPARE keeps polling until the smoothing
    // thread has stored a pass.
    const QList<QPointF> pts = item->smoothPointsCopy();
    return pts.isEmpty() ? QPointF(-1, -1) : pts.last();
}

// Turns an area point into the item's own coordinates, which the stored points use, by subtracting
// the item's position.
QPointF inItem(const PenItem *item, QPoint p) { return QPointF(p) - QPointF(item->x(), item->y()); }

// A wavy stroke of `count` pointer positions starting at (60, 120).
QList<QPoint> wave(int count)
{
    // x steps by 7 while y wobbles by (13i mod 40) - 9(i mod 3); e.g. i = 4 gives (88, 123). The
    // zigzag gives the smoother corners to work on.
    QList<QPoint> out;
    for (int i = 0; i < count; ++i)
        out.append(QPoint(60 + i * 7, 120 + ((i * 13) % 40) - (i % 3) * 9));
    return out;
}

void drawStroke(Scene &scene, const QList<QPoint> &pts)
{
    // The first point is sent only as the press, the rest as moves, and the release repeats the
    // last point, so n points give n pointer positions; the 40-point check below relies on this.
    scene.press(pts.first());
    for (int i = 1; i < pts.size(); ++i)
        scene.move(pts.at(i));
    scene.release(pts.last());
}

// A colour counts as white when every channel is above 235, which lets faint antialiasing at a
// stroke's edge pass as white.
bool isWhite(QColor c) { return c.red() > 235 && c.green() > 235 && c.blue() > 235; }

// -1 when the stroke pixels of `row` lie left of the item's centre, +1
// when right of it, 0 without any.
int strokeSide(const QImage &img, int row, const PenItem *item, QColor colour)
{
    int sum = 0, n = 0;
    // Scans the row across the item's horizontal extent, clipped to the image, and counts pixels
    // within 12 of the stroke's hue with saturation above 60, which leaves out white and grey.
    for (int x = int(item->x()); x < int(item->x() + item->width()) && x < img.width(); ++x) {
        const QColor c = img.pixelColor(x, row);
        if (qAbs(c.hue() - colour.hue()) < 12 && c.saturation() > 60) {
            sum += x;
            ++n;
        }
    }
    if (n == 0)
        return 0;
    // Compares the mean x of those pixels with the item's centre; e.g. pixels around x = 300 in an
    // item spanning 195 to 305 lie right of 250 and give +1.
    return double(sum) / n < item->x() + item->width() / 2 ? -1 : 1;
}

} // namespace

class TestPenItem : public QObject
{
    Q_OBJECT

private slots:
    void smoothing_data()
    {
        // The empty, one-point and four-point rows come back unchanged. The longer rows check
        // their counts, and the straight and repeated rows check their exact points as well.
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<QPointF>>("expected");   // empty: check the count only
        const QList<QPointF> none;
        QTest::newRow("empty") << QList<QPointF>() << 0 << none;
        QTest::newRow("one point") << QList<QPointF>{{3, 4}} << 1 << QList<QPointF>{{3, 4}};
        const QList<QPointF> four{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
        QTest::newRow("four points stay raw") << four << 4 << four;
        // A straight run: two points per segment, the first one skipped.
        QTest::newRow("straight")
            << QList<QPointF>{{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}} << 8
            << QList<QPointF>{{0, 0}, {5, 0}, {10, 0}, {15, 0}, {20, 0}, {25, 0}, {30, 0}, {40, 0}};
        // A right angle gives 26 points, the straight neighbours 2 each.
        QTest::newRow("right angle")
            << QList<QPointF>{{0, 0}, {10, 0}, {20, 0}, {20, 10}, {20, 20}} << 32 << none;
        // Turning back gives 50 points per segment.
        QTest::newRow("back and forth")
            << QList<QPointF>{{0, 0}, {10, 0}, {0, 0}, {10, 0}, {0, 0}} << 152 << none;
        // Repeated points have no angle: they add nothing but the ends.
        QTest::newRow("repeated point")
            << QList<QPointF>{{7, 7}, {7, 7}, {7, 7}, {7, 7}, {7, 7}} << 2
            << QList<QPointF>{{7, 7}, {7, 7}};
    }

    void smoothing()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(int, count);
        QFETCH(QList<QPointF>, expected);
        const QList<QPointF> out = smoothStroke(points);
        // Besides the count, any non-empty input must keep its first and last points exactly.
        QCOMPARE(out.size(), count);
        if (!expected.isEmpty())
            QCOMPARE(out, expected);
        if (!points.isEmpty()) {
            QCOMPARE(out.first(), points.first());
            QCOMPARE(out.last(), points.last());
        }
    }

    // The thread's last pass sees the final points: the same stroke gives
    // the same smoothed points every time, with nothing missing at its end.
    void finishedStrokeIsTheSameOnEveryRun_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::newRow("pen") << "Pen";
        QTest::newRow("marker") << "Marker";
    }

    void finishedStrokeIsTheSameOnEveryRun()
    {
        QFETCH(QString, tool);
        QList<QPointF> first;
        // Each of the four runs builds a fresh scene and draws the same 40-point wave, so any
        // difference between runs would come from the thread's timing.
        for (int run = 0; run < 4; ++run) {
            Scene scene;
            QVERIFY(scene.exposed);
            scene.area->setCurrentModule(tool);
            drawStroke(scene, wave(40));
            PenItem *item = only<PenItem>(scene);
            QVERIFY(item);
            QCOMPARE(item->name(), tool);
            // The press plus 39 moves give 40 points; the release at the last position adds none.
            QCOMPARE(item->pointCount(), 40);
            const QList<QPointF> smooth = item->smoothPointsCopy();
            // The stored result must equal a direct smoothStroke of the item's raw points, which
            // shows that the thread's final pass saw every point.
            QCOMPARE(smooth, smoothStroke(item->pointsCopy()));
            QCOMPARE(smooth.last(), inItem(item, wave(40).last()));
            if (run == 0)
                first = smooth;
            else
                QCOMPARE(smooth, first);
            // The whole stroke is one undo step, labelled 'Add command'.
            QCOMPARE(scene.area->undoStack()->count(), 1);
            QCOMPARE(scene.area->undoStack()->text(0), QStringLiteral("Add command"));
        }
    }

    void strokeAppearsInTheFinalImage_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<int>("halfWidth");   // pixels off the line still coloured
        QTest::newRow("pen") << "Pen" << 1;
        QTest::newRow("marker") << "Marker" << 5;
    }

    void strokeAppearsInTheFinalImage()
    {
        QFETCH(QString, tool);
        QFETCH(int, halfWidth);
        Scene scene;
        const QColor colour = scene.area->currentColor();
        scene.area->setCurrentModule(tool);
        QList<QPoint> line;
        // A horizontal stroke at y = 150 from x = 50 to 250, in steps of 10.
        for (int x = 50; x <= 250; x += 10)
            line.append(QPoint(x, 150));
        drawStroke(scene, line);
        const QImage out = scene.area->renderImage(QRect(0, 0, 400, 300), 50000, true);
        const QColor on = out.pixelColor(150, 150);
        QVERIFY(!isWhite(on));
        // The pixel halfWidth above the centre is still coloured. The pixel 4 beyond halfWidth
        // below and the pixel 30 past the end are white, which bounds the stroke's width and
        // length.
        QVERIFY(!isWhite(out.pixelColor(150, 150 - halfWidth)));
        QVERIFY(isWhite(out.pixelColor(150, 150 + halfWidth + 4)));
        QVERIFY(isWhite(out.pixelColor(280, 150)));
        // Only the marker blends with the white background; the pen must match the colour within
        // 30 in red and green.
        if (tool == QLatin1String("Marker")) {
            // Half transparent over white: half way between the two.
            QVERIFY2(qAbs(on.red() - (colour.red() + 255) / 2) <= 12, qPrintable(on.name()));
            QVERIFY2(qAbs(on.green() - (colour.green() + 255) / 2) <= 12, qPrintable(on.name()));
        } else {
            QVERIFY2(qAbs(on.red() - colour.red()) <= 30 && qAbs(on.green() - colour.green()) <= 30,
                     qPrintable(on.name()));
        }
    }

    // Shift replaces the last point: the count stays, yet every segment is
    // smoothed and drawn at once.
    void twoShiftSegmentsInARow()
    {
        Scene scene;
        scene.area->setCurrentModule("Pen");
        // The press and four moves along y = 50 give five points before any Shift.
        scene.press(QPoint(50, 50));
        for (int x = 60; x <= 90; x += 10)
            scene.move(QPoint(x, 50));
        PenItem *item = only<PenItem>(scene);
        QVERIFY(item);
        QCOMPARE(item->pointCount(), 5);
        scene.move(QPoint(120, 80), Qt::ShiftModifier);
        scene.move(QPoint(150, 100), Qt::ShiftModifier);
        // firstCount is taken after two Shift moves; whatever the first of them added, the third
        // Shift move below must leave the count unchanged.
        const int firstCount = item->pointCount();
        // The smoother stores its results from its own thread, so QTRY_COMPARE polls until the
        // last smoothed point reaches the Shift end.
        QTRY_COMPARE(lastSmooth(item), inItem(item, QPoint(150, 100)));
        scene.move(QPoint(150, 110), Qt::ShiftModifier);
        QCOMPARE(item->pointCount(), firstCount);
        QTRY_COMPARE(lastSmooth(item), inItem(item, QPoint(150, 110)));
        // The corner stays; a second segment starts from it.
        scene.move(QPoint(155, 110));
        // The plain move to (155, 110) appended a point, and the Shift moves then replace it. The
        // count is therefore one more, and the corner (150, 110) is second to last.
        scene.move(QPoint(200, 160), Qt::ShiftModifier);
        scene.move(QPoint(220, 200), Qt::ShiftModifier);
        const int secondCount = item->pointCount();
        QCOMPARE(secondCount, firstCount + 1);
        QTRY_COMPARE(lastSmooth(item), inItem(item, QPoint(220, 200)));
        // A release with Shift held keeps the last Shift end, and the final smoothing equals a
        // direct smoothStroke of the raw points.
        scene.release(QPoint(220, 200), Qt::ShiftModifier);
        const QList<QPointF> raw = item->pointsCopy();
        QCOMPARE(raw.size(), secondCount);
        QCOMPARE(raw.at(raw.size() - 2), inItem(item, QPoint(150, 110)));
        QCOMPARE(raw.last(), inItem(item, QPoint(220, 200)));
        QCOMPARE(item->smoothPointsCopy(), smoothStroke(raw));
    }

    void shiftAtTheStartPadsToFivePoints()
    {
        Scene scene;
        scene.area->setCurrentModule("Pen");
        scene.press(QPoint(50, 50));
        // Shift on the very first move gives six points at once; a second Shift move replaces the
        // end and keeps the count at six.
        scene.move(QPoint(80, 90), Qt::ShiftModifier);
        PenItem *item = only<PenItem>(scene);
        QVERIFY(item);
        QCOMPARE(item->pointCount(), 6);
        scene.move(QPoint(120, 90), Qt::ShiftModifier);
        QCOMPARE(item->pointCount(), 6);
        scene.release(QPoint(120, 90), Qt::ShiftModifier);
        // The padding copies have no angle: one straight line remains.
        const QList<QPointF> smooth = item->smoothPointsCopy();
        // The smoothed stroke holds only the two points (80, 90) and (120, 90) in item
        // coordinates. The image shows colour on that segment at (100, 90) and white 10 pixels
        // above it.
        QCOMPARE(smooth, (QList<QPointF>{inItem(item, QPoint(80, 90)), inItem(item, QPoint(120, 90))}));
        const QImage out = scene.area->renderImage(QRect(0, 0, 400, 300), 50000, true);
        QVERIFY(!isWhite(out.pixelColor(100, 90)));
        QVERIFY(isWhite(out.pixelColor(100, 80)));
    }

    void clickMakesAnInvisiblePointWithAHistoryStep()
    {
        Scene scene;
        scene.area->setCurrentModule("Pen");
        scene.press(QPoint(100, 100));
        scene.release(QPoint(100, 100));
        PenItem *item = only<PenItem>(scene);
        QVERIFY(item);
        // A press and release on one spot still make a one-point item, one smoothed point and one
        // undo step, yet the 40x40 region around the click renders all white.
        QCOMPARE(item->pointCount(), 1);
        QCOMPARE(item->smoothPointsCopy().size(), 1);
        QCOMPARE(scene.area->undoStack()->count(), 1);
        const QImage out = scene.area->renderImage(QRect(80, 80, 40, 40), 50000, true);
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                QVERIFY(isWhite(out.pixelColor(x, y)));
    }

    // Closing the capture mid-stroke deletes the area with the thread
    // running: it is stopped and waited for, nothing aborts.
    void areaDeletedMidStroke_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<bool>("later");
        QTest::newRow("pen") << "Pen" << false;
        QTest::newRow("marker") << "Marker" << false;
        QTest::newRow("pen, deleteLater") << "Pen" << true;
    }

    void areaDeletedMidStroke()
    {
        QFETCH(QString, tool);
        QFETCH(bool, later);
        Scene scene;
        scene.area->setCurrentModule(tool);
        const QList<QPoint> pts = wave(30);
        scene.press(pts.first());
        // The moves begin with the press position itself and then walk the wave, so the smoother
        // is left running.
        for (const QPoint &p : pts)
            scene.move(p);
        auto *module = qobject_cast<PenModule *>(scene.area->module());
        QVERIFY(module);
        QVERIFY(module->smoother()->isRunning());
        QPointer<PPainterArea> guard(scene.area);
        // deleteLater needs the event loop, so QTRY_VERIFY spins it until the guard clears; the
        // direct delete clears the guard at once.
        if (later) {
            scene.area->deleteLater();
            QTRY_VERIFY(guard.isNull());
        } else {
            delete scene.area;
        }
        QVERIFY(guard.isNull());
        // Clearing the fixture's pointer keeps the fixture from using the deleted area. The move
        // and release that follow must not abort.
        scene.area = nullptr;
        scene.move(QPoint(300, 200));
        scene.release(QPoint(300, 200));
    }

    void itemDeletedMidStroke()
    {
        Scene scene;
        scene.area->setCurrentModule("Pen");
        scene.press(QPoint(50, 50));
        for (int i = 1; i < 20; ++i)
            scene.move(QPoint(50 + i * 5, 50 + i * 3));
        auto *module = qobject_cast<PenModule *>(scene.area->module());
        PenItem *item = only<PenItem>(scene);
        QVERIFY(module && item);
        // Deleting the item stops the smoother synchronously: the smoother is already not running
        // right after the delete, before any event is processed.
        delete item;
        QVERIFY(!module->smoother()->isRunning());
        scene.move(QPoint(200, 200));
        scene.release(QPoint(200, 200));
        // The rest of that stroke pushes no undo step, since its item is gone.
        QCOMPARE(scene.area->undoStack()->count(), 0);
        // The next stroke is smoothed again.
        drawStroke(scene, wave(12));
        PenItem *next = only<PenItem>(scene);
        QVERIFY(next);
        // The smoother still works for the next stroke, whose result equals a direct smoothStroke
        // of its raw points.
        QCOMPARE(next->smoothPointsCopy(), smoothStroke(next->pointsCopy()));
    }

    // A restart waits for the previous run, whose last pass finishes the
    // previous stroke. The runs are held before every pass until they are
    // asked to stop, so nothing is smoothed unless the restart waits.
    void restartWaitsForThePreviousRun()
    {
        Scene scene;
        auto *module = qobject_cast<PenModule *>(scene.area->findModule("Pen"));
        QVERIFY(module);
        ThreadAliasingPoint *thread = module->smoother();
        QVERIFY(!thread->isRunning());
        // The hook runs before each pass and spins until a stop is requested, so no pass can store
        // anything until its run is told to stop.
        thread->setPassHook([thread] {
            while (!thread->stopRequested())
                QThread::yieldCurrentThread();
        });
        auto *a = new PenItem(scene.area);
        auto *b = new PenItem(scene.area);
        thread->startFor(a);
        // Points are added straight to the item rather than through pointer events, while the run
        // is held.
        for (int i = 0; i < 30; ++i)
            a->addPoint(QPointF(40 + i * 4, 60 + (i % 5) * 6));
        QVERIFY(a->smoothPointsCopy().isEmpty());
        // Restarting for b must stop a's run and wait for it; only then has a's last pass stored
        // the smoothing of all 30 points, which is checked next.
        thread->startFor(b);
        QCOMPARE(a->smoothPointsCopy(), smoothStroke(a->pointsCopy()));
        QCOMPARE(thread->currentItem(), b);
        for (int i = 0; i < 8; ++i)
            b->addPoint(QPointF(100 + i * 9, 200 - i * 4));
        QVERIFY(b->smoothPointsCopy().isEmpty());
        // b's run is held as well, so b's result appears only after stopAndWait lets its final
        // pass through.
        thread->stopAndWait();
        QVERIFY(!thread->isRunning());
        thread->setPassHook(nullptr);
        QCOMPARE(b->smoothPointsCopy(), smoothStroke(b->pointsCopy()));
        QCOMPARE(a->smoothPointsCopy(), smoothStroke(a->pointsCopy()));
    }

    // The thread's result reaches the screen while the button is still held
    // and the pointer rests: the item repaints after the thread stores.
    void storedPointsArePaintedWithoutFurtherEvents()
    {
        // Outlives the scene, whose end stops the held thread.
        std::atomic<bool> go{false};
        Scene scene;
        QVERIFY(scene.exposed);
        scene.area->setCurrentModule("Pen");
        auto *module = qobject_cast<PenModule *>(scene.area->module());
        QVERIFY(module);
        ThreadAliasingPoint *thread = module->smoother();
        // Each pass waits until go is set or a stop is requested, which lets the test decide when
        // the first result is stored.
        thread->setPassHook([thread, &go] {
            while (!go.load() && !thread->stopRequested())
                QThread::yieldCurrentThread();
        });
        // Grabs the window and looks down a short column at x = 200, around y = 150, for any pixel
        // that is not white.
        const auto strokeShown = [&scene] {
            const QImage shot = scene.grab();
            for (int y = 145; y <= 155; ++y)
                if (!isWhite(shot.pixelColor(200, y)))
                    return true;
            return false;
        };
        scene.press(QPoint(50, 150));
        for (int x = 60; x <= 90; x += 10)
            scene.move(QPoint(x, 150));
        // The pointer jumps to (250, 150), past x = 200, and then rests; no further event arrives
        // until the release.
        scene.move(QPoint(250, 150));
        PenItem *item = only<PenItem>(scene);
        QVERIFY(item);
        QVERIFY(item->smoothPointsCopy().isEmpty());
        // With no smoothed points yet, nothing is drawn at x = 200 even though raw points lie on
        // both sides of it, so the screen shows only smoothed output.
        QVERIFY(!strokeShown());
        go.store(true);
        // Once go is set, the thread stores a pass, and the stroke must then reach the screen with
        // no further pointer event.
        QTRY_VERIFY(!item->smoothPointsCopy().isEmpty());
        QTRY_VERIFY(strokeShown());
        scene.release(QPoint(250, 150));
        // The release stops the run, after which the hook is cleared.
        QVERIFY(!thread->isRunning());
        thread->setPassHook(nullptr);
    }

    // Dragging the right handle across the left side mirrors the stroke
    // while dragging and after release; undo and redo switch between the
    // two orientations.
    void mirroringResizeWithUndo_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::newRow("pen") << "Pen";
        QTest::newRow("marker") << "Marker";
    }

    void mirroringResizeWithUndo()
    {
        QFETCH(QString, tool);
        // A wider 500x300 scene leaves room left of the stroke for the mirroring drag.
        Scene scene(QSize(500, 300));
        const QColor colour = scene.area->currentColor();
        scene.area->setCurrentModule(tool);
        // A stroke whose vertical part lies on the right: along the top,
        // then down.
        QList<QPoint> shape;
        for (int x = 200; x <= 300; x += 10)
            shape.append(QPoint(x, 100));
        for (int y = 110; y <= 200; y += 10)
            shape.append(QPoint(300, y));
        drawStroke(scene, shape);
        PenItem *item = only<PenItem>(scene);
        QVERIFY(item);
        const QRectF drawn = item->penRect();
        const auto side = [&] {
            return strokeSide(scene.area->renderImage(QRect(0, 0, 500, 300), 50000, true), 170, item, colour);
        };
        // Row 170 crosses only the vertical part at x = 300, so strokeSide reads +1 before
        // mirroring.
        QCOMPARE(side(), 1);

        scene.area->setCurrentModule("Move");
        // The Move click at (250, 100) lands on the top run of the stroke and selects the item.
        scene.press(QPoint(250, 100));
        scene.release(QPoint(250, 100));
        QVERIFY(item->isChecked());
        QUndoStack *stack = scene.area->undoStack();
        const int before = stack->count();
        // Handle 3 is the right side handle, which resizes the right edge.
        const QPoint start = hoverHandle(scene, item, item->keyPositions().at(3));
        QVERIFY(item->resizesRight() && item->isSideKey());
        // Dragging left by twice the item's width takes the right edge past the left one; e.g. a
        // width of 110 gives across = 220, covered in four quarter steps.
        const int across = int(item->width() * 2);
        scene.press(start);
        for (int i = 1; i <= 4; ++i)
            scene.move(start - QPoint(across * i / 4, 0));
        // While dragging, the rect has a negative width and the stroke renders mirrored, with its
        // vertical part on the left.
        QVERIFY(item->penRect().width() < 0);
        QCOMPARE(side(), -1);
        scene.release(start - QPoint(across, 0));
        QCOMPARE(side(), -1);
        // The release pushes one 'Pen change' step and leaves a positive-width rect that still
        // shows the stroke mirrored.
        QCOMPARE(stack->count(), before + 1);
        QCOMPARE(stack->text(before), QStringLiteral("Pen change"));
        const QRectF mirrored = item->penRect();
        QVERIFY(mirrored.width() > 0);

        // Undo brings back the exact drawn rect and orientation, redo brings back the mirrored
        // one, and a second undo flips back again.
        scene.area->checkUndo();
        QCOMPARE(item->penRect(), drawn);
        QCOMPARE(side(), 1);
        scene.area->checkRedo();
        QCOMPARE(item->penRect(), mirrored);
        QCOMPARE(side(), -1);
        scene.area->checkUndo();
        QCOMPARE(side(), 1);
    }

    void handlesFollowTheGeometry()
    {
        Scene scene;
        scene.area->setCurrentModule("Pen");
        drawStroke(scene, wave(20));
        PenItem *item = only<PenItem>(scene);
        QVERIFY(item);
        const int W = int(item->width()), H = int(item->height());
        const QList<QPointF> keys = item->keyPositions();
        // There are nine handles. Index 0 sits 5 pixels in from the top left, index 4 sits 5
        // pixels in from the bottom right, and index 8 sits at the centre, all truncated to whole
        // pixels; e.g. W = 215 and H = 60 give (210, 55) and (107, 30).
        QCOMPARE(keys.size(), 9);
        QCOMPARE(keys.at(0), QPointF(5, 5));
        QCOMPARE(keys.at(4), QPointF(int(W - 5.0), int(H - 5.0)));
        QCOMPARE(keys.at(8), QPointF(int(W * 0.5), int(H * 0.5)));
        // Every raw point lies inside the item.
        for (const QPointF &p : item->pointsCopy())
            QVERIFY(QRectF(0, 0, W + 1, H + 1).contains(p));
    }
};

QTEST_MAIN(TestPenItem)
#include "tst_penitem.moc"
