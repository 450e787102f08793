/*
 * Tests the scrolling-panorama capture against a helper window process that scrolls its content
 * one step per wheel notch. Each test opens a SurfacePonoramScreen, locks it onto that window
 * through findScrollRect and calls startPonoram, which returns only when the run has ended.
 * Results are read from the complete and error signals, the stitched pixmap's size and pixels, the
 * helper's final scroll position and the X server's button state, which must show no held button
 * afterwards. ChangingInput replaces the real grab-and-scroll input to force shots that cannot be
 * stitched, and stitchOffset is checked on its own as a static function.
 */
#include "capture/ponoram.h"
#include "capture/surfaceponoramscreen.h"
#include "support/capturefixtures.h"
#include "support/scrollwindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QScreen>
#include <QSignalSpy>
#include <QX11Info>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// Frame of the helper window on the desktop; inside its 1 px border 238 by 298 pixels show, which
// is where the 298 in roundCap and escapeStops comes from.
const QRect kWindow(300, 150, 240, 300);
// Content height of the helper window: scrolled to the end it sits at 900 - 300 = 600, and the
// full panorama is 898 rows once the top and bottom border rows are left out.
const int kContent = 900;

// Buttons held on the X server.
uint16_t buttonMask()
{
    // Asks the X server for the pointer state on the root window and keeps only the bits for
    // buttons 1 to 3; the xcb reply is heap memory the caller must free.
    auto *c = static_cast<xcb_connection_t *>(QX11Info::connection());
    xcb_query_pointer_reply_t *r =
        xcb_query_pointer_reply(c, xcb_query_pointer(c, xcb_window_t(QX11Info::appRootWindow())), nullptr);
    // A failed query returns all bits set, so every comparison with zero in the tests fails.
    if (!r)
        return 0xffff;
    const uint16_t mask = r->mask & (XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3);
    std::free(r);
    return mask;
}

// A window whose content jumps further than it shows at each wheel notch.
class ChangingInput : public PonoramInput
{
public:
    // grabs counts capture calls and notches counts wheel steps, so a test can tell how far a run
    // went; held follows pressLeft and releaseLeft so a test can see the button was let go.
    int grabs = 0;
    int notches = 0;
    bool held = false;
    QImage grab(const QRect &r) override
    {
        ++grabs;
        // Each notch moves the shown part 700 rows down a 2000-row strip, more than the window's
        // height, so two consecutive shots share no rows and no continuation can be found.
        return pryx::test::scrollContent(r.width(), 2000).copy(0, notches * 700, r.width(), r.height());
    }
    void pressLeft(const QPoint &) override { held = true; }
    void releaseLeft() override { held = false; }
    void wheelDown() override { ++notches; }
};

} // namespace

// init starts a fresh helper window for each test and cleanup stops it; tests that need another
// geometry or a slow window restart it themselves.
class TstSurfacePonoramScreen : public QObject
{
    Q_OBJECT

    pryx::test::ScrollWindowProcess win;
    // Core's part: the page's palette and texts.
    FakeCore core;

    // If the view is never exposed the scroll rect is left unset, so the caller's fixedRect check
    // fails.
    SurfacePonoramScreen *openOnWindow()
    {
        auto *view = new SurfacePonoramScreen(nullptr, &core);
        view->show();
        if (!QTest::qWaitForWindowExposed(view))
            return view;
        view->findScrollRect(kWindow.center().x(), kWindow.center().y());
        return view;
    }

private slots:
    void initTestCase()
    {
        // Window lookup and the button check talk to the X server directly.
        if (!QX11Info::isPlatformX11())
            QSKIP("needs an X display");
    }

    void init() { QVERIFY(win.start(kWindow, kContent, 40)); }
    void cleanup() { win.stop(); }

    void stitchOffset_data()
    {
        QTest::addColumn<int>("aFrom");
        QTest::addColumn<int>("aRows");
        QTest::addColumn<int>("bFrom");
        QTest::addColumn<int>("bRows");
        QTest::addColumn<int>("offset");
        // Both strips come from one 50 by 600 image: a covers rows aFrom to aFrom+aRows, b rows
        // bFrom to bFrom+bRows, and offset is the row of a where b begins, or -1. Here b spans 260
        // to 360 and runs past a's end at 300, so 260.
        QTest::newRow("overlap") << 0 << 300 << 260 << 100 << 260;
        QTest::newRow("one row of overlap") << 0 << 300 << 299 << 100 << 299;
        QTest::newRow("ends with the image") << 0 << 300 << 250 << 50 << 250;
        // b spans 100 to 150, wholly inside a without reaching its last row, so it continues
        // nothing; in "no overlap" b starts at 300, after a's last row 299.
        QTest::newRow("inside only: no continuation") << 0 << 300 << 100 << 50 << -1;
        QTest::newRow("no overlap") << 0 << 300 << 300 << 100 << -1;
    }
    void stitchOffset()
    {
        QFETCH(int, aFrom);
        QFETCH(int, aRows);
        QFETCH(int, bFrom);
        QFETCH(int, bRows);
        QFETCH(int, offset);
        const QImage content = pryx::test::scrollContent(50, 600);
        QCOMPARE(SurfacePonoramScreen::stitchOffset(content.copy(0, aFrom, 50, aRows),
                                                    content.copy(0, bFrom, 50, bRows)),
                 offset);
    }

