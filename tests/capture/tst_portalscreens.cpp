// A Wayland session on two monitors of different sizes (the desktop harness:
// 1920x1080 and 1600x900 beside it), with each way a desktop asks programs
// to scale: a real pryx takes the screen's contents from the screenshot
// portal (a stand-in on a private session bus) and lays them over the
// monitors as it lays the X screen's own pixels: the quick and the full
// capture upload the portal's picture over each monitor, pixel for pixel,
// black where no monitor is, also when the compositor draws the picture at
// twice the scale.

#include <QtTest>

#include <cstring>

#include "core/base/setting.h"
#include "support/portalstandin.h"
#include "support/pryxchild.h"
#include "support/standin.h"
#include "support/testsupport.h"
#include "support/wmdesktop.h"
#include "support/xkeyclient.h"

using pryx::test::WmDesktop;
using pryx::test::waitUntil;

namespace {

WmDesktop *g_desk = nullptr;
QString g_skip;

const QByteArray kLoop = "About to start main event loop";
const QByteArray kSurfaceGone = "SurfaceWidget::~SurfaceWidget";

// Every pixel a colour of its own neighbourhood, none black.
QImage pattern(const QSize &size)
{
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb(0x80 | ((x * 7 + y * 3) & 0x7f), (x * 5 ^ y * 11) & 0xff, 0x40 | ((x + y * 13) & 0xbf));
    }
    return img;
}

// The picture as the program must hand it on: black outside the monitors.
QImage overMonitors(const QImage &picture)
{
    QImage out(picture.size(), QImage::Format_RGB32);
    out.fill(Qt::black);
    for (const QRect &m : WmDesktop::monitors())
        for (int y = m.top(); y <= m.bottom(); ++y)
            std::memcpy(out.scanLine(y) + m.left() * 4, picture.constScanLine(y) + m.left() * 4,
                        size_t(m.width()) * 4);
    return out;
}

struct Scaling
{
    QStringList environment;   // NAME=value
};

} // namespace

Q_DECLARE_METATYPE(Scaling)

class TestPortalScreens : public QObject
{
    Q_OBJECT

    pryx::test::StandIn service_;
    pryx::test::PortalStandIn portal_;
    pryx::test::RunningChild pryx_;
    pryx::test::XKeyClient *keys_ = nullptr;
    QProcessEnvironment env_;
    QImage picture_;
    int starts_ = 0;

    int written(const QByteArray &text)
    {
        while (pryx_.process().waitForReadyRead(50)) {
        }
        return pryx_.count(text);
    }

    bool command(const QString &option)
    {
        const pryx::test::ChildResult r = pryx::test::runChild(pryx::test::programPath(), {option}, 15000, env_);
        if (r.exitCode != 0 || r.timedOut)
            qWarning("pryx %s: exit %d%s\n%s%s", qPrintable(option), r.exitCode, r.timedOut ? ", timed out" : "",
                     r.out.constData(), r.err.constData());
        return r.exitCode == 0 && !r.timedOut;
    }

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
            20000);
        return found.convertToFormat(QImage::Format_RGB32);
    }

    // Pixels of `got` that differ from `expected`; -1 for another size.
    static long differences(const QImage &got, const QImage &expected)
    {
        if (got.size() != expected.size())
            return -1;
        long n = 0;
        for (int y = 0; y < got.height(); ++y) {
            const auto *a = reinterpret_cast<const QRgb *>(got.constScanLine(y));
            const auto *b = reinterpret_cast<const QRgb *>(expected.constScanLine(y));
            for (int x = 0; x < got.width(); ++x)
                n += (a[x] & 0xffffff) != (b[x] & 0xffffff);
        }
        return n;
    }

