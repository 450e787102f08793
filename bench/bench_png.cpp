// The whole desktop saved as PNG: a grab of the screen written as a PNG file
// by Pryx's capture road (grab, striped deflate on every core, each stripe
// written to the file as it is joined),
// against `flameshot full --path` on the same screen and against the same
// grab written by Qt's own PNG writer (zlib on one core, the former road).
// Two pictures on the root window in turn: a fractal, which packs poorly and
// keeps deflate busy, and a desktop with windows, text and gradients, as
// most captures look. The three alternate, at least five rounds per
// picture; medians and ratios printed.

#include "bench/benchsupport.h"
#include "core/base/pngencoder.h"
#include "platform/desktopgrab.h"
#include "platform/heap.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QRandomGenerator>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QX11Info>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// A desktop as people capture it: a gradient wallpaper, windows with title
// bars, toolbars, lines of text, a table, buttons and a chart.
QImage desktopScene(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient wall(0, 0, w, h);
    wall.setColorAt(0, QColor(32, 74, 135));
    wall.setColorAt(0.6, QColor(92, 53, 102));
    wall.setColorAt(1, QColor(196, 160, 0));
    p.fillRect(img.rect(), wall);
    // The fixed seed makes every call with the same size draw the same scene, so each round and
    // each run encode the same picture.
    QRandomGenerator rng(1234);
    static const char *words[] = {"capture", "the", "window", "upload", "settings", "return", "int", "const",
                                  "image", "for", "if", "QString", "selection", "area", "0x1f", "=", "{", "}",
                                  "pixels", "monitor", "deflate", "stripe", "row", "file"};
    // Windows scale with the width. On two 3840x2160 monitors, w is 7680 and wins is 5, so the
    // loop draws 10 windows; narrower desktops still get at least 4.
    const int wins = std::max(2, w / 1400);
    for (int i = 0; i < wins * 2; ++i) {
        // Widths run from 900 to 2299 and heights from 600 up to h - 101. The max(1, ...) keeps
        // the bound positive when h is 700 or less.
        const int ww = 900 + int(rng.bounded(1400)), wh = 600 + int(rng.bounded(std::max(1, h - 700)));
        // A window that fits lies wholly on the desktop. One wider or taller than the desktop gets
        // bound 1, so it starts at 0 and runs past the edge.
        const int x = int(rng.bounded(std::max(1, w - ww))), y = int(rng.bounded(std::max(1, h - wh)));
        const QRect win(x, y, ww, wh);
        // The translucent shadow is drawn before the window, so only a 6-pixel band right and
        // below stays visible.
        p.fillRect(win.adjusted(6, 6, 6, 6), QColor(0, 0, 0, 60));
        p.fillRect(win, QColor(250, 250, 250));
        QLinearGradient title(0, y, 0, y + 34);
        title.setColorAt(0, QColor(235, 235, 240));
        title.setColorAt(1, QColor(205, 205, 215));
        p.fillRect(QRect(x, y, ww, 34), title);
        p.setPen(QColor(40, 40, 40));
        QFont f(QStringLiteral("DejaVu Sans"), 11);
        p.setFont(f);
        p.drawText(QRect(x, y, ww, 34), Qt::AlignCenter, QStringLiteral("Document %1 - Editor").arg(i));
        for (int b = 0; b < 3; ++b) {
            // The first of the three title-bar circles, the rightmost, is red and the other two
            // grey; they sit 26 pixels apart.
            p.setBrush(QColor(b == 0 ? 237 : 200, b == 0 ? 85 : 200, b == 0 ? 59 : 200));
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(x + ww - 20 - b * 26, y + 17), 8, 8);
        }
        p.fillRect(QRect(x, y + 34, ww, 40), QColor(240, 240, 240));
        for (int t = 0; t < 12; ++t) {
            p.setPen(QColor(180, 180, 180));
            p.setBrush(QColor(225, 228, 232));
            p.drawRoundedRect(QRectF(x + 8 + t * 36, y + 40, 30, 28), 4, 4);
        }
        const QRect body(x, y + 74, ww, wh - 74);
        // The body kind cycles with i: i = 0 gives code text, i = 1 a chart, i = 2 a table, i = 3
        // code text again.
        if (i % 3 == 2) {
            // a table with grid lines
            p.setPen(QColor(210, 210, 210));
            // Rows are 24 pixels high until the body's bottom, and every odd row gets a pale fill.
            for (int r = 0; body.top() + r * 24 < body.bottom(); ++r) {
                if (r % 2)
                    p.fillRect(QRect(body.left(), body.top() + r * 24, ww, 24), QColor(242, 246, 252));
                p.drawLine(body.left(), body.top() + r * 24, body.right(), body.top() + r * 24);
                // The pen turns dark for the cell numbers and back to light grey below, so the
                // grid lines of the next row stay light.
                p.setPen(QColor(30, 30, 30));
                // There is one column per 160 pixels of width; a 1000-pixel window gets 6 columns
                // of numbers from 0.00 to 999.99.
                for (int c = 0; c < ww / 160; ++c)
                    p.drawText(body.left() + c * 160 + 6, body.top() + r * 24 + 17,
                               QString::number(int(rng.bounded(100000)) / 100.0, 'f', 2));
                p.setPen(QColor(210, 210, 210));
            }
            for (int c = 0; c < ww / 160; ++c)
                p.drawLine(body.left() + c * 160, body.top(), body.left() + c * 160, body.bottom());
        } else if (i % 3 == 1) {
            // a chart over a light grid
            p.setPen(QColor(230, 230, 230));
            for (int gx = body.left(); gx < body.right(); gx += 40)
                p.drawLine(gx, body.top(), gx, body.bottom());
            for (int gy = body.top(); gy < body.bottom(); gy += 40)
                p.drawLine(body.left(), gy, body.right(), gy);
            QPainterPath path;
            path.moveTo(body.left(), body.center().y());
            double v = 0;
            for (int px = body.left(); px < body.right(); px += 8) {
                // A random walk with steps from -10.0 to 9.9 pixels per 8-pixel stride, measured
                // from the body's middle height.
                v += (int(rng.bounded(200)) - 100) / 10.0;
                path.lineTo(px, body.center().y() + v);
            }
            p.setPen(QPen(QColor(52, 101, 164), 2.5));
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
            QLinearGradient bar(0, body.top(), 0, body.bottom());
            bar.setColorAt(0, QColor(115, 210, 22));
            bar.setColorAt(1, QColor(78, 154, 6));
            for (int k = 0; k < 12; ++k) {
                // Bar heights run from 40 to 40 plus half the body height, so bars grow up from
                // the body's bottom.
                const int bh = 40 + int(rng.bounded(std::max(1, body.height() / 2)));
                p.fillRect(QRect(body.left() + 30 + k * 70, body.bottom() - bh, 40, bh), bar);
            }
        } else {
            // lines of code-like text
            QFont mono(QStringLiteral("DejaVu Sans Mono"), 10);
            p.setFont(mono);
            for (int ly = body.top() + 18; ly < body.bottom(); ly += 19) {
                // The indent is 0 to 20 spaces in steps of 4, followed by up to 11 random words.
                QString line = QString(int(rng.bounded(6)) * 4, QLatin1Char(' '));
                const int n = int(rng.bounded(12));
                for (int k = 0; k < n; ++k)
                    line += QLatin1String(words[rng.bounded(int(sizeof words / sizeof *words))]) + QLatin1Char(' ');
                p.setPen(QColor(150, 150, 150));
                // The grey line number counts 19-pixel lines from the body's top, starting at 1.
                p.drawText(body.left() + 6, ly, QString::number((ly - body.top()) / 19 + 1));
                { static const QColor ink[] = {QColor(30, 30, 30), QColor(0, 0, 160), QColor(160, 30, 30), QColor(0, 110, 0)}; p.setPen(ink[rng.bounded(4)]); }
                p.drawText(body.left() + 50, ly, line);
            }
        }
    }
    // a panel along the bottom
    QLinearGradient panel(0, h - 48, 0, h);
    panel.setColorAt(0, QColor(60, 60, 60));
    panel.setColorAt(1, QColor(30, 30, 30));
    p.fillRect(QRect(0, h - 48, w, 48), panel);
    p.setPen(Qt::white);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
    p.drawText(QRect(w - 200, h - 48, 190, 48), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("12:34"));
    return img;
}

