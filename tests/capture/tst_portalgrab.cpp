// A real pryx in a Wayland session as X11 programs see it: the X root window
// holds no picture of the screen (a blank X server here), and the desktop's
// screenshot portal answers on the session bus (a stand-in on a private bus,
// answering with a picture this test made). The capture surface and the
// quick capture show and upload exactly that picture; a portal that is
// missing, refuses, is denied or never answers gives one message and no
// capture at all.

#include <QDir>
#include <QScreen>
#include <QX11Info>
#include <QtTest>

#include <xcb/xcb.h>

#include "core/base/paths.h"
#include "core/base/setting.h"
#include "support/portalstandin.h"
#include "support/pryxchild.h"
#include "support/standin.h"
#include "support/testsupport.h"
#include "support/wmdesktop.h"
#include "support/xkeyclient.h"

using pryx::test::waitUntil;

namespace {

const QByteArray kLoop = "About to start main event loop";
const QByteArray kError = "Core::showErrorWidget";
const QByteArray kSurfaceGone = "SurfaceWidget::~SurfaceWidget";
const QRgb kToolbarColour = 0x25282c;
const int kTimeoutMs = 2000;

// A picture no X server shows by itself: every pixel a colour of its own
// neighbourhood, none black.
QImage pattern(const QSize &size)
{
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb((x * 7 + y * 3) & 0xff, (x ^ y) & 0xff, 0x40 | ((x / 16 + y / 16) & 0xbf));
    }
    return img;
}

// The same picture as a compositor drawing at twice the scale gives it.
QImage doubled(const QImage &img) { return img.scaled(img.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation); }

QImage rootPixels()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// Shown windows directly on the root that cover the whole screen: the
// capture surface.
int surfacesShown()
{
    auto *c = static_cast<xcb_connection_t *>(QX11Info::connection());
    const QSize screen = QGuiApplication::primaryScreen()->size();
    int n = 0;
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, QX11Info::appRootWindow()), nullptr);
    if (!tree)
        return -1;
    const xcb_window_t *kids = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        xcb_get_window_attributes_reply_t *a =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, kids[i]), nullptr);
        xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(c, xcb_get_geometry(c, kids[i]), nullptr);
        if (a && g && a->map_state == XCB_MAP_STATE_VIEWABLE && g->x == 0 && g->y == 0
            && g->width == screen.width() && g->height == screen.height())
            ++n;
        std::free(a);
        std::free(g);
    }
    std::free(tree);
    return n;
}

// Pixels of `shown` that differ from `expected`, other than in `allowed`.
int differences(const QImage &shown, const QImage &expected, const QRegion &allowed)
{
    if (shown.size() != expected.size())
        return -1;
    int n = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if ((shown.pixel(x, y) & 0xffffff) != (expected.pixel(x, y) & 0xffffff) && !allowed.contains(QPoint(x, y)))
                ++n;
    return n;
}

QStringList captureFiles() { return QDir(pryx::tmpPath()).entryList({"*.png", "*.jpg"}, QDir::Files); }

} // namespace

class TestPortalGrab : public QObject
{
    Q_OBJECT

    pryx::test::StandIn service_;
    pryx::test::PortalStandIn portal_;
    pryx::test::RunningChild pryx_;
    QProcessEnvironment env_;
    QImage picture_;

    int written(const QByteArray &text)
    {
        while (pryx_.process().waitForReadyRead(50)) {
        }
        return pryx_.count(text);
    }

    // What a desktop shortcut does: a second start hands its command to the
    // running program and ends.
    bool command(const QString &option)
    {
        const pryx::test::ChildResult r = pryx::test::runChild(pryx::test::programPath(), {option}, 15000, env_);
        return r.exitCode == 0 && !r.timedOut;
    }