private slots:
    void initTestCase()
    {
        if (!g_skip.isEmpty())
            QSKIP(qPrintable(g_skip));
        QVERIFY2(service_.start(), qPrintable(service_.error()));
        QVERIFY2(portal_.startBus(), qPrintable(portal_.error()));
        QVERIFY2(portal_.startPortal(), qPrintable(portal_.error()));
        keys_ = new pryx::test::XKeyClient;
        QVERIFY(keys_->isOpen());
        Setting *s = Setting::instance();
        s->setValue("token", "test-token");
        s->setValue("qualityImage", "2");
        s->setValue("showMagnifier", "0");
        s->setValue("showCloseSurfaceWindow", "0");
        s->setValue("showActiveWindow", "0");
        s->setValue("useSaveScreen", "0");
        s->setValue("max_post_size", "1000000000");
        QVERIFY(s->flush());
        picture_ = pattern(WmDesktop::desktop().size());
    }

    void cleanupTestCase()
    {
        pryx_.stop();
        delete keys_;
    }

    void cleanup()
    {
        if (QTest::currentTestFailed())
            fprintf(stderr, "--- pryx output (last part) ---\n%s\n---\n", pryx_.output().right(6000).constData());
    }

    void capturesLayThePortalPictureOverTheMonitors_data()
    {
        QTest::addColumn<Scaling>("scaling");
        QTest::addColumn<int>("pictureScale");
        QTest::newRow("no scaling") << Scaling{} << 1;
        QTest::newRow("no scaling, picture at twice the size") << Scaling{} << 2;
        QTest::newRow("QT_SCALE_FACTOR=2") << Scaling{{"QT_SCALE_FACTOR=2"}} << 1;
        QTest::newRow("QT_SCREEN_SCALE_FACTORS 2 and 1, picture at twice the size")
            << Scaling{{"QT_SCREEN_SCALE_FACTORS=2;1"}} << 2;
    }
    void capturesLayThePortalPictureOverTheMonitors()
    {
        QFETCH(Scaling, scaling);
        QFETCH(int, pictureScale);
        const QImage answer = pictureScale == 1 ? picture_
                                                : picture_.scaled(picture_.size() * pictureScale,
                                                                  Qt::IgnoreAspectRatio, Qt::FastTransformation);
        QVERIFY(portal_.answerWith(answer));
        const QImage expected = overMonitors(picture_);

        pryx_.stop();
        // The output of every start adds up.
        const int started = starts_++;
        env_ = g_desk->environment();
        for (const QString &kv : scaling.environment)
            env_.insert(kv.section('=', 0, 0), kv.section('=', 1));
        env_.insert("DBUS_SESSION_BUS_ADDRESS", portal_.address());
        env_.insert("XDG_SESSION_TYPE", "wayland");
        env_.insert("WAYLAND_DISPLAY", "wayland-pryx-test");
        env_.insert("PRYX_API_HOST", service_.host());
        QVERIFY(pryx_.start(pryx::test::programPath(), {"-debug"}, env_));
        QVERIFY2(pryx_.waitFor(kLoop, 15000, started + 1), pryx_.output().right(3000).constData());

        // The quick capture.
        int before = service_.requests().size();
        QVERIFY(command("-quick-screen"));
        QImage got = uploadedAfter(before);
        QCOMPARE(got.size(), expected.size());
        QCOMPARE(differences(got, expected), 0L);

        // The full capture: the surface over both monitors, all of it accepted.
        const int gone = written(kSurfaceGone);
        before = service_.requests().size();
        QVERIFY(command("-full-screen"));
        QVERIFY(waitUntil([this] { return g_desk->windowsOverDesktop(pryx_.pid()) == 1; }, 10000));
        g_desk->settledGrab();
        keys_->chord({0xffe3, 0xff0d});   // Ctrl+Return
        got = uploadedAfter(before);
        QCOMPARE(got.size(), expected.size());
        QCOMPARE(differences(got, expected), 0L);
        QVERIFY(pryx_.waitFor(kSurfaceGone, 10000, gone + 1));
    }
};

int main(int argc, char **argv)
{
    return pryx::test::execOnDesktop<TestPortalScreens>(argc, argv, g_desk, g_skip);
}

#include "tst_portalscreens.moc"
