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

using namespace pryx::test::keysym;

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

// The display, the keys and the environment both programs run in.
struct Session {
    xcb_connection_t *c = nullptr;
    pryx::test::XKeyClient keys;
    QProcessEnvironment env = pryx::bench::userEnvironment();
    QTemporaryDir dir;
};

bool waitShort(const std::function<bool()> &done) { return pryx::test::waitUntil(done, 30000, 2); }

// Milliseconds from the key to the surface shown, or -1; closed with Escape.
double pryxSurface(Session &s)
{
    QElapsedTimer t;
    t.start();
    s.keys.chord({kControl, kPrint});
    if (!waitShort([&] { return desktopWindowShown(s.c); }))
        return -1;
    const double ms = t.nsecsElapsed() / 1e6;
    s.keys.chord({kEscape});
    waitShort([&] { return !desktopWindowShown(s.c); });
    return ms;
}

double peerSurface(Session &s)
{
    QElapsedTimer t;
    t.start();
    QProcess gui;
    gui.setProcessEnvironment(s.env);
    gui.start(QStringLiteral("flameshot"), {QStringLiteral("gui")});
    if (!waitShort([&] { return desktopWindowShown(s.c); }))
        return -1;
    const double ms = t.nsecsElapsed() / 1e6;
    QThread::msleep(200);
    s.keys.chord({kEscape});
    waitShort([&] { return !desktopWindowShown(s.c); });
    gui.waitForFinished(5000);
    return ms;
}

// Milliseconds from the key to the complete file, or -1.
double pryxFile(Session &s)
{
    const QString before = newestPng(pryx::tmpPath());
    QElapsedTimer t;
    t.start();
    s.keys.chord({kShift, kPrint});
    QString file;
    if (!waitShort([&] { return (file = newestPng(pryx::tmpPath())) != before && completePng(file); }))
        return -1;
    return t.nsecsElapsed() / 1e6;
}

double peerFile(Session &s)
{
    const QString path = s.dir.filePath(QStringLiteral("flameshot.png"));
    QFile::remove(path);
    QElapsedTimer t;
    t.start();
    QProcess full;
    full.setProcessEnvironment(s.env);
    full.start(QStringLiteral("flameshot"), {QStringLiteral("full"), QStringLiteral("--path"), path});
    if (!waitShort([&] { return completePng(path); }))
        return -1;
    const double ms = t.nsecsElapsed() / 1e6;
    full.waitForFinished(10000);
    return ms;
}

// The fractal on the root window, a session bus, the settings, both programs
// started and at rest.
bool prepare(Session &s, QProcess &bus, pryx::test::RunningChild &pryx, pryx::test::RunningChild &daemon)
{
    if (xcb_connection_has_error(s.c) || !s.keys.isOpen())
        return false;
    // A desktop of fine detail, as in the PNG benchmark: the file costs what
    // a full screen costs.
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(s.c)).data;
    if (!pryx::bench::paintRoot(s.c, pryx::test::fractal(screen->width_in_pixels, screen->height_in_pixels)))
        return false;
    pryx::bench::startSessionBus(bus, s.env);
    Setting *settings = Setting::instance();
    settings->setValue(QStringLiteral("token"), QStringLiteral("bench-token"));
    settings->setValue(QStringLiteral("showCloseSurfaceWindow"), QStringLiteral("0"));
    settings->setValue(QStringLiteral("qualityImage"), QStringLiteral("2"));
    settings->setValue(QStringLiteral("show_upload"), QStringLiteral("0"));
    if (!settings->flush())
        return false;
    if (!pryx.start(pryx::test::programPath(), {}, s.env) || !daemon.start(QStringLiteral("flameshot"), {}, s.env)) {
        std::fprintf(stderr, "pryx or flameshot did not start (apt-get install flameshot)\n");
        return false;
    }
    QThread::msleep(kRestMs);   // both past their start, at rest
    return true;
}

struct Figures {
    std::vector<double> surface[2], file[2], surfaceRatio, fileRatio;
};

// One pair: each program's surface and file, the two taking turns; false
// when a measurement failed.
bool measurePair(Session &s, int i, Figures &f)
{
    double v[4] = {0, 0, 0, 0};
    // Each key comes to a program at rest, as after a while in the tray
    // (Pryx rests a few seconds after a capture).
    pryx::bench::inTurns(
        i,
        [&] {
            QThread::msleep(kRestMs);
            v[0] = pryxSurface(s);
            QThread::msleep(kRestMs);
            v[2] = pryxFile(s);
        },
        [&] {
            QThread::msleep(kRestMs);
            v[1] = peerSurface(s);
            QThread::msleep(kRestMs);
            v[3] = peerFile(s);
        });
    if (*std::min_element(v, v + 4) <= 0) {
        std::fprintf(stderr, "pair %d failed: %.0f %.0f %.0f %.0f\n", i + 1, v[0], v[1], v[2], v[3]);
        return false;
    }
    f.surface[0].push_back(v[0]);
    f.surface[1].push_back(v[1]);
    f.file[0].push_back(v[2]);
    f.file[1].push_back(v[3]);
    f.surfaceRatio.push_back(v[0] / v[1]);
    f.fileRatio.push_back(v[2] / v[3]);
    std::printf("pair %d: surface pryx %.0f ms, flameshot %.0f ms; file pryx %.0f ms, flameshot %.0f ms\n", i + 1,
                v[0], v[1], v[2], v[3]);
    std::fflush(stdout);
    return true;
}

void report(const Figures &f, int pairs)
{
    using pryx::bench::spread;
    std::printf("min / median / max over %d pairs\n", pairs);
    std::printf("hotkey to surface: pryx %s ms, flameshot gui %s ms, ratio %s\n", spread(f.surface[0], 0).constData(),
                spread(f.surface[1], 0).constData(), spread(f.surfaceRatio).constData());
    std::printf("hotkey to file (whole desktop, PNG): pryx %s ms, flameshot full %s ms, ratio %s (target at most "
                "0.2)\n",
                spread(f.file[0], 0).constData(), spread(f.file[1], 0).constData(), spread(f.fileRatio).constData());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int pairs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 5;
    Session s;
    s.c = xcb_connect(nullptr, nullptr);
    QProcess bus;
    pryx::test::RunningChild pryx, daemon;
    if (!prepare(s, bus, pryx, daemon))
        return 1;
    Figures f;
    for (int i = 0; i < pairs; ++i)
        if (!measurePair(s, i, f))
            return 1;
    report(f, pairs);
    pryx.stop();
    daemon.stop();
    pryx::test::endProcess(bus);
    xcb_disconnect(s.c);
    return 0;
}
