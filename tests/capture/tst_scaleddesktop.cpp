// The capture on scaled displays: a real pryx on a desktop as users have it
// (two monitors of different sizes, openbox, trayer), started with each way a
// desktop asks programs to scale (none, QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS
// with a factor per monitor, the Xft.dpi resource). Everything is looked at
// through the X server: the surface window's place (xwininfo), the toolbar
// and the magnifier on the screen, and the copied, saved and uploaded
// pictures against the screen's own pixels (import, compare -metric AE).

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRasterWindow>
#include <QPainter>
#include <QtTest>

#include "core/base/setting.h"
#include "support/pryxchild.h"
#include "support/standin.h"
#include "support/testsupport.h"
#include "support/wmdesktop.h"
#include "support/xkeyclient.h"

using pryx::test::WmDesktop;
using pryx::test::kSurfaceGone;
using pryx::test::rectText;
using pryx::test::waitUntil;
using namespace pryx::test::keysym;

namespace {

WmDesktop *g_desk = nullptr;
QString g_skip;

const uint32_t kLetterC = 0x63;
const uint32_t kLetterS = 0x73;

const QRgb kToolbarColour = 0x25282c;     // inside its border
const int kToolbarFill = 83;              // the bar's height inside its 1-px border

// Where the magnifier is looked at, one place on each monitor: the desktop
// is of one colour there, which the glass shows unshaded.
const QPoint kGlassAt[] = {QPoint(1200, 800), QPoint(2400, 700)};
const QRect kFlat[] = {QRect(1100, 700, 400, 300), QRect(2300, 620, 400, 260)};
const QRgb kFlatColour = 0xc09060;

// Every other pixel of the desktop differs from its neighbours: a picture
// moved by a pixel or scaled by any factor no longer matches. Red stays
// above 0x80, also under the selector's shade: the toolbar's colour never
// occurs in it.
QImage desktopPattern()
{
    const QRect d = WmDesktop::desktop();
    QImage img(d.size(), QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            line[x] = qRgb(0x80 | ((x * 7 + y * 3) & 0x7f), (x * 5 ^ y * 11) & 0xff, (x + y * 13) & 0xff);
    }
    for (const QRect &flat : kFlat)
        for (int y = flat.top(); y <= flat.bottom(); ++y)
            for (int x = flat.left(); x <= flat.right(); ++x)
                img.setPixel(x, y, kFlatColour);
    return img;
}

// The pattern over the whole desktop, above the window manager's windows.
class PatternWindow : public QRasterWindow
{
public:
    explicit PatternWindow(const QImage &img) : image_(img)
    {
        setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
        setGeometry(QRect(QPoint(0, 0), img.size()));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.drawImage(0, 0, image_);
    }

private:
    QImage image_;
};

// Runs a tool; its standard output, or a null array when it failed.
QByteArray tool(const QString &program, const QStringList &args, QString *error = nullptr,
                const QByteArray &input = QByteArray())
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(5000)) {
        if (error)
            *error = program + QStringLiteral(" did not start");
        return QByteArray();
    }
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        return QByteArray();
    }
    QByteArray out = p.readAllStandardOutput();
    return out.isNull() ? QByteArray("") : out;
}

// Pixels that differ between two picture files, as ImageMagick counts them
// (compare -metric AE); -1 with `why` set when they cannot be compared.
long differingPixels(const QString &a, const QString &b, QString *why)
{
    QProcess p;
    p.start(QStringLiteral("compare"), {QStringLiteral("-metric"), QStringLiteral("AE"), a, b,
                                        QStringLiteral("null:")});
    if (!p.waitForStarted(5000) || !p.waitForFinished(30000)) {
        *why = QStringLiteral("compare did not run");
        return -1;
    }
    const QString text = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    bool ok = false;
    const long n = text.section(QLatin1Char(' '), 0, 0).toLong(&ok);
    if (p.exitCode() > 1 || !ok) {
        *why = text;
        return -1;
    }
    return n;
}

QSize pictureSize(const QString &file) { return QImage(file).size(); }

// How a desktop asks for scaling: the environment of the program and the
// Xft.dpi resource; what each monitor's factor then is.
struct Scaling
{
    QStringList environment;   // NAME=value
    int dpi = 0;               // Xft.dpi, 0 for none
};

} // namespace

Q_DECLARE_METATYPE(Scaling)

class TestScaledDesktop : public QObject
{
    Q_OBJECT

