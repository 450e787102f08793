// What the user waits for after a key, Pryx against Flameshot on the same
// display in the same run, taking turns, at least five pairs:
// - hotkey to capture surface: Pryx's region hotkey typed on the X server
//   (XTest) against the command a desktop binds Flameshot's key to
//   (`flameshot gui`, its daemon running), each to a window over the whole
//   desktop that the server shows; closed with Escape;
// - hotkey to file: Pryx's quick-capture hotkey to the complete PNG of the
//   whole desktop in its temporary folder (its upload goes nowhere: the
//   file stays for the save question) against `flameshot full --path`,
//   with the fractal of the PNG benchmark on the root window.
// Both run as a user runs them: no QT_QUICK_BACKEND.
//   build/bench/bench_hotkey [pairs]

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/benchsupport.h"
#include "core/base/paths.h"
#include "core/base/setting.h"
#include "support/pryxchild.h"
#include "support/testsupport.h"
#include "support/xkeyclient.h"

namespace {

const uint32_t kControl = 0xffe3, kShift = 0xffe1, kPrint = 0xff61, kEscape = 0xff1b;
const unsigned long kRestMs = 12000;

// A viewable top-level window covering the whole root window.
bool desktopWindowShown(xcb_connection_t *c)
{
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr);
    if (!tree)
        return false;
    bool found = false;
    const xcb_window_t *kids = xcb_query_tree_children(tree);
    for (int i = xcb_query_tree_children_length(tree) - 1; i >= 0 && !found; --i) {
        xcb_get_window_attributes_reply_t *a =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, kids[i]), nullptr);
        const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(a);
        if (!viewable)
            continue;
        xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(c, xcb_get_geometry(c, kids[i]), nullptr);
        found = g && g->width >= screen->width_in_pixels && g->height >= screen->height_in_pixels;
        std::free(g);
    }
    std::free(tree);
    return found;
}

// A PNG file written to its end.
bool completePng(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 12)
        return false;
    f.seek(f.size() - 8);
    return f.read(4) == "IEND";
}