// True only if the file opens, every byte is written and the flush succeeds. An existing file is
// truncated first.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
}


// The figures main and the caller use from one picture's rounds.
struct Outcome {
    // Median over rounds of Pryx's time divided by flameshot's.
    double ratioPeer = 0;
    // Pryx's file size over Qt's, from the last round's files.
    double bytesRatio = 0;
    // Whether Pryx's file and Qt's file decode to equal pixels.
    bool samePixels = false;
};

// The grab written by the striped writer with `options` to `path`; seconds,
// or -1.
double stripedRound(const QRect &desk, const QString &path, const pryx::PngOptions &options,
                    std::vector<double> *grabs, qint64 *bytes)
{
    // The clock starts before the grab, so the returned seconds cover grab, encoding and write;
    // the grab alone is also recorded when grabs is given.
    QElapsedTimer t;
    t.start();
    const QImage img = pryx::platform::grabDesktop(desk);
    if (grabs)
        grabs->push_back(t.nsecsElapsed() / 1e9);
    QFile file(path);
    // Any failure to open, encode or flush gives -1, which run treats as a failed round.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !pryx::writePng(img, &file, options)
        || !file.flush())
        return -1;
    *bytes = file.size();
    return t.nsecsElapsed() / 1e9;
}

// Rounds of the four writers on the picture now on the root window: Pryx's,
// the same with the former settings (zlib level 4, default strategy), Qt's
// own and the peer's.
Outcome run(const char *title, const QRect &desk, int rounds, const QTemporaryDir &dir)
{
    // Each round overwrites these files, so only the last round's files remain for the size and
    // pixel comparisons.
    const QString ours = dir.filePath(QStringLiteral("pryx.png"));
    const QString former = dir.filePath(QStringLiteral("former.png"));
    const QString qts = dir.filePath(QStringLiteral("qt.png"));
    const QString peer = dir.filePath(QStringLiteral("flameshot.png"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Flameshot runs with HOME under the temporary folder rather than the user's own.
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    pryx::PngOptions formerOptions;
    // The former road's settings for the same striped writer.
    formerOptions.level = 4;
    formerOptions.strategy = 0;   // Z_DEFAULT_STRATEGY

    std::vector<double> grabs, tOurs, tFormer, tQt, tPeer, ratioPeer, ratioFormer, ratioQt;
    qint64 bytesOurs = 0, bytesFormer = 0, bytesQt = 0, bytesPeer = 0;
    std::printf("== %s\n", title);
    for (int r = 0; r < rounds; ++r) {
        // Seconds of this round: a is Pryx, b flameshot, q the Qt writer, f the former settings.
        double a = 0, b = 0, q = 0, f = 0;
        for (int step = 0; step < 4; ++step) {
            // The order turns each round, so no one always runs first.
            const int which = (step + r) % 4;
            // The program hands its free heap pages back after every
            // capture: each round starts from a trimmed heap, as there.
            pryx::platform::releaseFreeHeap();
            // This clock times only the Qt and flameshot branches; the striped rounds time
            // themselves.
            QElapsedTimer t;
            t.start();
            if (which == 0) {
                a = stripedRound(desk, ours, pryx::PngOptions(), &grabs, &bytesOurs);
            } else if (which == 3) {
                f = stripedRound(desk, former, formerOptions, nullptr, &bytesFormer);
            } else if (which == 1) {
                const QImage img = pryx::platform::grabDesktop(desk);
                QByteArray bytes;
                QBuffer buf(&bytes);
                buf.open(QIODevice::WriteOnly);
                // The Qt writer encodes into memory and then writes the file, so its time also
                // spans grab, encoding and write. A failure returns an empty Outcome, whose
                // samePixels is false.
                if (!img.save(&buf, "PNG") || !writeAll(qts, bytes))
                    return {};
                q = t.nsecsElapsed() / 1e9;
                bytesQt = bytes.size();
            } else {
                QFile::remove(peer);
                QProcess fs;
                fs.setProcessEnvironment(env);
                fs.setProcessChannelMode(QProcess::ForwardedOutputChannel);
                fs.start(QStringLiteral("flameshot"), {QStringLiteral("full"), QStringLiteral("--path"), peer});
                // Flameshot has two minutes to exit. A missing file ends this picture's rounds
                // with an empty Outcome.
                if (!fs.waitForFinished(120000) || !QFileInfo::exists(peer)) {
                    std::fprintf(stderr, "flameshot did not save %s: %s\n", qPrintable(peer),
                                 fs.readAllStandardError().constData());
                    return {};
                }
                b = t.nsecsElapsed() / 1e9;
                bytesPeer = QFileInfo(peer).size();
            }
        }
        // Only the striped rounds can leave a failure mark here; the Qt and flameshot branches
        // return at once when they fail.
        if (a <= 0 || f <= 0)
            return {};
        tOurs.push_back(a);
        tFormer.push_back(f);
        tQt.push_back(q);
        tPeer.push_back(b);
        // Below 1 means Pryx was faster. For example, 0.4 s against 2.0 s gives 0.2, the printed
        // target.
        ratioPeer.push_back(a / b);
        ratioFormer.push_back(f / b);
        // Pryx against the single-core Qt writer on the same grab.
        ratioQt.push_back(a / q);
        std::printf("round %d: pryx %.3f s, former settings %.3f s, qt writer %.3f s, flameshot %.3f s\n", r + 1, a,
                    f, q, b);
        std::fflush(stdout);
    }
    using pryx::bench::spread;
    Outcome out;
    // Qt's decoded file is converted to the format of Pryx's decoded file, so the comparison is of
    // pixels and not of formats.
    out.samePixels = QImage(ours) == QImage(qts).convertToFormat(QImage(ours).format());
    out.ratioPeer = pryx::bench::median(ratioPeer);
    // A target of 1.03 allows Pryx's file to be at most 3% larger than Qt's.
    out.bytesRatio = double(bytesOurs) / double(bytesQt);
    std::printf("min / median / max over %d rounds\n", rounds);
    std::printf("pryx grab + PNG + write: %s s (%lld bytes)\n", spread(tOurs, 3).constData(), bytesOurs);
    std::printf("  of which the grab: %s s\n", spread(grabs, 3).constData());
    std::printf("former settings (level 4, default strategy): %s s (%lld bytes)\n", spread(tFormer, 3).constData(),
                bytesFormer);
    std::printf("same grab, Qt's PNG writer (zlib, one core): %s s (%lld bytes)\n", spread(tQt, 3).constData(),
                bytesQt);
    std::printf("flameshot full --path: %s s (%lld bytes)\n", spread(tPeer, 3).constData(), bytesPeer);
    std::printf("ratio pryx / flameshot: %s (target at most 0.2)\n", spread(ratioPeer).constData());
    std::printf("ratio former settings / flameshot: %s\n", spread(ratioFormer).constData());
    std::printf("ratio pryx / Qt writer: %s\n", spread(ratioQt).constData());
    std::printf("bytes pryx / Qt writer: %.3f (target at most 1.03); former settings / Qt writer: %.3f\n",
                out.bytesRatio, double(bytesFormer) / double(bytesQt));
    std::printf("same pixels as Qt's file: %s\n", out.samePixels ? "yes" : "NO");
    std::fflush(stdout);
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QRect desk = pryx::platform::virtualDesktop();
    // The round count is at least 5: "3", no argument and a non-number (atoi gives 0) all give 5.
    const int rounds = argc > 1 ? std::max(5, atoi(argv[1])) : 5;
    std::printf("desktop %dx%d, %d threads\n", desk.width(), desk.height(), QThread::idealThreadCount());
    QTemporaryDir dir;
    // Both pictures are drawn up front at the full virtual desktop size.
    const struct {
        const char *title;
        QImage picture;
    } scenes[] = {
        {"fractal", pryx::bench::fractal(desk.width(), desk.height())},
        {"windows, text and gradients", desktopScene(desk.width(), desk.height())},
    };
    bool ok = true;
    for (const auto &scene : scenes) {
        // The picture goes onto the root window before its rounds, so Pryx's grab and flameshot's
        // capture both see it.
        if (!pryx::bench::paintRoot(static_cast<xcb_connection_t *>(QX11Info::connection()), scene.picture)) {
            std::fprintf(stderr, "cannot paint the root window\n");
            return 1;
        }
        // Each scene runs its own rounds against the same temporary folder, so the second scene
        // overwrites the first one's files.
        const Outcome o = run(scene.title, desk, rounds, dir);
        // The exit status rests only on equal pixels in every scene, including scenes whose rounds
        // failed; the time and size targets are printed, not checked.
        ok = ok && o.samePixels;
    }
    return ok ? 0 : 1;
}