    void findsTheWindowUnderThePointer()
    {
        QScopedPointer<SurfacePonoramScreen> view(openOnWindow());
        QCOMPARE(view->fixedRect(), kWindow);
        view->findScrollRect(5, 5); // the bare root window
        QCOMPARE(view->fixedRect(), QRect());
        // kWindow.bottom() is 449, the last row inside the frame, so this point still finds the
        // window.
        view->findScrollRect(kWindow.x() + 3, kWindow.bottom());
        QCOMPARE(view->fixedRect(), kWindow);
        // cleadFindScrollRect drops the found window, leaving the same empty rect as the root
        // window does.
        view->cleadFindScrollRect();
        QCOMPARE(view->fixedRect(), QRect());
    }

    // The whole content, from the first row inside the 1 px border to the
    // last one, in one image.
    void scrollsTheWindow()
    {
        QScopedPointer<SurfacePonoramScreen> view(openOnWindow());
        QCOMPARE(view->fixedRect(), kWindow);
        QSignalSpy complete(view.data(), &SurfacePonoramScreen::ponoramPixmapComplete);
        view->startPonoram();
        QCOMPARE(complete.count(), 1);
        QVERIFY(view->isFinished());
        // The helper ended at its bottom: 900 - 300 = 600.
        QCOMPARE(win.position(), kContent - kWindow.height());
        const QImage got = view->ponoramPixmap().toImage().convertToFormat(QImage::Format_RGB32);
        // The full 240 by 900 content less one row and column on each side: 238 by 898.
        const QImage want = pryx::test::scrollContent(kWindow.width(), kContent)
                                .copy(1, 1, kWindow.width() - 2, kContent - 2);
        QCOMPARE(got.size(), want.size());
        QCOMPARE(got, want);
        // The run must have released the button it pressed on the X server.
        QCOMPARE(buttonMask(), uint16_t(0));
        // Done once: a second start does nothing.
        view->startPonoram();
        QCOMPARE(complete.count(), 1);
        // After a finished run the view turns to editing: the area, the toolBar and editItem show,
        // with a rubber rect the size of the panorama.
        QTRY_VERIFY(view->paintArea());
        auto *bar = view->rootObject()->findChild<QQuickItem *>("toolBar");
        QVERIFY(bar && bar->isVisible());
        QVERIFY(view->rootObject()->findChild<QQuickItem *>("editItem")->isVisible());
        QCOMPARE(view->renderRubberRect().size(), want.size());
    }

    // A window that draws each step only 400 ms after its notch, like a busy
    // program, is followed to the end of its content all the same: the
    // panorama is as tall as the whole content.
    void slowWindowIsFollowedToItsEnd()
    {
        win.stop();
        QVERIFY(win.start(kWindow, kContent, 40, 400));
        QScopedPointer<SurfacePonoramScreen> view(openOnWindow());
        QCOMPARE(view->fixedRect(), kWindow);
        view->startPonoram();
        QVERIFY(view->isFinished());
        QCOMPARE(win.position(), kContent - kWindow.height());
        // The same 238 by 898 as with a fast window.
        QCOMPARE(view->ponoramPixmap().size(), QSize(kWindow.width() - 2, kContent - 2));
        QCOMPARE(buttonMask(), uint16_t(0));
    }

    void roundCap()
    {
        QScopedPointer<SurfacePonoramScreen> view(openOnWindow());
        // A round limit of 3 and a height limit far above the 898-row content, so only the round
        // count ends the run: 298 + 2 * 40 = 378 rows.
        view->setLimits(3, 100000);
        view->startPonoram();
        QVERIFY(view->isFinished());
        // The first shot, then two lower halves 40 rows further each.
        QCOMPARE(view->ponoramPixmap().height(), 298 + 2 * 40);
        QCOMPARE(buttonMask(), uint16_t(0));
    }

    void heightCap()
    {
        QScopedPointer<SurfacePonoramScreen> view(openOnWindow());
        // Here the height limit of 400 lies below the 898-row content, so the pixmap is cut to
        // exactly 400 rows.
        view->setLimits(1000, 400);
        view->startPonoram();
        QVERIFY(view->isFinished());
        QCOMPARE(view->ponoramPixmap().height(), 400);
    }