QString newestPng(const QString &folder)
{
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.png")}, QDir::Files, QDir::Time);
    return files.isEmpty() ? QString() : files.first().absoluteFilePath();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int pairs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 5;
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    pryx::test::XKeyClient keys;
    if (xcb_connection_has_error(c) || !keys.isOpen())
        return 1;
    // A desktop of fine detail, as in the PNG benchmark: the file costs what
    // a full screen costs.
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!pryx::bench::paintRoot(c, pryx::bench::fractal(screen->width_in_pixels, screen->height_in_pixels)))
        return 1;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QUICK_BACKEND"));
    env.remove(QStringLiteral("QMLSCENE_DEVICE"));
    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    if (bus.waitForReadyRead(5000))
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(bus.readLine().trimmed()));
    Setting *s = Setting::instance();
    s->setValue(QStringLiteral("token"), QStringLiteral("bench-token"));
    s->setValue(QStringLiteral("showCloseSurfaceWindow"), QStringLiteral("0"));
    s->setValue(QStringLiteral("qualityImage"), QStringLiteral("2"));
    s->setValue(QStringLiteral("show_upload"), QStringLiteral("0"));
    if (!s->flush())
        return 1;
    pryx::test::RunningChild pryx, daemon;
    if (!pryx.start(pryx::test::programPath(), {}, env) || !daemon.start(QStringLiteral("flameshot"), {}, env)) {
        std::fprintf(stderr, "pryx or flameshot did not start (apt-get install flameshot)\n");
        return 1;
    }
    QThread::msleep(kRestMs);   // both past their start, at rest
    QTemporaryDir dir;
    const auto wait = [&](const std::function<bool()> &done) { return pryx::test::waitUntil(done, 30000, 2); };

    const auto pryxSurface = [&]() -> double {
        QElapsedTimer t;
        t.start();
        keys.chord({kControl, kPrint});
        if (!wait([&] { return desktopWindowShown(c); }))
            return -1;
        const double ms = t.nsecsElapsed() / 1e6;
        keys.chord({kEscape});
        wait([&] { return !desktopWindowShown(c); });
        return ms;
    };
    const auto peerSurface = [&]() -> double {
        QElapsedTimer t;
        t.start();
        QProcess gui;
        gui.setProcessEnvironment(env);
        gui.start(QStringLiteral("flameshot"), {QStringLiteral("gui")});
        if (!wait([&] { return desktopWindowShown(c); }))
            return -1;
        const double ms = t.nsecsElapsed() / 1e6;
        QThread::msleep(200);
        keys.chord({kEscape});
        wait([&] { return !desktopWindowShown(c); });
        gui.waitForFinished(5000);
        return ms;
    };
    const auto pryxFile = [&]() -> double {
        const QString before = newestPng(pryx::tmpPath());
        QElapsedTimer t;
        t.start();
        keys.chord({kShift, kPrint});
        QString file;
        if (!wait([&] { return (file = newestPng(pryx::tmpPath())) != before && completePng(file); }))
            return -1;
        return t.nsecsElapsed() / 1e6;
    };
    const auto peerFile = [&]() -> double {
        const QString path = dir.filePath(QStringLiteral("flameshot.png"));
        QFile::remove(path);
        QElapsedTimer t;
        t.start();
        QProcess full;
        full.setProcessEnvironment(env);
        full.start(QStringLiteral("flameshot"), {QStringLiteral("full"), QStringLiteral("--path"), path});
        if (!wait([&] { return completePng(path); }))
            return -1;
        const double ms = t.nsecsElapsed() / 1e6;
        full.waitForFinished(10000);
        return ms;
    };

    std::vector<double> surface[2], file[2], surfaceRatio, fileRatio;
    for (int i = 0; i < pairs; ++i) {
        double v[4] = {0, 0, 0, 0};
        for (int k = 0; k < 2; ++k) {
            const bool pryxTurn = (k == 0) == (i % 2 == 0);
            // Each key comes to a program at rest, as after a while in the
            // tray (Pryx rests a few seconds after a capture).
            QThread::msleep(kRestMs);
            if (pryxTurn) {
                v[0] = pryxSurface();
                QThread::msleep(kRestMs);
                v[2] = pryxFile();
            } else {
                v[1] = peerSurface();
                QThread::msleep(kRestMs);
                v[3] = peerFile();
            }
        }
        if (*std::min_element(v, v + 4) <= 0) {
            std::fprintf(stderr, "pair %d failed: %.0f %.0f %.0f %.0f\n", i + 1, v[0], v[1], v[2], v[3]);
            return 1;
        }
        surface[0].push_back(v[0]);
        surface[1].push_back(v[1]);
        file[0].push_back(v[2]);
        file[1].push_back(v[3]);
        surfaceRatio.push_back(v[0] / v[1]);
        fileRatio.push_back(v[2] / v[3]);
        std::printf("pair %d: surface pryx %.0f ms, flameshot %.0f ms; file pryx %.0f ms, flameshot %.0f ms\n", i + 1,
                    v[0], v[1], v[2], v[3]);
        std::fflush(stdout);
    }
    using pryx::bench::spread;
    std::printf("min / median / max over %d pairs\n", pairs);
    std::printf("hotkey to surface: pryx %s ms, flameshot gui %s ms, ratio %s\n", spread(surface[0], 0).constData(),
                spread(surface[1], 0).constData(), spread(surfaceRatio).constData());
    std::printf("hotkey to file (whole desktop, PNG): pryx %s ms, flameshot full %s ms, ratio %s (target at most "
                "0.2)\n",
                spread(file[0], 0).constData(), spread(file[1], 0).constData(), spread(fileRatio).constData());
    pryx.stop();
    daemon.stop();
    bus.terminate();
    bus.waitForFinished(3000);
    xcb_disconnect(c);
    return 0;
}
