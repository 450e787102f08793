// A real pryx started as users start it, on a desktop as users have it: two
// monitors, openbox with its stock configuration (which binds Print) and
// trayer. What it shows is read from the X server: its windows, their
// stacking order, the screen's pixels and the clipboard.

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

#include "core/base/setting.h"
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

const uint32_t kShift = 0xffe1, kControl = 0xffe3, kPrint = 0xff61, kEscape = 0xff1b;
const QByteArray kLoop = "About to start main event loop";
const QByteArray kScreen = "void Core::screen(bool, bool)";
const QRgb kDesktopColour = 0x3c6e8c;

// The windows of the program by their title and card size (no compositor:
// no shadow margin).
struct Kind {
    QString title;
    QSize card;   // height 0: the page decides
};
const QHash<QString, Kind> &kinds()
{
    static const QHash<QString, Kind> k = {
        {"main", {"Pryx", QSize(241, 300)}},
        {"upload", {"Upload - tester", QSize(240, 188)}},
        {"last upload", {"Upload - tester", QSize(241, 230)}},
        {"error", {"Error", QSize(250, 0)}},
    };
    return k;
}

QString text(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class TestDesktopStarts : public QObject
{
    Q_OBJECT

    pryx::test::RunningChild pryx_;
    pryx::test::StandIn standIn_;
    pryx::test::XKeyClient *keys_ = nullptr;
    QString uploadFile_;

    // A fresh pryx with the hotkeys of a new database, or those of "Reset by
    // default" (the region capture on Print alone); the API host is the
    // stand-in unless `deadService`.
    bool startPryx(const QStringList &args, bool deadService = false, bool resetKeys = false,
                   const QProcessEnvironment &base = QProcessEnvironment::systemEnvironment())
    {
        pryx_.stop();
        Setting *s = Setting::instance();
        s->setValue("token", "test-token");
        s->setValue("username", "tester");
        s->setValue("language", "en");
        s->setValue("show_upload", "1");
        s->setValue("show_last_upload", "1");
        s->setValue("showCloseSurfaceWindow", "0");
        s->setValue("max_post_size", "104857600");
        s->setValue("fragmentScreen", 1);
        s->setValue("quickFragmentScreen", 1);
        s->setValue("snapshotFull", 1);
        s->setValue("keyFragmentScreen", resetKeys ? "Print Screen" : "Ctrl + Print");
        s->setValue("keyQuickFragmentScreen", resetKeys ? "Shift + Print Screen" : "Shift + Print");
        s->setValue("keySnapshotScreen", resetKeys ? "Ctrl + Shift + Print Screen" : "Ctrl + Shift + Print");
        if (!s->flush())
            return false;
        QProcessEnvironment env = g_desk->environment(base);
        env.insert("PRYX_API_HOST", deadService ? QStringLiteral("127.0.0.1:9") : standIn_.host());
        if (!pryx_.start(pryx::test::programPath(), QStringList{"-debug"} + args, env))
            return false;
        return pryx_.waitFor(kLoop, 15000);
    }

    // The shown window of this kind once its geometry has stayed the same
    // for a moment; none within the time.
    WmDesktop::Window findWindow(const QString &kind, int timeoutMs = 10000)
    {
        const Kind k = kinds().value(kind);
        WmDesktop::Window found;
        QRect last;
        int same = 0;
        waitUntil([&] {
            found = WmDesktop::Window();
            for (const auto &w : g_desk->shownWindows(pryx_.pid()))
                if (w.name == k.title && w.geometry.width() == k.card.width()
                    && (k.card.height() == 0 || w.geometry.height() == k.card.height()))
                    found = w;
            same = found.id && found.geometry == last ? same + 1 : 0;
            last = found.geometry;
            return found.id && same >= 8;
        }, timeoutMs, 25);
        return found;
    }

    // The clients from the bottom of the stacking order to its top, as the
    // window manager tells them.
    QVector<uint32_t> stacking() const
    {
        const auto r = pryx::test::runChild("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"}, 5000,
                                            g_desk->environment());
        QVector<uint32_t> ids;
        const QString out = QString::fromLatin1(r.out);
        for (const QString &part : out.mid(out.indexOf('#') + 1).split(',', Qt::SkipEmptyParts))
            ids << part.trimmed().toUInt(nullptr, 16);
        return ids;
    }

    // No shown window stands over `w`, and a click in its middle reaches it.
    void checkUncovered(const WmDesktop::Window &w)
    {
        const QVector<uint32_t> order = stacking();
        const int at = order.indexOf(w.id);
        QVERIFY2(at >= 0, "the window is not in the stacking order");
        const QVector<WmDesktop::Window> shown = g_desk->shownWindows();
        for (uint32_t above : order.mid(at + 1)) {
            for (const WmDesktop::Window &o : shown)
                QVERIFY2(o.id != above || !o.geometry.intersects(w.geometry),
                         qPrintable(QStringLiteral("\"%1\" %2 stands over %3")
                                        .arg(o.name, text(o.geometry), text(w.geometry))));
        }
        QCOMPARE(g_desk->topLevelAt(w.geometry.center()), g_desk->topLevelOf(w.id));
    }

    // The link the stand-in gave for the last upload.
    QString lastLink() const
    {
        QString id;
        for (const auto &r : standIn_.requests())
            if (!r.created.isEmpty())
                id = r.created;
        return id.isEmpty() ? QString() : "https://" + standIn_.host() + "/s/" + id;
    }

    QByteArray clipboard() const
    {
        return pryx::test::runChild("xclip", {"-o", "-selection", "clipboard"}, 5000, g_desk->environment()).out;
    }

    // A region capture of the middle of the primary monitor, through the
    // region hotkey and the pointer.
    bool captureRegion()
    {
        const int screens = pryx_.count(kScreen);
        keys_->chord({kControl, kPrint});
        if (!pryx_.waitFor(kScreen, 10000, screens + 1)
            || !waitUntil([this] { return g_desk->windowsOverDesktop(pryx_.pid()) > 0; }, 10000))
            return false;
        g_desk->settledGrab();
        g_desk->drag(QPoint(500, 300), QPoint(900, 600));
        return true;
    }

private slots:
    void initTestCase()
    {
        if (!g_skip.isEmpty())
            QSKIP(qPrintable(g_skip));
        QVERIFY2(g_desk->startTray(), "trayer did not start");
        g_desk->setBackground(kDesktopColour);
        keys_ = new pryx::test::XKeyClient;
        QVERIFY(keys_->isOpen());
        QVERIFY2(standIn_.start(), qPrintable(standIn_.error()));
        uploadFile_ = pryx::test::testRoot() + "/upload.png";
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        QVERIFY(img.save(uploadFile_));
    }
    void cleanupTestCase()
    {
        pryx_.stop();
        standIn_.stop();
        delete keys_;
    }
    void cleanup()
    {
        if (QTest::currentTestFailed()) {
            while (pryx_.process().waitForReadyRead(100)) {
            }
            fprintf(stderr, "--- pryx output (last part) ---\n%s\n---\n", pryx_.output().right(6000).constData());
        }
        pryx_.stop();
        standIn_.setScript({});
        keys_->releaseAll();
    }

    // `pryx <file>` as a first start: the window that reports the upload,
    // its progress or its failure, is not covered by the main window.
    void startWithWorkLeavesItsWindowsUncovered_data()
    {
        QTest::addColumn<bool>("dead");
        QTest::newRow("slow service") << false;
        QTest::newRow("dead service") << true;
    }
    void startWithWorkLeavesItsWindowsUncovered()
    {
        QFETCH(bool, dead);
        if (!dead)
            standIn_.setScript(QJsonArray{QJsonObject{{"method", "PUT"}, {"hold", "bytes"}}});
        QVERIFY(startPryx({uploadFile_}, dead));
        QElapsedTimer running;
        running.start();
        const WmDesktop::Window w = findWindow(dead ? "error" : "upload");
        QVERIFY2(w.id, dead ? "no error window" : "no upload window");
        // Past the moment a start without work shows the main window.
        while (running.elapsed() < 1500)
            QTest::qWait(50);
        QVERIFY2(!findWindow("main", 500).id, "the main window shows");
        g_desk->movePointer(QPoint(300, 300));
        g_desk->settledGrab();
        g_desk->saveScreenshot(QStringLiteral("start-with-file-%1").arg(dead ? "dead" : "slow"));
        checkUncovered(w);
        if (!dead) {
            standIn_.release("bytes");
            QVERIFY(findWindow("last upload").id);
        }
    }

    // "Reset by default" put the region capture on Print, which openbox
    // holds: at start a tray message says so, and the other two keys work.
    void takenHotkeyAtStart()
    {
        QVERIFY(startPryx({}, false, true));
        QVERIFY(pryx_.waitFor("The hotkey Print Screen is used by another program", 10000));
        // The balloon: a window of the program by the tray, drawn.
        WmDesktop::Window balloon;
        const QRect tray = g_desk->trayPanel();
        QVERIFY(!tray.isNull());
        const bool shown = waitUntil([&] {
            for (const auto &w : g_desk->shownWindows(pryx_.pid()))
                if (w.overrideRedirect && w.geometry.width() > 200
                    && w.geometry.adjusted(-60, -60, 60, 60).intersects(tray))
                    balloon = w;
            return balloon.id != 0;
        }, 10000);
        if (!shown) {
            for (const auto &w : g_desk->windows(pryx_.pid()))
                qInfo("window \"%s\" %s%s%s", qPrintable(w.name), qPrintable(text(w.geometry)),
                      w.viewable ? "" : " (hidden)", w.overrideRedirect ? " (override)" : "");
        }
        QVERIFY2(shown, "no tray message by the tray");
        g_desk->movePointer(QPoint(300, 300));
        g_desk->settledGrab();
        g_desk->saveScreenshot("taken-hotkey-at-start");
        QCOMPARE(pryx_.count("is used by another program"), 1);

        // The full-screen capture and the quick capture still start.
        const int screens = pryx_.count(kScreen);
        keys_->chord({kControl, kShift, kPrint});
        QVERIFY(pryx_.waitFor(kScreen, 10000, screens + 1));
        QVERIFY(waitUntil([this] { return g_desk->windowsOverDesktop(pryx_.pid()) > 0; }, 10000));
        keys_->chord({kEscape});
        QVERIFY(waitUntil([this] { return g_desk->windowsOverDesktop(pryx_.pid()) == 0; }, 10000));
        keys_->chord({kShift, kPrint});
        QVERIFY(pryx_.waitFor("void Core::screenUpload(int, bool, QPixmap) 0 true", 10000));
        // Print alone is openbox's.
        keys_->chord({kPrint});
        QTest::qWait(300);
        QCOMPARE(pryx_.count(kScreen), screens + 1);
    }

    // With no program that opens addresses, a share and "Open" say so and
    // leave the link on the clipboard; the message is not hidden behind
    // "Upload complete".
    void shareWithNoBrowser_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("share to Facebook") << "f";
        QTest::newRow("share by mail") << "e";
        QTest::newRow("Open after an upload") << "open";
    }
    void shareWithNoBrowser()
    {
        QFETCH(QString, how);
        // Nothing to open addresses with: no xdg-open, no browser.
        const QString empty = pryx::test::testRoot() + "/no-programs";
        QVERIFY(QDir().mkpath(empty));
        QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
        base.insert("PATH", empty);
        base.remove("BROWSER");
        base.remove("DEFAULT_BROWSER");
        standIn_.clearLog();
        if (how == "open") {
            QVERIFY(startPryx({uploadFile_}, false, false, base));
            const WmDesktop::Window done = findWindow("last upload");
            QVERIFY(done.id);
            g_desk->click(done.geometry.topLeft() + QPoint(67, 118));   // "Open"
        } else {
            QVERIFY(startPryx({}, false, false, base));
            QVERIFY(findWindow("main").id);
            QVERIFY(captureRegion());
            keys_->chord({kControl, kShift, uint32_t(how.at(0).unicode())});
            QVERIFY(findWindow("last upload").id);
        }
        const WmDesktop::Window error = findWindow("error");
        QVERIFY2(error.id, "nothing said that the link could not be opened");
        const QString link = lastLink();
        QVERIFY(!link.isEmpty());
        QVERIFY(pryx_.waitFor(("No program could open the link. It is on the clipboard: " + link).toUtf8(), 5000));
        QCOMPARE(QString::fromUtf8(clipboard()), link);
        g_desk->movePointer(QPoint(300, 300));
        g_desk->settledGrab();
        g_desk->saveScreenshot(QStringLiteral("no-browser-%1").arg(how));
        checkUncovered(error);
    }
};

int main(int argc, char **argv)
{
    return pryx::test::execOnDesktop<TestDesktopStarts>(argc, argv, g_desk, g_skip);
}

#include "tst_desktopstarts.moc"