    // The image of the upload (PUT) that arrives after `before` requests.
    QImage uploadedAfter(int before)
    {
        QImage found;
        (void)QTest::qWaitFor(
            [&] {
                const QVector<pryx::test::StandInRequest> all = service_.requests();
                for (int i = before; i < all.size() && found.isNull(); ++i)
                    if (all[i].method == "PUT")
                        found = QImage::fromData(all[i].body, "PNG");
                return !found.isNull();
            },
            15000);
        return found.convertToFormat(QImage::Format_RGB32);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(service_.start(), qPrintable(service_.error()));
        QVERIFY2(portal_.startBus(), qPrintable(portal_.error()));
        QVERIFY2(portal_.startPortal(), qPrintable(portal_.error()));
        Setting *s = Setting::instance();
        s->setValue("token", "test-token");
        s->setValue("qualityImage", "2");
        s->setValue("showMagnifier", "0");
        s->setValue("showCloseSurfaceWindow", "0");
        s->setValue("showActiveWindow", "0");
        s->setValue("useSaveScreen", "0");
        QVERIFY(s->flush());
        picture_ = pattern(QGuiApplication::primaryScreen()->size());

        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("DBUS_SESSION_BUS_ADDRESS", portal_.address());
        env_.insert("XDG_SESSION_TYPE", "wayland");
        env_.insert("WAYLAND_DISPLAY", "wayland-pryx-test");
        env_.insert("PRYX_API_HOST", service_.host());
        env_.insert("PRYX_PORTAL_TIMEOUT_MS", QString::number(kTimeoutMs));
        QVERIFY(pryx_.start(pryx::test::programPath(), {"-debug"}, env_));
        QVERIFY2(pryx_.waitFor(kLoop, 15000), pryx_.output().constData());
        // The X root itself is black: whatever the program shows of the
        // screen comes from the portal.
        QCOMPARE(rootPixels().pixel(10, 10) & 0xffffff, 0u);
    }

    void cleanupTestCase() { pryx_.stop(); }

    void cleanup()
    {
        if (QTest::currentTestFailed())
            fprintf(stderr, "--- pryx output (last part) ---\n%s\n---\n", pryx_.output().right(6000).constData());
    }

    // Under Wayland the program says once that its hotkeys do not reach
    // native windows and how to bind its commands instead.
    void hotkeysSayHowToBindTheCommands()
    {
        QVERIFY(pryx_.waitFor("Core::showTrayMessage", 5000));
        QCOMPARE(written("bind \\\"pryx -screen\\\", \\\"pryx -full-screen\\\" and \\\"pryx -quick-screen\\\""), 2);
    }

    // The quick capture uploads the portal's picture, pixel for pixel, also
    // when the compositor draws at twice the scale of the X screens.
    void quickCaptureUploadsThePortalPicture_data()
    {
        QTest::addColumn<int>("scale");
        QTest::newRow("picture at the screen's size") << 1;
        QTest::newRow("picture at twice the screen's size") << 2;
    }
    void quickCaptureUploadsThePortalPicture()
    {
        QFETCH(int, scale);
        QVERIFY(portal_.answerWith(scale == 1 ? picture_ : doubled(picture_)));
        const int requests = portal_.log().size();
        const int before = service_.requests().size();
        QVERIFY(command("-quick-screen"));
        const QImage uploaded = uploadedAfter(before);
        QCOMPARE(uploaded.size(), picture_.size());
        QCOMPARE(differences(uploaded, picture_, QRegion()), 0);

        // One request, without asking the user, on the path the program
        // listened on; the picture file made for it is gone.
        const QVector<QJsonObject> log = portal_.log();
        QCOMPARE(log.size(), requests + 1);
        const QJsonObject options = log.last().value("options").toObject();
        QCOMPARE(options.value("interactive").toBool(true), false);
        QVERIFY(log.last().value("path").toString().endsWith("/" + options.value("handle_token").toString()));
        QVERIFY(waitUntil([this] { return portal_.picturesLeft().isEmpty(); }, 3000));
        QCOMPARE(written(kError), 0);
    }

