// The striped PNG writer against Qt's own writer and two independent
// decoders (a Python reader on zlib, and ImageMagick): the same pixels,
// valid chunks and one valid zlib stream for every size and stripe split.

#include <QtTest>

#include <QBuffer>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QtEndian>

#include <cmath>

#include "core/base/pngencoder.h"
#include "support/testsupport.h"

using pryx::test::writeFile;

namespace {

// Noise, gradients, flat areas and text.
QImage sample(int w, int h, QImage::Format format, quint32 seed)
{
    // The image is always drawn in ARGB32, whatever format is asked for, so every pixel can be
    // written as one QRgb word. The conversion at the end then brings it to `format`: for a
    // premultiplied format that changes the stored values, and for RGB32 it drops alpha.
    QImage img(w, h, QImage::Format_ARGB32);
    QRandomGenerator rng(seed);
    for (int y = 0; y < h; ++y) {
        // In ARGB32 each scan line holds w 32-bit QRgb values, so reading the byte pointer as
        // QRgb* gives direct access to each pixel.
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The pattern is chosen in diagonal cells 7 pixels wide and 5 rows tall. For example,
            // x=15, y=6 gives (2+1)%4 = 3, a flat near-white pixel. The file therefore mixes
            // incompressible noise with long repeats.
            const int band = (x / 7 + y / 5) % 4;
            QRgb p;
            // Band 0 takes a whole random 32-bit word, so alpha is random too. That includes
            // translucent pixels, whose colour premultiplication changes.
            if (band == 0)
                p = rng.generate();
            else if (band == 1)
                p = qRgba(x & 255, y & 255, (x + y) & 255, 255);
            else if (band == 2)
                p = qRgba(30, 60, 90, (x * 3) & 255);
            else
                p = qRgba(250, 250, 250, 255);
            line[x] = p;
        }
    }
    // Text is drawn only where it fits, so the 1×1, one-row and one-column images stay pure
    // pattern. The painter is destroyed at the end of this block, before the conversion below.
    if (w > 20 && h > 12) {
        QPainter pt(&img);
        pt.setPen(Qt::black);
        // The repeated string wraps over the whole rectangle and lays short runs of dark pixels
        // across the bands.
        pt.drawText(QRect(0, 0, w, h), Qt::TextWordWrap, QStringLiteral("Pryx capture 0123456789 ") .repeated(8));
    }
    // The seed alone fixes the pixels, so the same arguments give the same image on every run.
    return img.convertToFormat(format);
}

// A smoothly coloured stretch of the Mandelbrot set's boundary, as a
// screen full of fine detail: it packs poorly and keeps deflate busy.
QImage fractal(int w, int h)
{
    // RGB32 is used so every pixel is opaque.
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Both coordinates are divided by w, so pixels stay square. x covers 0.008 of the real
            // axis from -0.748, and y covers 0.008 × h / w.
            const double cr = -0.7480 + 0.0080 * x / w, ci = 0.1080 + 0.0080 * y / w;
            double zr = 0, zi = 0;
            int n = 0;
            // Escaping at |z|² = 16 (radius 4) rather than 4 keeps the smooth-colour formula below
            // stable. The cap of 200 iterations bounds the cost per pixel.
            for (; n < 200 && zr * zr + zi * zi < 16; ++n) {
                const double t = zr * zr - zi * zi + cr;
                zi = 2 * zr * zi + ci;
                zr = t;
            }
            // Points still bounded after 200 steps are painted black.
            if (n == 200) {
                line[x] = qRgb(0, 0, 0);
                continue;
            }
            // The fractional escape count makes colours change smoothly across bands. For example,
            // n = 10 and |z|² = 256 give log2(256)/2 = 4, then log2(4) = 2, so v = 10 + 1 − 2 = 9.
            const double v = n + 1 - std::log2(std::log2(zr * zr + zi * zi) / 2);
            // Three sines of different frequency and phase map v to channels in 0..254. The
            // channels change at different rates, so neighbouring bands seldom repeat a colour.
            line[x] = qRgb(int(127 + 127 * std::sin(v * 0.61)), int(127 + 127 * std::sin(v * 0.43 + 1)),
                           int(127 + 127 * std::sin(v * 0.29 + 2)));
        }
    }
    return img;
}

