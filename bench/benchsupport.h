#pragma once
// Small pieces the benchmarks share: figures of this process, the median of
// rounds, rounds taken in turns, the choice of renderer before the
// application starts, the environment and session bus of programs run as a
// user runs them, curl's upload to the stand-in, and the picture they paint
// on the root window (support/pictures.h makes the fractal).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/startup.h"
#include "support/pictures.h"
#include "support/standin.h"

namespace pryx::bench {

// A field of /proc/self/status in kB ("VmRSS:", "VmHWM:"); -1 when it
// cannot be read.
inline long statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The middle value (the upper middle one of an even count); 0 for none.
inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// "min / median / max" of the rounds, each with `decimals` decimals.
inline QByteArray spread(std::vector<double> v, int decimals = 2)
{
    if (v.empty())
        return QByteArray("-");
    std::sort(v.begin(), v.end());
    return QByteArray::number(v.front(), 'f', decimals) + " / " + QByteArray::number(median(v), 'f', decimals)
           + " / " + QByteArray::number(v.back(), 'f', decimals);
}

// Two measurements of one round, the first going first in even rounds and
// second in odd ones, so that neither always runs first.
template<class First, class Second> void inTurns(int round, First first, Second second)
{
    if (round % 2 == 0) {
        first();
        second();
    } else {
        second();
        first();
    }
}

// Before the application object: the scene graph the program chooses
// (software), or Qt Quick's OpenGL default, whatever the environment asks.
inline void useRenderer(bool software)
{
    qunsetenv("QT_QUICK_BACKEND");
    qunsetenv("QMLSCENE_DEVICE");
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    if (software)
        pryx::chooseSceneGraphBackend();
}

// `base` for programs run as a user runs them: the scene graph they choose
// themselves.
inline QProcessEnvironment userEnvironment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment())
{
    base.remove(QStringLiteral("QT_QUICK_BACKEND"));
    base.remove(QStringLiteral("QMLSCENE_DEVICE"));
    return base;
}

// Starts a private session bus with `env` and names it in `env`; false when
// it gave no address.
inline bool startSessionBus(QProcess &bus, QProcessEnvironment &env)
{
    bus.setProcessEnvironment(env);
    bus.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    if (!bus.waitForReadyRead(5000))
        return false;
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(bus.readLine().trimmed()));
    return true;
}

// curl's upload of `file` to the stand-in: seconds, or -1 when it failed.
inline double curlPut(const pryx::test::StandIn &standIn, const QString &file)
{
    QProcess curl;
    curl.setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer t;
    t.start();
    curl.start(QStringLiteral("curl"),
               {"-sS", "-o", "/dev/null", "--cacert", standIn.caFile(), "-X", "PUT", "-T", file,
                "https://" + standIn.host() + "/upload/drive/v1/files/bench?fields=id"});
    curl.waitForFinished(600000);
    return curl.exitCode() == 0 ? t.nsecsElapsed() / 1e9 : -1;
}

// Makes `img` the root window's background.
inline bool paintRoot(xcb_connection_t *c, const QImage &img)
{
    if (!c)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_get_geometry_reply_t *geo = xcb_get_geometry_reply(c, xcb_get_geometry(c, root), nullptr);
    if (!geo)
        return false;
    const uint8_t depth = geo->depth;
    std::free(geo);
    const xcb_pixmap_t pix = xcb_generate_id(c);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_pixmap(c, depth, pix, root, uint16_t(img.width()), uint16_t(img.height()));
    xcb_create_gc(c, gc, pix, 0, nullptr);
    const int rowsPerPut = std::max(1, int(xcb_get_maximum_request_length(c) * 4 / 2) / (img.width() * 4));
    for (int y = 0; y < img.height(); y += rowsPerPut) {
        const int rows = std::min(rowsPerPut, img.height() - y);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pix, gc, uint16_t(img.width()), uint16_t(rows), 0,
                      int16_t(y), 0, depth, uint32_t(img.bytesPerLine() * rows), img.constScanLine(y));
    }
    xcb_change_window_attributes(c, root, XCB_CW_BACK_PIXMAP, &pix);
    xcb_clear_area(c, 0, root, 0, 0, 0, 0);
    xcb_free_gc(c, gc);
    xcb_free_pixmap(c, pix);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));   // round trip
    return true;
}

} // namespace pryx::bench