    void escapeStops()
    {
        QScopedPointer<SurfacePonoramScreen> view(openOnWindow());
        // Escape arrives 350 ms into the run, through the event processing the run does while
        // scrolling; the result holds at least the first 298-row shot and stops short of the full
        // 898 rows.
        QTimer::singleShot(350, view.data(), [&] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(view.data(), &press);
        });
        view->startPonoram();
        QVERIFY(view->isFinished());
        const int h = view->ponoramPixmap().height();
        QVERIFY2(h >= 298 && h < kContent - 2, qPrintable(QString::number(h)));
        QCOMPARE(buttonMask(), uint16_t(0));
    }

    void unstitchableShotFails()
    {
        QScopedPointer<SurfacePonoramScreen> view(openOnWindow());
        auto *in = new ChangingInput;
        view->setInput(in);
        QSignalSpy complete(view.data(), &SurfacePonoramScreen::ponoramPixmapComplete);
        QSignalSpy failed(view.data(), &SurfacePonoramScreen::errorGlueImage);
        view->startPonoram();
        // One notch, two grabs of the first shot and two of the second, 4 in all; the failure
        // leaves the button released and the view neither finished nor scrolling.
        QCOMPARE(failed.count(), 1);
        QCOMPARE(complete.count(), 0);
        // Each shot is looked at twice (it must hold still); the second
        // shot does not stitch and ends the run.
        QCOMPARE(in->notches, 1);
        QCOMPARE(in->grabs, 4);
        QVERIFY(!in->held);
        QVERIFY(!view->isFinished());
        QVERIFY(!view->isScrolling());
    }

    // A window too narrow or too low to grab ends the run as a failure:
    // no press, no grab, no panorama.
    void tooSmallWindowFails_data()
    {
        QTest::addColumn<QRect>("geometry");
        // With the 1 px border on each side, a 2 px wide window has no columns left to grab.
        QTest::newRow("2 px wide") << QRect(300, 150, 2, 300);
        QTest::newRow("7 px high") << QRect(300, 150, 240, 7);
    }
    void tooSmallWindowFails()
    {
        QFETCH(QRect, geometry);
        win.stop();
        QVERIFY(win.start(geometry, kContent, 40));
        // Built by hand rather than through openOnWindow, so a failed exposure stops the test and
        // the rect is sought at this geometry's centre.
        QScopedPointer<SurfacePonoramScreen> view(new SurfacePonoramScreen(nullptr, &core));
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.data()));
        view->findScrollRect(geometry.center().x(), geometry.center().y());
        QCOMPARE(view->fixedRect(), geometry);
        auto *in = new ChangingInput;
        view->setInput(in);
        QSignalSpy complete(view.data(), &SurfacePonoramScreen::ponoramPixmapComplete);
        QSignalSpy failed(view.data(), &SurfacePonoramScreen::errorGlueImage);
        view->startPonoram();
        QCOMPARE(failed.count(), 1);
        QCOMPARE(complete.count(), 0);
        // No grab at all: the size check comes before any press or shot.
        QCOMPARE(in->grabs, 0);
        QVERIFY(!in->held);
        QVERIFY(!view->isFinished());
        QVERIFY(!view->isScrolling());
    }

    // Inside the loop's event processing a second start runs no second loop.
    void noNestedStart()
    {
        QScopedPointer<SurfacePonoramScreen> view(openOnWindow());
        QSignalSpy complete(view.data(), &SurfacePonoramScreen::ponoramPixmapComplete);
        bool scrolling = false;
        int during = -1;
        // A zero timer fires inside the running loop's event processing; there the view reports
        // scrolling, and a second start returns without completing anything.
        QTimer::singleShot(0, view.data(), [&] {
            scrolling = view->isScrolling();
            view->startPonoram();
            during = complete.count();
        });
        view->startPonoram();
        QVERIFY(scrolling);
        QCOMPARE(during, 0);
        QCOMPARE(complete.count(), 1);
        QCOMPARE(view->ponoramPixmap().height(), kContent - 2);
    }

    void toolbarScreen()
    {
        SurfacePonoramScreen view(nullptr, &core);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // A rect on the primary screen maps to that screen's geometry; one off every screen maps
        // to an empty rect.
        QCOMPARE(view.toolbarScreen(10, 10, 100, 100), screen);
        QCOMPARE(view.toolbarScreen(-500, -500, 100, 100), QRect());
    }
};

PRYX_SCROLL_TEST_MAIN(TstSurfacePonoramScreen)
#include "tst_surfaceponoramscreen.moc"