// Rows made so that each of the five row filters is the cheapest for some
// of them: small signed noise (none), ramps (sub), a copy of the row above
// (up), each byte the mean of its left and upper neighbours (average) or
// their Paeth prediction (Paeth), after rows of full-range noise.
QImage filterBands(int w, int h, bool alpha, quint32 seed)
{
    // bpp is the number of samples stored per pixel: 4 with alpha, 3 without. n is the row length
    // in bytes, without the filter byte.
    const int bpp = alpha ? 4 : 3, n = w * bpp;
    QRandomGenerator rng(seed);
    // prev starts as all zeros, as PNG treats the row above the first one.
    QByteArray prev(n, 0), cur(n, 0);
    QImage img(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // Paeth picks whichever of left a, up b and upper-left c is closest to a+b−c, preferring a and
    // then b on ties. For example, a=10, b=20, c=15 give pa=5, pb=5 and pc=0, so c is chosen.
    auto paeth = [](int a, int b, int c) {
        const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
        return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
    };
    for (int y = 0; y < h; ++y) {
        auto *u = reinterpret_cast<const uchar *>(prev.constData());
        auto *v = reinterpret_cast<uchar *>(cur.data());
        for (int i = 0; i < n; ++i) {
            // a is the byte one pixel to the left, b the byte above, and c the byte above-left.
            // The first pixel has no left neighbour and uses 0 for a and c, as PNG filters do.
            const int a = i >= bpp ? v[i - bpp] : 0, b = u[i], c = i >= bpp ? u[i - bpp] : 0;
            // y%7 cycles through the row kinds. Rows 0 and 2 fall to the default and are
            // full-range noise, so the derived rows have varied data above them.
            switch (y % 7) {
            // Each byte is the floor mean of its left and upper neighbours, so the average filter
            // leaves all zeros.
            case 1: v[i] = uchar((a + b) >> 1); break;
            case 3: v[i] = uchar(paeth(a, b, c)); break;
            // bounded(25) − 12 gives −12..12. Converting to uchar wraps the negatives to 244..255,
            // so the bytes are small signed values as they stand.
            case 4: v[i] = uchar(int(rng.bounded(25)) - 12); break;
            // The row is an exact copy of the one above, so the up filter gives zeros.
            case 5: v[i] = uchar(b); break;
            // The first pixel is random in 0..2. Then channel k of each pixel is its left
            // neighbour plus k+1, wrapping at 256. Sub-filtering such a ramp leaves a constant
            // residue.
            case 6: v[i] = uchar(i < bpp ? rng.bounded(3) : a + 1 + i % bpp); break;
            default: v[i] = uchar(rng.bounded(256)); break;
            }
        }
        // Bytes go to R, G, B and (with alpha) A in that order. Without alpha the pixel gets 255,
        // so an RGB32 image carries the same three bytes per pixel.
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const uchar *px = v + x * bpp;
            line[x] = qRgba(px[0], px[1], px[2], alpha ? px[3] : 255);
        }
        // After the swap, cur holds the old row. Only bytes already rewritten in the current row
        // (v[i − bpp]) are read from it, so its stale content never leaks.
        prev.swap(cur);
    }
    return img;
}