    pryx::test::RunningChild pryx_;
    pryx::test::StandIn standIn_;
    pryx::test::XKeyClient *keys_ = nullptr;
    PatternWindow *pattern_ = nullptr;
    QString dir_;          // pictures of this run
    QString saveDir_;      // where the save dialog starts
    QString before_;       // the screen before each capture (import)
    int shots_ = 0;

    QString file(const QString &name) const { return QDir(dir_).filePath(name); }

    bool startPryx(const Scaling &scaling)
    {
        pryx_.stop();
        QString error;
        tool(QStringLiteral("xrdb"), {QStringLiteral("-remove")}, &error);
        if (scaling.dpi > 0
            && tool(QStringLiteral("xrdb"), {QStringLiteral("-nocpp"), QStringLiteral("-merge")}, &error,
                    QByteArray("Xft.dpi: ") + QByteArray::number(scaling.dpi) + "\n").isNull()) {
            qWarning("xrdb: %s", qPrintable(error));
            return false;
        }
        QProcessEnvironment env = g_desk->environment();
        for (const QString &kv : scaling.environment)
            env.insert(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
        env.insert(QStringLiteral("PRYX_API_HOST"), standIn_.host());
        env.insert(QStringLiteral("PRYX_EXTRA_CA_FILE"), standIn_.caFile());
        if (!pryx_.startPryx({}, env))
            return false;
        // The main tool window shows 500 ms after start; let it settle.
        return waitUntil([this] { return !g_desk->shownWindows(pryx_.pid()).isEmpty(); }, 5000);
    }

    // The pattern on top and the screen as `import` reads it.
    bool takeBefore()
    {
        pattern_->raise();
        QTest::qWait(50);
        if (g_desk->settledGrab().isNull())
            return false;
        before_ = file(QStringLiteral("before-%1.png").arg(++shots_));
        return g_desk->screenshot(before_);
    }

    // The part of the screen before the capture, as a file of its own.
    QString expected(const QRect &area)
    {
        const QString name = file(QStringLiteral("expected-%1.png").arg(++shots_));
        QImage(before_).copy(area).save(name);
        return name;
    }

    bool matches(const QString &got, const QRect &area, QString *why)
    {
        const QSize size = pictureSize(got);
        if (size != area.size()) {
            *why = QStringLiteral("%1 is %2x%3, the screen's area %4").arg(QFileInfo(got).fileName())
                       .arg(size.width()).arg(size.height()).arg(rectText(area));
            return false;
        }
        const long n = differingPixels(expected(area), got, why);
        if (n != 0 && why->isEmpty())
            *why = QStringLiteral("%1 pixels of %2 differ from the screen's").arg(n).arg(QFileInfo(got).fileName());
        return n == 0;
    }

    // The capture surface: pryx's one shown window over the whole desktop,
    // as xwininfo gives it.
    QRect surfaceOnScreen()
    {
        for (const WmDesktop::Window &w : g_desk->shownWindows(pryx_.pid())) {
            if (w.geometry != WmDesktop::desktop())
                continue;
            const QByteArray info = tool(QStringLiteral("xwininfo"),
                                         {QStringLiteral("-id"), QString::number(w.id)});
            auto value = [&](const char *label) {
                const int at = info.indexOf(label);
                return at < 0 ? -1 : info.mid(at + int(strlen(label))).trimmed().split('\n').value(0).toInt();
            };
            return QRect(value("Absolute upper-left X:"), value("Absolute upper-left Y:"), value("Width:"),
                         value("Height:"));
        }
        return QRect();
    }

    bool openSurface(bool full = false)
    {
        if (full)
            keys_->chord({kControl, kShift, kPrint});
        else
            keys_->chord({kControl, kPrint});
        return waitUntil([this] { return g_desk->windowsOverDesktop(pryx_.pid()) == 1; }, 10000)
            && !g_desk->settledGrab().isNull();
    }

    bool surfaceClosed(int gone)
    {
        return pryx_.waitFor(kSurfaceGone, 10000, gone + 1)
            && waitUntil([this] { return g_desk->windowsOverDesktop(pryx_.pid()) == 0; }, 5000);
    }

    // The bytes of the next upload the stand-in receives.
    QByteArray uploaded(int before)
    {
        const bool came = waitUntil(
            [&] {
                int puts = 0;
                for (const auto &r : standIn_.requests())
                    puts += r.method == QLatin1String("PUT") && !r.body.isEmpty();
                return puts > before;
            },
            20000);
        if (!came)
            return QByteArray();
        QByteArray last;
        for (const auto &r : standIn_.requests())
            if (r.method == QLatin1String("PUT") && !r.body.isEmpty())
                last = r.body;
        return last;
    }
    int uploads()
    {
        int puts = 0;
        for (const auto &r : standIn_.requests())
            puts += r.method == QLatin1String("PUT") && !r.body.isEmpty();
        return puts;
    }

    static QRect monitor(int i) { return WmDesktop::monitors().at(i); }

    // The capture's file from the clipboard, as another program pastes it.
    bool pasteInto(const QString &name, QString *why)
    {
        const QByteArray png = tool(QStringLiteral("xclip"),
                                    {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                                     QStringLiteral("image/png"), QStringLiteral("-o")},
                                    why);
        return !png.isEmpty() && pryx::test::writeFile(name, png);
    }

    // With no selection Ctrl+C copies the colour under the magnifier: the
    // screen's pixel under the pointer.
    void magnifierColour(const QPoint &at)
    {
        QVERIFY(takeBefore());
        const int gone = pryx_.written(kSurfaceGone);
        QVERIFY2(openSurface(), "no capture surface");
        g_desk->movePointer(at - QPoint(3, 3));
        g_desk->movePointer(at);
        g_desk->settledGrab();
        keys_->chord({kControl, kLetterC});
        QVERIFY(surfaceClosed(gone));
        QString error;
        const QString text = QString::fromLatin1(tool(QStringLiteral("xclip"),
                                                      {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                                       QStringLiteral("-o")}, &error));
        QCOMPARE(text, QImage(before_).pixelColor(at).name().mid(1));
    }

    // The glass: 70 pixels of the monitor's scale, right of and below the
    // cursor, showing the flat desktop there unshaded.
    void magnifierOn(int m, int factor, const QString &tag)
    {
        g_desk->movePointer(kGlassAt[m] - QPoint(3, 3));
        g_desk->movePointer(kGlassAt[m]);
        const QImage glass = g_desk->settledGrab();
        g_desk->saveScreenshot(QStringLiteral("scaled-%1-magnifier-%2").arg(tag).arg(m));
        const QRect mag = pryx::test::boundsOfColour(glass, kFlatColour, kFlat[m]);
        QVERIFY2(mag.left() > kGlassAt[m].x() && mag.top() > kGlassAt[m].y() && mag.width() >= 60 * factor
                     && mag.width() <= 72 * factor,
                 qPrintable(QStringLiteral("magnifier's picture at %1").arg(rectText(mag))));
    }

    // A selection drawn on monitor m: the toolbar inside it, 83 pixels of
    // the monitor's scale high inside its border.
    void selectOn(int m, const QRect &sel, int factor, const QString &tag)
    {
        g_desk->drag(sel.topLeft(), sel.bottomRight() + QPoint(1, 1));
        const QImage shot = g_desk->settledGrab();
        g_desk->saveScreenshot(QStringLiteral("scaled-%1-toolbar-%2").arg(tag).arg(m));
        const QRect bar = pryx::test::boundsOfColour(shot, kToolbarColour);
        QVERIFY2(monitor(m).contains(bar) && bar.height() == kToolbarFill * factor,
                 qPrintable(QStringLiteral("toolbar at %1").arg(rectText(bar))));
    }

    // Ctrl+S and a name typed into the dialog; the file saved.
    void saveAs(const QString &saved, int gone)
    {
        keys_->chord({kControl, kLetterS});
        QVERIFY2(waitUntil([this] {
                     for (const WmDesktop::Window &w : g_desk->shownWindows(pryx_.pid()))
                         if (w.name == QLatin1String("Save file"))
                             return true;
                     return false;
                 }, 10000),
                 "no save dialog");
        QTest::qWait(300);
        QVERIFY(!tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+a"),
                                                 QStringLiteral("type"), QStringLiteral("--delay"),
                                                 QStringLiteral("20"), QFileInfo(saved).fileName()})
                     .isNull());
        keys_->chord({kReturn});
        QVERIFY2(waitUntil([&] { return QFileInfo::exists(saved); }, 10000), "nothing saved");
        QVERIFY(surfaceClosed(gone));
    }

    // The picture `got` equals the screen's `area` where nothing was drawn
    // (outside `drawn`, desktop coordinates), and differs inside it.
    bool matchesBesides(const QString &got, const QRect &area, const QRect &drawn, QString *why)
    {
        QImage picture(got);
        QImage screen = QImage(before_).copy(area);
        const long all = differingPixels(expected(area), got, why);
        if (picture.size() != area.size() || all <= 0) {
            *why = QStringLiteral("%1: %2x%3, %4 pixels differ").arg(QFileInfo(got).fileName())
                       .arg(picture.width()).arg(picture.height()).arg(all);
            return false;
        }
        for (QImage *img : {&picture, &screen}) {
            QPainter p(img);
            p.fillRect(drawn.translated(-area.topLeft()), Qt::black);
        }
        const QString a = file(QStringLiteral("masked-got-%1.png").arg(++shots_));
        const QString b = file(QStringLiteral("masked-screen-%1.png").arg(++shots_));
        picture.save(a);
        screen.save(b);
        const long outside = differingPixels(b, a, why);
        if (outside != 0 && why->isEmpty())
            *why = QStringLiteral("%1 pixels differ outside the drawing").arg(outside);
        return outside == 0;
    }

