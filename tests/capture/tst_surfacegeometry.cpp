// Multi-screen geometry of the capture surface, as tables over screen rectangles.
#include "capture/surfacegeometry.h"

#include <QtTest>

using namespace pryx::capture;
using Screens = QVector<QRect>;
// Registering the vector type lets the data functions below use QVector<QRect> as a QTest column
// type.
Q_DECLARE_METATYPE(Screens)

class TstSurfaceGeometry : public QObject
{
    Q_OBJECT
private slots:
    void unionOfScreens_data()
    {
        QTest::addColumn<Screens>("screens");
        QTest::addColumn<QRect>("expected");
        // An empty screen list is expected to give a null QRect, not a zero rectangle at the
        // origin.
        QTest::newRow("none") << Screens{} << QRect();
        QTest::newRow("one") << Screens{QRect(0, 0, 1920, 1080)} << QRect(0, 0, 1920, 1080);
        // Widths add up (1920 + 1280 = 3200), and the height is the taller screen's 1080.
        QTest::newRow("side by side, different heights")
            << Screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)} << QRect(0, 0, 3200, 1080);
        // The span runs from −1280 to 1920, so the width is 3200. The left screen's y range
        // 56..1080 stays within the primary's 0..1080, so the top stays 0.
        QTest::newRow("left of primary (negative x)")
            << Screens{QRect(0, 0, 1920, 1080), QRect(-1280, 56, 1280, 1024)} << QRect(-1280, 0, 3200, 1080);
        QTest::newRow("stacked vertically")
            << Screens{QRect(0, 0, 1920, 1080), QRect(0, 1080, 2560, 1440)} << QRect(0, 0, 2560, 2520);
        // Left is 100, top 0, right 1924 + 640 = 2564 (width 2464), and bottom is the largest of
        // 800, 968 and 480, so 968.
        QTest::newRow("three, not touching 0,0")
            << Screens{QRect(100, 200, 800, 600), QRect(900, 200, 1024, 768), QRect(1924, 0, 640, 480)}
            << QRect(100, 0, 2464, 968);
    }
    void unionOfScreens()
    {
        QFETCH(Screens, screens);
        QFETCH(QRect, expected);
        QCOMPARE(unionOf(screens), expected);
    }

    void pageMapping_data()
    {
        QTest::addColumn<QRect>("desktop");
        QTest::addColumn<QPoint>("page");
        QTest::addColumn<QPoint>("screen");
        QTest::newRow("origin") << QRect(0, 0, 3200, 1080) << QPoint(10, 20) << QPoint(10, 20);
        QTest::newRow("negative desktop") << QRect(-1280, -200, 3200, 1280) << QPoint(0, 0) << QPoint(-1280, -200);
        // Page coordinates are offsets from the desktop's top-left: (799, 599) + (100, 50) = (899,
        // 649).
        QTest::newRow("offset desktop") << QRect(100, 50, 800, 600) << QPoint(799, 599) << QPoint(899, 649);
    }
    void pageMapping()
    {
        QFETCH(QRect, desktop);
        QFETCH(QPoint, page);
        QFETCH(QPoint, screen);
        // One row checks both directions and the rectangle overload, so the two mappings must stay
        // exact inverses.
        QCOMPARE(pageToScreen(page, desktop), screen);
        QCOMPARE(screenToPage(screen, desktop), page);
        QCOMPARE(pageToScreen(QRect(page, QSize(5, 6)), desktop), QRect(screen, QSize(5, 6)));
    }

    void screensInPageCoordinates()
    {
        const Screens s{QRect(0, 0, 1920, 1080), QRect(-1280, 56, 1280, 1024)};
        const QRect desk = unionOf(s);
        // Subtracting the union's top-left (−1280, 0) moves the primary to x 1280 and the left
        // screen to x 0.
        QCOMPARE(screensInPage(s, desk), (Screens{QRect(1280, 0, 1920, 1080), QRect(0, 56, 1280, 1024)}));
    }

    // On a scaled display the page has fewer pixels than the desktop: each
    // monitor maps to the page pixels it shows, monitors side by side stay
    // side by side, and whole page pixels map back to device pixels.
    void scaledPage_data()
    {
        QTest::addColumn<QRect>("desktop");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QRect>("device");
        QTest::addColumn<QRect>("page");
        const QRect desk(0, 0, 3520, 1080);
        QTest::newRow("1: unchanged") << desk << 1.0 << QRect(1920, 0, 1600, 900) << QRect(1920, 0, 1600, 900);
        // At ratio 2 every coordinate halves: 1920 → 960, 1600 × 900 → 800 × 450.
        QTest::newRow("2: right monitor") << desk << 2.0 << QRect(1920, 0, 1600, 900) << QRect(960, 0, 800, 450);
        QTest::newRow("2: a selection") << desk << 2.0 << QRect(300, 200, 700, 400) << QRect(150, 100, 350, 200);
        // The offset from the desktop's top-left is (1280, 40), which halves to (640, 20); the
        // size halves to 960 × 540.
        QTest::newRow("2: desktop left of 0") << QRect(-1280, -40, 3200, 1120) << 2.0
                                              << QRect(0, 0, 1920, 1080) << QRect(640, 20, 960, 540);
        QTest::newRow("1.5: left monitor") << desk << 1.5 << QRect(0, 0, 1920, 1080) << QRect(0, 0, 1280, 720);
        // 1920 / 1.5 = 1280, so this monitor's page rect starts exactly where the left one ends.
        // Its width of 1600 / 1.5 ≈ 1066.7 is expected as 1067.
        QTest::newRow("1.5: right monitor starts where the left ends")
            << desk << 1.5 << QRect(1920, 0, 1600, 900) << QRect(1280, 0, 1067, 600);
    }
    void scaledPage()
    {
        QFETCH(QRect, desktop);
        QFETCH(qreal, ratio);
        QFETCH(QRect, device);
        QFETCH(QRect, page);
        QCOMPARE(deviceToPage(device, desktop, ratio), page);
        // A one-device-pixel step moves the page point by int(1 / ratio): 1 at ratio 1, and 0 at
        // ratios 2 and 1.5.
        QCOMPARE(deviceToPage(device.topLeft() + QPoint(1, 1), desktop, ratio),
                 page.topLeft() + QPoint(int(1 / ratio), int(1 / ratio)));
        // The page size must equal the mapped size of the whole desktop, so both paths have to
        // round the same way.
        QCOMPARE(pageSize(desktop, ratio), deviceToPage(desktop, desktop, ratio).size());
        // The round trip is only required for whole ratios; at 1.5 the width of 1067 maps back to
        // 1600.5, not 1600.
        if (ratio == qRound(ratio))
            QCOMPARE(pageToDevice(page, desktop, ratio), device);
    }

    void selectionScreen_data()
    {
        QTest::addColumn<Screens>("screens");
        QTest::addColumn<QRect>("selection");
        QTest::addColumn<int>("index");
        const Screens side{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
        QTest::newRow("on first") << side << QRect(100, 100, 200, 200) << 0;
        QTest::newRow("on second") << side << QRect(2000, 100, 200, 200) << 1;
        // The selection spans 1800..2200, so its centre x of 2000 lies on the second screen
        // although the selection starts on the first.
        QTest::newRow("centre decides") << side << QRect(1800, 100, 400, 100) << 1;
        // The centre (2050, 1035) is below the 1024-high right screen, yet index 1 is still
        // expected.
        QTest::newRow("centre in the gap under the smaller screen")
            << side << QRect(2000, 1000, 100, 70) << 1;
        // A selection that no screen is near gives −1.
        QTest::newRow("outside all") << side << QRect(5000, 5000, 10, 10) << -1;
    }
    void selectionScreen()
    {
        QFETCH(Screens, screens);
        QFETCH(QRect, selection);
        QFETCH(int, index);
        QCOMPARE(screenOfSelection(screens, selection), index);
    }

    // The toolbar stays on the selection's own monitor, also when monitors
    // are stacked vertically (the lower one's bottom is not its height).
    void toolbar_data()
    {
        QTest::addColumn<Screens>("screens");
        QTest::addColumn<QRect>("selection");
        QTest::addColumn<QPoint>("expected");
        const QSize tb(400, 105);
        // The size is passed literally in toolbar(); this constant goes unused.
        Q_UNUSED(tb)
        const Screens one{QRect(0, 0, 1920, 1080)};
        // The bar is right-aligned with the selection (1100 − 400 = 700) and placed just under it
        // at 711.
        QTest::newRow("below the selection") << one << QRect(500, 300, 600, 400) << QPoint(700, 711);
        // Right-aligning would give x −200, so it is raised to 10.
        QTest::newRow("raised to 10 at the left") << one << QRect(0, 100, 200, 200) << QPoint(10, 311);
        // Right-aligning would give 1520; keeping 30 from the screen edge gives 1920 − 30 − 400 =
        // 1490.
        QTest::newRow("kept 30 from the right") << one << QRect(1700, 100, 220, 200) << QPoint(1490, 311);
        // There is no room below, so the bar goes 10 to the right of the selection (500 + 10) with
        // its bottom on the screen's (1080 − 105 = 975).
        QTest::newRow("right of it at the bottom") << one << QRect(100, 500, 400, 580) << QPoint(510, 975);
        QTest::newRow("left of it at the bottom") << one << QRect(1500, 500, 420, 580) << QPoint(1090, 975);
        QTest::newRow("above it") << one << QRect(0, 400, 1920, 680) << QPoint(10, 292);
        // The bar goes inside the corner: 1920 − 400 − 10 = 1510 and 1080 − 105 − 10 = 965.
        QTest::newRow("corner for the full screen") << one << QRect(0, 0, 1920, 1080) << QPoint(1510, 965);

        const Screens stacked{QRect(0, 0, 1920, 1080), QRect(0, 1080, 1280, 1024)};
        QTest::newRow("stacked: lower monitor, below the selection")
            << stacked << QRect(100, 1200, 500, 300) << QPoint(200, 1511);
        // Right-aligning gives 880, but 30 from the lower monitor's own right edge gives 1280 − 30
        // − 400 = 850.
        QTest::newRow("stacked: lower monitor, its own right edge")
            << stacked << QRect(900, 1200, 380, 300) << QPoint(850, 1511);
        // Placing the bar below would put it on the lower monitor, so it goes beside the selection
        // at (510, 975) instead.
        QTest::newRow("stacked: upper monitor bottom goes beside, not onto the lower")
            << stacked << QRect(100, 600, 400, 480) << QPoint(510, 975);
        // Corner of the lower monitor: 1280 − 410 = 870 and 1080 + 1024 − 115 = 1989.
        QTest::newRow("stacked: full lower monitor, its corner")
            << stacked << QRect(0, 1080, 1280, 1024) << QPoint(870, 1989);

        const Screens side{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
        // The bottom used is this monitor's 1024, not 1080: 1024 − 105 = 919.
        QTest::newRow("side: smaller right monitor keeps its bottom")
            << side << QRect(2000, 600, 400, 424) << QPoint(2410, 919);
        // Right-aligning would give 1720 on the left monitor, so x becomes this monitor's left
        // edge + 10.
        QTest::newRow("side: bar does not cross onto the left monitor")
            << side << QRect(1920, 100, 200, 200) << QPoint(1930, 311);
        // A small monitor at a large scale: narrower than the bar and its margins.
        const Screens narrow{QRect(0, 0, 1920, 1080), QRect(1920, 0, 420, 450)};
        // The 420-wide monitor cannot fit 400 plus margins, so the bar sits flush at its left
        // edge, 1920.
        QTest::newRow("narrow: bar keeps to the monitor's left edge")
            << narrow << QRect(1950, 100, 200, 200) << QPoint(1920, 311);
    }
    void toolbar()
    {
        QFETCH(Screens, screens);
        QFETCH(QRect, selection);
        QFETCH(QPoint, expected);
        const QPoint p = toolbarPosition(selection, QSize(400, 105), screens);
        QCOMPARE(p, expected);
        // The whole bar lies on one monitor: the selection's.
        const int idx = screenOfSelection(screens, selection);
        // This check indexes with the result, so every row's selection must resolve to a screen
        // (index ≥ 0).
        QVERIFY(screens[idx].contains(QRect(p, QSize(400, 105))));
    }

    // The magnifier (80 x 80 here) stays on the monitor under the cursor:
    // 1920x1080 on the left, the shorter 1600x900 on the right.
    void magnifier_data()
    {
        QTest::addColumn<QPoint>("base");
        QTest::addColumn<QPoint>("cursor");
        QTest::addColumn<QPoint>("expected");
        // With room on both sides, the magnifier sits 10 right of and below the cursor.
        QTest::newRow("beside the cursor") << QPoint(500, 500) << QPoint(500, 500) << QPoint(510, 510);
        // Below, 890 + 80 would pass the right monitor's 900, and the expected point is the cursor
        // − (90, 90).
        QTest::newRow("right monitor, near its bottom") << QPoint(2500, 880) << QPoint(2500, 880)
                                                        << QPoint(2410, 790);
        QTest::newRow("left monitor, by the right one") << QPoint(1900, 1000) << QPoint(1900, 1000)
                                                         << QPoint(1810, 910);
        // To the right, 3510 + 80 passes 3520, and the expected point is again the cursor − (90,
        // 90).
        QTest::newRow("selection corner on the right, cursor there") << QPoint(3500, 300) << QPoint(3500, 300)
                                                                     << QPoint(3410, 210);
        // Flipping left would give x 1835, which lies on the other monitor, so x is held at the
        // right monitor's left edge, 1920.
        QTest::newRow("flipped past the top-left corner") << QPoint(1925, 895) << QPoint(1925, 895)
                                                          << QPoint(1920, 805);
    }
    void magnifier()
    {
        QFETCH(QPoint, base);
        QFETCH(QPoint, cursor);
        QFETCH(QPoint, expected);
        const Screens side{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1600, 900)};
        const QPoint p = pryx::capture::magnifierPosition(base, QSize(80, 80), cursor, side);
        QCOMPARE(p, expected);
        // The magnifier must lie wholly on the monitor that screenAt reports for the cursor.
        QVERIFY(side[pryx::capture::screenAt(side, cursor)].contains(QRect(p, QSize(80, 80))));
    }
};

// A GUI-less main suffices because these functions only compute rectangles and points.
QTEST_GUILESS_MAIN(TstSurfaceGeometry)
#include "tst_surfacegeometry.moc"