    // The surface shows the portal's picture, and accepting the whole screen
    // uploads exactly it.
    void surfaceShowsAndUploadsThePortalPicture()
    {
        QVERIFY(portal_.answerWith(picture_));
        const int gone = written(kSurfaceGone);
        const int before = service_.requests().size();
        QVERIFY(command("-full-screen"));
        QVERIFY(waitUntil([] { return surfacesShown() == 1; }, 10000));
        // On screen: the picture, but for the toolbar and the selection's
        // one-pixel guides along the top and left edges.
        QImage shown;
        QRegion allowed;
        (void)QTest::qWaitFor(
            [&] {
                shown = rootPixels();
                const QRect toolbar = pryx::test::boundsOfColour(shown, kToolbarColour);
                allowed = QRegion(toolbar.adjusted(-1, -1, 1, 1)) + QRect(0, 0, shown.width(), 1)
                          + QRect(0, 0, 1, shown.height());
                return !toolbar.isNull() && differences(shown, picture_, allowed) == 0;
            },
            10000);
        QVERIFY(!pryx::test::boundsOfColour(shown, kToolbarColour).isNull());
        QCOMPARE(differences(shown, picture_, allowed), 0);

        pryx::test::XKeyClient keys;
        QVERIFY(keys.isOpen());
        keys.chord({0xffe3, 0xff0d});   // Ctrl+Return: upload
        const QImage uploaded = uploadedAfter(before);
        QCOMPARE(uploaded.size(), picture_.size());
        QCOMPARE(differences(uploaded, picture_, QRegion()), 0);
        QVERIFY(pryx_.waitFor(kSurfaceGone, 5000, gone + 1));
        QCOMPARE(written(kError), 0);
    }

    // Without a picture from the portal: one message saying why, no surface,
    // no file, no upload; the program goes on.
    void noPortalPictureCapturesNothing_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("why");
        const QList<QPair<QString, QByteArray>> answers = {
            {"refuse", "the desktop's screenshot portal refused"},
            {"deny", "taking a screenshot was not allowed"},
            {"silent", "did not answer within 2 seconds"},
            {"absent", "offers no screenshot portal"},
        };
        for (const auto &a : answers)
            for (const char *command : {"-quick-screen", "-full-screen"})
                QTest::addRow("%s, %s", qPrintable(a.first), command) << a.first << QString(command) << a.second;
    }
    void noPortalPictureCapturesNothing()
    {
        QFETCH(QString, answer);
        QFETCH(QString, command);
        QFETCH(QByteArray, why);
        if (answer == "absent")
            portal_.stopPortal();
        else
            QVERIFY(portal_.answerWith(answer));
        const int errors = written(kError);
        const int said = written(why);
        const int requests = service_.requests().size();
        const QStringList files = captureFiles();
        QElapsedTimer t;
        t.start();
        QVERIFY(this->command(command));
        QVERIFY(pryx_.waitFor(why, kTimeoutMs + 8000, said + 1));
        if (answer == "silent")
            QVERIFY2(t.elapsed() >= kTimeoutMs - 200, qPrintable(QString::number(t.elapsed())));
        QTest::qWait(500);
        QCOMPARE(written(kError), errors + 1);
        QCOMPARE(written(why), said + 1);
        QCOMPARE(surfacesShown(), 0);
        QCOMPARE(captureFiles(), files);
        QCOMPARE(service_.requests().size(), requests);
        QVERIFY(pryx_.running());
        if (answer == "silent") {
            // The request that was given up is closed at the portal.
            const QVector<QJsonObject> log = portal_.log();
            QVERIFY(!log.isEmpty());
            QVERIFY(waitUntil([&] { return portal_.log().last().contains("closed"); }, 3000));
        }
    }
};

QTEST_MAIN(TestPortalGrab)
#include "tst_portalgrab.moc"
