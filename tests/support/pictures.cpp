/*
 * Builds test pictures and compares them pixel by pixel. fractal computes its picture on several
 * threads. differingPixels counts changed pixels outside an allowed region. uploadedPicture polls
 * a StandIn's recorded requests until an uploaded PNG turns up.
 */
#include "support/pictures.h"

#include "support/standin.h"

#include <QtTest/QTest>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

namespace pryx::test {

QImage fractal(int w, int h, int depth)
{
    QImage img(w, h, QImage::Format_RGB32);
    // Each thread takes rows from, from + step, from + 2·step and so on, so no two threads write
    // the same row.
    auto rows = [&](int from, int step) {
        for (int y = from; y < h; y += step) {
            auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
            for (int x = 0; x < w; ++x) {
                // Both axes are scaled by w, so pixels are square in the plane and a taller
                // picture only reaches further down.
                const double cr = -0.7480 + 0.0080 * x / w, ci = 0.1080 + 0.0080 * y / w;
                double zr = 0, zi = 0;
                int n = 0;
                for (; n < depth && zr * zr + zi * zi < 16; ++n) {
                    const double t = zr * zr - zi * zi + cr;
                    zi = 2 * zr * zi + ci;
                    zr = t;
                }
                // Points that have not escaped within depth iterations are painted black.
                if (n == depth) {
                    line[x] = qRgb(0, 0, 0);
                    continue;
                }
                // A fractional escape count taken from the final magnitude, so the colour changes
                // smoothly between iteration bands. Each channel is a sine of this count with its
                // own frequency and phase.
                const double v = n + 1 - std::log2(std::log2(zr * zr + zi * zi) / 2);
                line[x] = qRgb(int(127 + 127 * std::sin(v * 0.61)), int(127 + 127 * std::sin(v * 0.43 + 1)),
                               int(127 + 127 * std::sin(v * 0.29 + 2)));
            }
        }
    };
    // hardware_concurrency may report 0, so at least one thread always runs.
    const int n = std::max(1, int(std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (int i = 0; i < n; ++i)
        pool.emplace_back(rows, i, n);
    for (std::thread &t : pool)
        t.join();
    return img;
}

long differingPixels(const QImage &a, const QImage &b, const QRegion &allowed)
{
    if (a.size() != b.size())
        return -1;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    long n = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        // The 0xffffff mask drops alpha, so pixels that differ only in alpha count as equal.
        for (int col = 0; col < x.width(); ++col)
            if ((p[col] & 0xffffff) != (q[col] & 0xffffff) && !allowed.contains(QPoint(col, row)))
                ++n;
    }
    return n;
}

QImage uploadedPicture(const StandIn &standIn, int before, int timeoutMs)
{
    QImage found;
    (void)QTest::qWaitFor(
        [&] {
            const QVector<StandInRequest> all = standIn.requests();
            // Each poll rescans from index `before`; the result is the first PUT whose body
            // decodes as PNG.
            for (int i = before; i < all.size() && found.isNull(); ++i)
                if (all[i].method == "PUT")
                    found = QImage::fromData(all[i].body, "PNG");
            return !found.isNull();
        },
        timeoutMs);
    // The wait's result is ignored; if no picture came, the null image stays null after
    // conversion.
    return found.convertToFormat(QImage::Format_RGB32);
}

} // namespace pryx::test