// The filter type of each row of a PNG file with one zlib stream.
QSet<int> filterTypes(const QByteArray &png)
{
    // The walk starts at byte 8, after the PNG signature. Each chunk is a 4-byte length, a 4-byte
    // type, the data and a 4-byte CRC, so it takes 12 + len bytes.
    QByteArray stream;
    int w = 0, h = 0, bpp = 0;
    for (int pos = 8; pos + 12 <= png.size();) {
        const auto *p = reinterpret_cast<const uchar *>(png.constData() + pos);
        const int len = int(qFromBigEndian<quint32>(p));
        const QByteArray type = png.mid(pos + 4, 4);
        if (type == "IHDR") {
            w = int(qFromBigEndian<quint32>(p + 8));
            h = int(qFromBigEndian<quint32>(p + 12));
            // IHDR data starts at p+8: width, height, bit depth at p+16, colour type at p+17.
            // Colour type 6 (RGBA) means 4 bytes per pixel; anything else is read as 3, i.e. 8-bit
            // RGB.
            bpp = p[17] == 6 ? 4 : 3;
        } else if (type == "IDAT") {
            // The data of the IDAT chunks, joined in order, forms the single zlib stream.
            stream += png.mid(pos + 8, len);
        }
        pos += 12 + len;
    }
    // Each filtered row is one filter byte followed by w × bpp samples.
    const int stride = w * bpp + 1;
    uchar size[4];
    // qUncompress wants the decoded size as a 4-byte big-endian prefix before the zlib data. For
    // example, w=97, bpp=4, h=45 give a stride of 389 and a size of 17505.
    qToBigEndian<quint32>(quint32(stride * h), size);
    const QByteArray raw = qUncompress(QByteArray(reinterpret_cast<const char *>(size), 4) + stream);
    QSet<int> types;
    // The bound on raw.size() keeps the loop inside the data. If decoding yields nothing, the set
    // comes back empty and the comparison with all five types fails.
    for (int y = 0; y < h && (y + 1) * stride <= raw.size(); ++y)
        types.insert(uchar(raw[y * stride]));
    return types;
}

// What a reader must get back: RGB for opaque formats, unpremultiplied RGBA
// otherwise, as Qt's writer stores them.
QByteArray expectedSamples(const QImage &img)
{
    // Converting to ARGB32 unpremultiplies premultiplied images, which gives straight alpha as a
    // PNG file holds it.
    const bool alpha = img.hasAlphaChannel();
    const QImage src = img.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QByteArray out;
    out.reserve(src.width() * src.height() * (alpha ? 4 : 3));
    for (int y = 0; y < src.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            // R, G, B and then A is the sample order of PNG colour types 2 and 6. The Python
            // reader's output and ImageMagick's raw output are compared against it.
            out.append(char(qRed(line[x])));
            out.append(char(qGreen(line[x])));
            out.append(char(qBlue(line[x])));
            if (alpha)
                out.append(char(qAlpha(line[x])));
        }
    }
    return out;
}

// This is the reference file: Qt's own PNG writer with its default settings, written into memory.
QByteArray qtPng(const QImage &img)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

} // namespace

