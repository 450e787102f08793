#pragma once
// Small pieces the benchmarks share: figures of this process, the median of
// rounds, the choice of renderer before the application starts, and the
// fractal they paint on the root window.

#include <QCoreApplication>
#include <QFile>
#include <QList>

#include <QImage>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "core/startup.h"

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

// Smoothly coloured Mandelbrot set, rows computed on every core.
inline QImage fractal(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    auto rows = [&](int from, int step) {
        for (int y = from; y < h; y += step) {
            auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
            for (int x = 0; x < w; ++x) {
                // A detailed part of the boundary: little of it is flat.
                const double cr = -0.7480 + 0.0080 * x / w, ci = 0.1080 + 0.0080 * h / w * y / h;
                double zr = 0, zi = 0;
                int n = 0;
                for (; n < 400 && zr * zr + zi * zi < 16; ++n) {
                    const double t = zr * zr - zi * zi + cr;
                    zi = 2 * zr * zi + ci;
                    zr = t;
                }
                if (n == 400) {
                    line[x] = qRgb(0, 0, 0);
                    continue;
                }
                const double v = n + 1 - std::log2(std::log2(zr * zr + zi * zi) / 2);
                line[x] = qRgb(int(127 + 127 * std::sin(v * 0.61)), int(127 + 127 * std::sin(v * 0.43 + 1)),
                               int(127 + 127 * std::sin(v * 0.29 + 2)));
            }
        }
    };
    const int n = std::max(1, int(std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (int i = 0; i < n; ++i)
        pool.emplace_back(rows, i, n);
    for (std::thread &t : pool)
        t.join();
    return img;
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