private slots:
    void initTestCase()
    {
        if (!g_skip.isEmpty())
            QSKIP(qPrintable(g_skip));
        QVERIFY2(g_desk->startTray(), qPrintable(g_desk->error()));
        QVERIFY2(standIn_.start(), qPrintable(standIn_.error()));
        keys_ = new pryx::test::XKeyClient;
        QVERIFY(keys_->isOpen());
        dir_ = pryx::test::testRoot() + QStringLiteral("/pictures");
        saveDir_ = pryx::test::testRoot() + QStringLiteral("/saved");
        QVERIFY(QDir().mkpath(dir_) && QDir().mkpath(saveDir_));
        pattern_ = new PatternWindow(desktopPattern());
        pattern_->show();
        QVERIFY(QTest::qWaitForWindowExposed(pattern_));

        Setting *s = Setting::instance();
        s->setValue("token", "test-token");
        s->setValue("showMagnifier", "1");
        s->setValue("showCloseSurfaceWindow", "0");
        s->setValue("visibleColorPanel", "0");
        s->setValue("lastGraphTools", "Line");
        s->setValue("widthColorLine", "2");
        s->setValue("qualityImage", "2");   // PNG: pictures compared pixel for pixel
        s->setValue("type_upload", "pryx");
        s->setValue("max_post_size", "1000000000");
        s->setValue("show_upload", "0");
        s->setValue("show_last_upload", "0");
        s->setValue("useSaveScreen", "0");
        s->setValue("showActiveWindow", "0");
        s->setValue("lastSavePath", saveDir_);
        QVERIFY(s->flush());
    }
    void cleanupTestCase()
    {
        pryx_.stop();
        tool(QStringLiteral("xrdb"), {QStringLiteral("-remove")});
        delete keys_;
        delete pattern_;
    }
    void cleanup()
    {
        if (QTest::currentTestFailed())
            pryx_.printTail();
        pryx_.stop();
    }

    // Per setting: the surface lies exactly over the monitors in device
    // pixels; the toolbar and the magnifier lie inside their monitor at that
    // monitor's scale, and the magnifier picks the pixel under the pointer;
    // what is copied, saved and uploaded (a selection, the quick capture and
    // the full capture) is the screen's own pixels at full device
    // resolution, a drawn line where it was drawn.
    void captureOnScaledDesktop_data()
    {
        QTest::addColumn<Scaling>("scaling");
        QTest::addColumn<int>("leftFactor");    // the primary monitor's scale
        QTest::addColumn<int>("rightFactor");
        QTest::newRow("no scaling") << Scaling{} << 1 << 1;
        QTest::newRow("QT_SCALE_FACTOR=2") << Scaling{{"QT_SCALE_FACTOR=2"}} << 2 << 2;
        QTest::newRow("QT_SCREEN_SCALE_FACTORS 2 left, 1 right")
            << Scaling{{"QT_SCREEN_SCALE_FACTORS=DUMMY0=2;DUMMY1=1"}} << 2 << 1;
        QTest::newRow("QT_SCREEN_SCALE_FACTORS 1 left, 2 right")
            << Scaling{{"QT_SCREEN_SCALE_FACTORS=DUMMY0=1;DUMMY1=2"}} << 1 << 2;
        QTest::newRow("Xft.dpi 192") << Scaling{{}, 192} << 2 << 2;
    }
    void captureOnScaledDesktop()
    {
        QFETCH(Scaling, scaling);
        QFETCH(int, leftFactor);
        QFETCH(int, rightFactor);
        const int factors[] = {leftFactor, rightFactor};
        // The surface takes the scale of the monitor holding the desktop's
        // centre (the left one); its frame line is one pixel of that scale.
        const int frame = leftFactor;
        QVERIFY(startPryx(scaling));
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
        magnifierColour(QPoint(2602, 402));
        if (QTest::currentTestFailed())
            return;

        // A selection on each monitor, in device pixels: the copy (left),
        // the save (right).
        const QRect selections[] = {QRect(300, 200, 700, 400), QRect(2200, 300, 600, 300)};
        QString why;
        for (int m = 0; m < 2; ++m) {
            const QRect sel = selections[m];
            QVERIFY(takeBefore());
            const int gone = pryx_.written(kSurfaceGone);
            QVERIFY2(openSurface(), "no capture surface");
            QCOMPARE(rectText(surfaceOnScreen()), rectText(WmDesktop::desktop()));
            magnifierOn(m, factors[m], tag);
            if (QTest::currentTestFailed())
                return;
            selectOn(m, sel, factors[m], tag);
            if (QTest::currentTestFailed())
                return;
            if (m == 0) {
                // Ctrl+C: what the screen shows inside the selection's frame.
                keys_->chord({kControl, kLetterC});
                QVERIFY(surfaceClosed(gone));
                const QString copied = file(QStringLiteral("copied-%1.png").arg(tag));
                QVERIFY2(pasteInto(copied, &why), qPrintable(why));
                QVERIFY2(matches(copied, sel.adjusted(frame, frame, 0, 0), &why), qPrintable(why));
            } else {
                const QString saved = QDir(saveDir_).filePath(QStringLiteral("saved-%1.png").arg(tag));
                saveAs(saved, gone);
                if (QTest::currentTestFailed())
                    return;
                QVERIFY2(matches(saved, sel, &why), qPrintable(why));
            }
        }

        // Ctrl+Enter: a selection across both monitors with a line drawn
        // on it, uploaded.
        const QRect across(1500, 100, 900, 500);
        const QPoint lineFrom(1600, 200), lineTo(2000, 400);
        QVERIFY(takeBefore());
        int gone = pryx_.written(kSurfaceGone);
        int sent = uploads();
        QVERIFY(openSurface());
        g_desk->drag(across.topLeft(), across.bottomRight() + QPoint(1, 1));
        g_desk->drag(lineFrom, lineTo);
        g_desk->settledGrab();
        keys_->chord({kControl, kReturn});
        QVERIFY(surfaceClosed(gone));
        QByteArray body = uploaded(sent);
        QVERIFY2(!body.isEmpty(), "nothing uploaded");
        const QString upload = file(QStringLiteral("uploaded-%1.png").arg(tag));
        QVERIFY(pryx::test::writeFile(upload, body));
        const int reach = 6 * frame;   // half the line's width, its ends and their smoothing
        const QRect line = QRect(lineFrom, lineTo).adjusted(-reach, -reach, reach, reach);
        QVERIFY2(matchesBesides(upload, across, line, &why), qPrintable(why));

        // The quick capture: the whole desktop, uploaded at once.
        QVERIFY(takeBefore());
        sent = uploads();
        keys_->chord({kShift, kPrint});
        body = uploaded(sent);
        QVERIFY2(!body.isEmpty(), "quick capture not uploaded");
        const QString quick = file(QStringLiteral("quick-%1.png").arg(tag));
        QVERIFY(pryx::test::writeFile(quick, body));
        QVERIFY2(matches(quick, WmDesktop::desktop(), &why), qPrintable(why));

        // The full capture: the surface with everything selected, uploaded.
        QVERIFY(takeBefore());
        gone = pryx_.written(kSurfaceGone);
        sent = uploads();
        QVERIFY(openSurface(true));
        keys_->chord({kControl, kReturn});
        QVERIFY(surfaceClosed(gone));
        body = uploaded(sent);
        QVERIFY2(!body.isEmpty(), "full capture not uploaded");
        const QString full = file(QStringLiteral("full-%1.png").arg(tag));
        QVERIFY(pryx::test::writeFile(full, body));
        QVERIFY2(matches(full, WmDesktop::desktop(), &why), qPrintable(why));
    }
};

int main(int argc, char **argv)
{
    return pryx::test::execOnDesktop<TestScaledDesktop>(argc, argv, g_desk, g_skip);
}

#include "tst_scaleddesktop.moc"