class TestPngEncoder : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives the image size, a QImage format as int, the encoder's thread count and
    // minimum stripe size, and whether to use filterBands instead of sample.
    void samePixelsAsQtAndIndependentReaders_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("minStripe");
        QTest::addColumn<bool>("everyFilter");

        const int rgb = QImage::Format_RGB32, argb = QImage::Format_ARGB32,
                  pm = QImage::Format_ARGB32_Premultiplied;
        // The sizes are tiny or odd, so row lengths are not round numbers. The rows with 8 threads
        // and one to three rows ask for more workers than there are rows.
        QTest::newRow("1x1 rgb") << 1 << 1 << rgb << 8 << 1 << false;
        QTest::newRow("one row, odd width") << 333 << 1 << rgb << 8 << 1 << false;
        QTest::newRow("one row, alpha") << 257 << 1 << argb << 8 << 1 << false;
        QTest::newRow("one column") << 1 << 41 << pm << 8 << 1 << false;
        QTest::newRow("odd size, a row per stripe") << 67 << 13 << rgb << 8 << 1 << false;
        // 4000 bytes is several rows at 131 × 4 = 524 sample bytes per row, so the image still
        // splits into many stripes.
        QTest::newRow("odd size, premultiplied, stripes") << 131 << 97 << pm << 4 << 4000 << false;
        QTest::newRow("odd size, alpha, stripes") << 129 << 95 << argb << 3 << 3000 << false;
        QTest::newRow("odd size, one thread") << 131 << 97 << rgb << 1 << 1 << false;
        QTest::newRow("more threads than rows") << 211 << 3 << pm << 8 << 1 << false;
        // These rows use filterBands: RGB32 stores 3 bytes per pixel and ARGB32 stores 4.
        QTest::newRow("every filter, odd width, stripes") << 203 << 61 << rgb << 3 << 2000 << true;
        QTest::newRow("every filter, alpha, stripes") << 97 << 45 << argb << 4 << 1500 << true;
    }
    void samePixelsAsQtAndIndependentReaders()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, format);
        QFETCH(int, threads);
        QFETCH(int, minStripe);
        QFETCH(bool, everyFilter);
        // The seed follows from the size, so each row has its own fixed image. For example, 131×97
        // gives 131·131 + 97 = 17258.
        const quint32 seed = quint32(w * 131 + h);
        // filterBands gets alpha for every format except RGB32; only ARGB32 is used with it here.
        const QImage img = everyFilter ? filterBands(w, h, format != QImage::Format_RGB32, seed)
                                       : sample(w, h, QImage::Format(format), seed);
        pryx::PngOptions opt;
        opt.threads = threads;
        opt.minStripeBytes = minStripe;
        QByteArray bytes;
        QVERIFY(pryx::encodePng(img, &bytes, opt));
        // Only the filterBands images are made so that each filter wins somewhere, so only for
        // them must the row filter types be exactly all five.
        if (everyFilter)
            QCOMPARE(filterTypes(bytes), (QSet<int>{0, 1, 2, 3, 4}));

        // Qt reads back the same pixels as from its own file.
        const QImage fromOurs = QImage::fromData(bytes, "PNG");
        const QImage fromQt = QImage::fromData(qtPng(img), "PNG");
        QVERIFY(!fromOurs.isNull());
        // The format Qt loads into follows the file's colour type, so equal formats mean both
        // files declare the same one.
        QCOMPARE(fromOurs.format(), fromQt.format());
        QCOMPARE(fromOurs, fromQt);

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("a.png"));
        QVERIFY(writeFile(file, bytes));
        const QByteArray expected = expectedSamples(img);
        // This is the first line pngdecode.py is expected to print: width, height and PNG colour
        // type (6 for RGBA, 2 for RGB). The raw samples follow it.
        const QString head = QStringLiteral("%1 %2 %3\n").arg(w).arg(h).arg(img.hasAlphaChannel() ? 6 : 2);

        QProcess py;
        // PRYX_TEST_SUPPORT_DIR is a string-literal macro pasted in front of "/pngdecode.py".
        py.start(QStringLiteral("python3"), {QStringLiteral(PRYX_TEST_SUPPORT_DIR "/pngdecode.py"), file});
        // The 60-second bound makes a reader that hangs fail the test instead of stalling it.
        QVERIFY(py.waitForFinished(60000));
        QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());
        QCOMPARE(py.readAllStandardOutput(), head.toLatin1() + expected);

        QProcess magick;
        // ImageMagick's convert writes headerless raw samples to standard output for "rgb:-" or
        // "rgba:-", so its output is compared byte for byte with the expected samples.
        magick.start(QStringLiteral("/usr/bin/convert"),
                     {file, img.hasAlphaChannel() ? QStringLiteral("rgba:-") : QStringLiteral("rgb:-")});
        QVERIFY(magick.waitForFinished(60000));
        QVERIFY2(magick.exitCode() == 0, magick.readAllStandardError().constData());
        QCOMPARE(magick.readAllStandardOutput(), expected);
    }

    // Desktop-sized pictures, a desktop of text and colour and a fractal
    // that packs poorly: many stripes on every core, the pixels whole, and
    // files no more than 3 % larger than Qt's single deflate writes.
    void largeCaptureStaysCloseToQtInSize_data()
    {
        QTest::addColumn<QImage>("img");
        // 3840 × 1080 is 4,147,200 pixels, about 16.6 MB in RGB32.
        QImage desktop(3840, 1080, QImage::Format_RGB32);
        desktop.fill(QColor(236, 236, 236));
        {
            QPainter p(&desktop);
            QLinearGradient g(0, 0, 3840, 0);
            g.setColorAt(0, QColor(20, 60, 140));
            g.setColorAt(1, QColor(200, 80, 30));
            p.fillRect(0, 0, 3840, 300, g);
            p.setPen(Qt::black);
            for (int y = 320; y < 1080; y += 18)
                p.drawText(10, y, QStringLiteral("The quick brown fox jumps over the lazy dog 0123456789 ").repeated(12));
            // Seed 7 places the 400 squares the same way on every run. The bounds 3800 and 1040
            // keep each 40-pixel square inside the picture.
            QRandomGenerator rng(7);
            for (int i = 0; i < 400; ++i)
                p.fillRect(int(rng.bounded(3800)), int(rng.bounded(1040)), 40, 40,
                           QColor::fromRgb(rng.generate()));
        }
        QTest::newRow("desktop") << desktop;
        QTest::newRow("fractal") << fractal(1920, 1080);
    }
    void largeCaptureStaysCloseToQtInSize()
    {
        QFETCH(QImage, img);
        QByteArray ours;
        // Default options are used here, not the small stripes of the rows above.
        QVERIFY(pryx::encodePng(img, &ours));
        const QByteArray theirs = qtPng(img);
        // The size may exceed Qt's by at most 3%. For example, a 1,000,000-byte Qt file allows
        // 1,030,000 bytes.
        QVERIFY2(ours.size() <= theirs.size() * 1.03,
                 qPrintable(QStringLiteral("%1 against %2 bytes").arg(ours.size()).arg(theirs.size())));
        // The decoded images are compared as well, so a small file with wrong pixels cannot pass.
        QCOMPARE(QImage::fromData(ours, "PNG"), QImage::fromData(theirs, "PNG"));

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("big.png"));
        QVERIFY(writeFile(file, ours));
        QProcess magick;
        // "rgb:-" is right here because both pictures are RGB32 and opaque.
        magick.start(QStringLiteral("/usr/bin/convert"), {file, QStringLiteral("rgb:-")});
        QVERIFY(magick.waitForFinished(60000));
        QCOMPARE(magick.exitCode(), 0);
        QCOMPARE(magick.readAllStandardOutput(), expectedSamples(img));
    }

    // Written to a device stripe by stripe: the same bytes as in memory, for
    // the striped formats and for those Qt writes; a device that refuses
    // the bytes (a full disk) is a failure.
    void writesTheSameFileToADevice()
    {
        // A premultiplied ARGB image takes the striped path. A Grayscale8 image is one of the
        // formats Qt writes.
        const QImage striped = sample(301, 207, QImage::Format_ARGB32_Premultiplied, 11);
        const QImage viaQt = sample(40, 30, QImage::Format_Grayscale8, 12);
        pryx::PngOptions opt;
        opt.threads = 4;
        opt.minStripeBytes = 2000;
        // Both images use the same options. The bytes sent to the device must equal those
        // encodePng returns.
        for (const QImage &img : {striped, viaQt}) {
            QByteArray inMemory;
            QVERIFY(pryx::encodePng(img, &inMemory, opt));
            QByteArray written;
            QBuffer buffer(&written);
            QVERIFY(buffer.open(QIODevice::WriteOnly));
            QVERIFY(pryx::writePng(img, &buffer, opt));
            QCOMPARE(written, inMemory);
        }
        // /dev/full opens but fails every write as a full disk would. Unbuffered makes the failure
        // appear in writePng's own write calls rather than in a later flush.
        QFile full(QStringLiteral("/dev/full"));
        if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            QSKIP("no /dev/full");
        // writePng must report failure and leave an error on the device.
        QVERIFY(!pryx::writePng(striped, &full, opt));
        QVERIFY(full.error() != QFileDevice::NoError);
    }

    void otherFormatsGoThroughQt()
    {
        QImage gray = sample(50, 30, QImage::Format_Grayscale8, 3);
        QImage indexed = sample(50, 30, QImage::Format_RGB32, 4).convertToFormat(QImage::Format_Indexed8);
        QImage texted = sample(50, 30, QImage::Format_RGB32, 5);
        texted.setText(QStringLiteral("Title"), QStringLiteral("x"));
        // Grayscale, indexed and text-carrying images must come out byte-identical to Qt's writer.
        for (const QImage &img : {gray, indexed, texted}) {
            QByteArray bytes;
            QVERIFY(pryx::encodePng(img, &bytes));
            QCOMPARE(bytes, qtPng(img));
        }
        // A null image fails and leaves the output array empty.
        QByteArray none;
        QVERIFY(!pryx::encodePng(QImage(), &none));
        QVERIFY(none.isEmpty());
    }
};

// QTEST_MAIN creates the application object and runs the slots. The moc include below is needed
// because this Q_OBJECT class lives in a .cpp file.
QTEST_MAIN(TestPngEncoder)
#include "tst_pngencoder.moc"
