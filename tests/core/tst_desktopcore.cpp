// Core in this process on a desktop as users have it: two monitors, openbox
// with its stock configuration (which binds Print) and trayer. A hotkey
// another program holds, the save dialog typed into, Escape in a text being
// typed and a shaky click of the text tool, all through the X server.

#include <QApplication>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QQuickItem>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include "capture/surfaceselector.h"
#include "capture/surfacewidget.h"
#include "core/base/setting.h"
#include "core/core.h"
#include "core/hookkeybord.h"
#include "editor/items/textitem.h"
#include "editor/ppainterarea.h"
#include "platform/filedialogs.h"
#include "support/quickitems.h"
#include "support/testsupport.h"
#include "support/topwindows.h"
#include "support/wmdesktop.h"
#include "support/xkeyclient.h"
#include "windows/settingwidget.h"

using pryx::test::WmDesktop;
using pryx::test::XKeyClient;
using pryx::test::windowsOf;

namespace {

WmDesktop *g_desk = nullptr;
QString g_skip;

const uint32_t kShift = 0xffe1, kControl = 0xffe3, kAlt = 0xffe9, kPrint = 0xff61, kEscape = 0xff1b,
               kReturn = 0xff0d;
const QRgb kBackground = 0x3c6e8c;

// The texts of the tray balloons on screen.
QList<QWidget *> balloons()
{
    QList<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->inherits("QBalloonTip") && w->isVisible())
            out << w;
    return out;
}

QString balloonText(QWidget *balloon)
{
    QStringList texts;
    for (QLabel *label : balloon->findChildren<QLabel *>())
        texts << label->text();
    return texts.join('|');
}

// Pixels of the marking red (the hotkey page) in an image.
int markedPixels(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            n += qRed(c) > 170 && qGreen(c) < 90 && qBlue(c) < 80;
        }
    return n;
}

// Pixels of the default drawing colour (#ba0500) and its antialiased edge.
int drawnPixels(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            n += qRed(c) > 90 && qGreen(c) < 40 && qBlue(c) < 40;
        }
    return n;
}

// An item's rectangle on the screen.
QRect onScreen(QQuickItem *item)
{
    const QPointF topLeft = item->mapToGlobal(QPointF(0, 0));
    return QRect(topLeft.toPoint(), QSize(int(item->width()), int(item->height())));
}

} // namespace

class TestDesktopCore : public QObject
{
    Q_OBJECT
    Core *core_ = nullptr;
    Setting *st_ = nullptr;
    XKeyClient *keys_ = nullptr;
    QList<int> fired_;

    SurfaceWidget *openSurface(const QRect &selection)
    {
        core_->fragmentScreen();
        SurfaceWidget *s = pryx::test::onlyWindow<SurfaceWidget>();
        if (!s || !QTest::qWaitForWindowExposed(s))
            return nullptr;
        s->selector()->setRubberRect(selection);
        return s;
    }
    PPainterArea *textTool(SurfaceWidget *s)
    {
        auto *area = qobject_cast<PPainterArea *>(s->paintArea());
        if (area && area->currentModuleName() != "Text")
            area->setCurrentModule("Text");
        return area;
    }
    void type(const QString &typed)
    {
        for (const QChar c : typed)
            keys_->chord({c.unicode()});
        pryx::test::settleEvents(*keys_, 80);
    }
    QList<int> chordFires(const QList<uint32_t> &chord)
    {
        fired_.clear();
        keys_->chord(chord);
        pryx::test::settleEvents(*keys_, 150);
        return fired_;
    }
    // Opens the Hot key page: the region row shows `shown` and is marked
    // in red, the other two are not; every row spells Print one way. The
    // region row, null when a check failed.
    QQuickItem *checkHotKeyPage(const QString &shown, const char *shot)
    {
        core_->showSetting();
        SettingWidget *w = pryx::test::onlyWindow<SettingWidget>();
        if (!w || !QTest::qWaitForWindowExposed(w))
            return nullptr;
        QQuickItem *root = w->rootObject();
        pryx::test::clickItem(w, pryx::test::itemNamed(root, "tabHotKey"));
        QQuickItem *fragment = pryx::test::itemNamed(root, "fragmentRow");
        QQuickItem *full = pryx::test::itemNamed(root, "fullRow");
        QQuickItem *quick = pryx::test::itemNamed(root, "quickRow");
        if (!fragment || !full || !quick || !QTest::qWaitFor([&] { return fragment->isVisible(); }))
            return nullptr;
        [&] {
            QCOMPARE(fragment->property("hotkey").toString(), shown);
            QVERIFY(fragment->property("taken").toBool());
            QVERIFY(!full->property("taken").toBool());
            QVERIFY(!quick->property("taken").toBool());
            QVERIFY(pryx::test::itemNamed(fragment, "takenNote")->isVisible());
            g_desk->movePointer(QPoint(5, 5));
            const QImage screen = g_desk->settledGrab();
            g_desk->saveScreenshot(QStringLiteral("taken-hotkey-page-%1").arg(shot));
            const int marked = markedPixels(screen.copy(onScreen(fragment)));
            QVERIFY2(marked > 40, qPrintable(QString::number(marked)));
            QCOMPARE(markedPixels(screen.copy(onScreen(full))), 0);
            QCOMPARE(markedPixels(screen.copy(onScreen(quick))), 0);
            QCOMPARE(full->property("hotkey").toString(), QStringLiteral("Ctrl + Shift + Print Screen"));
            QCOMPARE(quick->property("hotkey").toString(), QStringLiteral("Shift + Print Screen"));
        }();
        return QTest::currentTestFailed() ? nullptr : fragment;
    }
    // Waits for the real save dialog and types `typed` and Return into it;
    // `seen` gets what the dialog showed.
    struct SeenDialog {
        QString folder;
        QString name;
        QStringList filters;
        QString filter;
    };
    void typeIntoSaveDialog(const QString &typed, SeenDialog *seen)
    {
        QTimer::singleShot(50, this, [=] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog) {
                typeIntoSaveDialog(typed, seen);
                return;
            }
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            seen->folder = dialog->directory().absolutePath();
            seen->name = edit ? edit->text() : QString();
            seen->filters = dialog->nameFilters();
            seen->filter = dialog->selectedNameFilter();
            // Keys that never arrive end the dialog rather than the run.
            QTimer::singleShot(10000, dialog, [dialog] { dialog->reject(); });
            dialog->activateWindow();
            QTRY_VERIFY(dialog->isActiveWindow());
            keys_->chord({kControl, 'a'});   // the proposed name is replaced
            type(typed);
            keys_->chord({kReturn});
        });
    }

private slots:
    void initTestCase()
    {
        if (!g_skip.isEmpty())
            QSKIP(qPrintable(g_skip));
        QVERIFY2(g_desk->startTray(), "trayer did not start");
        g_desk->setBackground(kBackground);
        keys_ = new XKeyClient;
        QVERIFY(keys_->isOpen());
        st_ = Setting::instance();
        st_->setValue("token", "test-token");
        st_->setValue("username", "tester");
        st_->setValue("language", "en");
        core_ = Core::instance();
        // The hotkeys are counted here; no capture starts from them.
        QObject::disconnect(HookKeybord::instance(), &HookKeybord::shortcutActivated, core_, nullptr);
        connect(HookKeybord::instance(), &HookKeybord::shortcutActivated, this,
                [this](int type) { fired_ << type; });
        QVERIFY(pryx::test::waitUntil([] { return g_desk->trayIcons(QFileInfo(
                                                       QCoreApplication::applicationFilePath()).fileName()).size() == 1; },
                                      20000));
    }
    void cleanupTestCase()
    {
        delete keys_;
    }
    void cleanup()
    {
        for (SurfaceWidget *s : windowsOf<SurfaceWidget>())
            s->close();
        for (SettingWidget *w : windowsOf<SettingWidget>())
            w->close();
        for (QWidget *b : balloons())
            b->hide();
        keys_->releaseAll();
        keys_->ungrabAll();
        pryx::platform::setDialogAnswerer({});
        QTest::qWait(50);
    }

    // A hotkey another program holds: one tray message names it, the Hot
    // key page marks it, and the other two keys work.
    void takenHotkeyIsToldAndMarked_data()
    {
        QTest::addColumn<bool>("reset");   // "Reset by default", else a new database's keys
        QTest::addColumn<QString>("shown");
        QTest::newRow("openbox holds Print after a reset") << true << "Print Screen";
        QTest::newRow("a program holds Ctrl+Print") << false << "Ctrl + Print Screen";
    }
    void takenHotkeyIsToldAndMarked()
    {
        QFETCH(bool, reset);
        QFETCH(QString, shown);
        if (reset) {
            st_->resetDefault();
        } else {
            QVERIFY(keys_->grabAllVariants(keys_->keycode(kPrint), keys_->modifierMask(kControl)));
            st_->setValue("keyFragmentScreen", "Ctrl + Print");
            st_->setValue("keyQuickFragmentScreen", "Shift + Print");
            st_->setValue("keySnapshotScreen", "Ctrl + Shift + Print");
        }
        QSignalSpy told(HookKeybord::instance(), &HookKeybord::takenKeysChanged);
        core_->updateHook();
        QCOMPARE(told.count(), 1);
        QCOMPARE(told.first().first().toStringList(), QStringList{shown});

        // The tray message, near the tray on the screen.
        QTRY_COMPARE(balloons().size(), 1);
        QPointer<QWidget> balloon = balloons().first();
        const QString message = balloonText(balloon);
        QVERIFY2(message.contains("The hotkey " + shown + " is used by another program"), qPrintable(message));
        // On the server: a window of this program where the balloon is.
        const QRect where = balloon->geometry();
        WmDesktop::Window onServer;
        const auto mapped = [&] {
            for (const WmDesktop::Window &w : g_desk->windows(QCoreApplication::applicationPid()))
                if (w.viewable && w.geometry == where)
                    onServer = w;
            return onServer.viewable;
        };
        QTRY_VERIFY_WITH_TIMEOUT(mapped(), 5000);
        // Drawn: the desktop no longer shows in the body (above the arrow).
        const auto drawn = [&] {
            const QImage shot = g_desk->grab(QRect(where.x() + 8, where.y() + 8, where.width() - 16, 50));
            int desktop = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    desktop += (shot.pixel(x, y) & 0xffffff) == kBackground;
            return desktop < shot.width() * shot.height() / 10;
        };
        QTRY_VERIFY_WITH_TIMEOUT(drawn(), 5000);
        const QRect tray = g_desk->trayPanel();
        QVERIFY2(onServer.geometry.adjusted(-60, -60, 60, 60).intersects(tray),
                 qPrintable(QStringLiteral("balloon %1,%2 tray %3,%4")
                                .arg(onServer.geometry.x()).arg(onServer.geometry.y()).arg(tray.x()).arg(tray.y())));
        g_desk->saveScreenshot(QStringLiteral("taken-hotkey-tray-%1").arg(reset ? "openbox" : "client"));

        // Registered again without a change: not told twice.
        QVERIFY(balloon);
        balloon->hide();
        core_->updateHook();
        QCOMPARE(told.count(), 1);
        QVERIFY(balloons().isEmpty());

        // The others work, the taken one does not reach the program.
        QCOMPARE(chordFires({kShift, kPrint}), QList<int>{1});
        QCOMPARE(chordFires({kControl, kShift, kPrint}), QList<int>{2});
        QCOMPARE(chordFires(reset ? QList<uint32_t>{kPrint} : QList<uint32_t>{kControl, kPrint}), QList<int>());

        // The Hot key page marks the taken key, in red on the screen.
        QQuickItem *fragment = checkHotKeyPage(shown, reset ? "openbox" : "client");
        QVERIFY(fragment);
        if (reset)
            return;

        // The other program lets the key go: the mark goes with the next
        // registration, and the key works.
        keys_->ungrabAll();
        core_->updateHook();
        QCOMPARE(told.count(), 2);
        QTRY_VERIFY(!fragment->property("taken").toBool());
        QVERIFY(balloons().isEmpty());
        QCOMPARE(chordFires({kControl, kPrint}), QList<int>{0});
        QCOMPARE(markedPixels(g_desk->settledGrab().copy(onScreen(fragment))), 0);
    }

    // The real save dialog, typed into: the name and folder it proposes,
    // both formats offered, and the ending typed choosing the format.
    void saveDialogNameAndFormat_data()
    {
        QTest::addColumn<int>("quality");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("format");
        QTest::newRow("png typed under Average") << 1 << "cap2.png" << "cap2.png" << "png";
        QTest::newRow("jpg typed under High") << 2 << "cap3.jpg" << "cap3.jpg" << "jpeg";
        QTest::newRow("jpeg typed under Low") << 0 << "cap4.jpeg" << "cap4.jpeg" << "jpeg";
        QTest::newRow("no ending under Low") << 0 << "cap5" << "cap5.jpg" << "jpeg";
        QTest::newRow("no ending under High") << 2 << "cap6" << "cap6.png" << "png";
        QTest::newRow("another ending under Average") << 1 << "cap7.v2" << "cap7.v2.jpg" << "jpeg";
    }
    void saveDialogNameAndFormat()
    {
        QFETCH(int, quality);
        QFETCH(QString, typed);
        QFETCH(QString, file);
        QFETCH(QString, format);
        st_->setValue("qualityImage", quality);
        st_->setValue("showActiveWindow", true);   // no window under the selection
        st_->setValue("lastSavePath", QString());
        // No desktop folder: the dialog opens in the pictures folder.
        QDir(QDir::home().filePath("Desktop")).removeRecursively();
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        QVERIFY(QDir().mkpath(pictures));
        const QRect selection(300, 200, 64, 48);
        QPointer<SurfaceWidget> s = openSurface(selection);
        QVERIFY(s);
        SeenDialog seen;
        typeIntoSaveDialog(typed, &seen);
        s->saveScreen();

        QCOMPARE(seen.folder, QDir(pictures).absolutePath());
        const QString ending = quality == 2 ? "png" : "jpg";
        QVERIFY2(QRegularExpression("^\\d\\d-\\d\\d-\\d{4} \\d\\d-\\d\\d-\\d\\d\\." + ending + "$").match(seen.name).hasMatch(),
                 qPrintable(seen.name));
        QCOMPARE(seen.filters, QStringList({"PNG (*.png)", "JPG (*.jpg)", "JPEG (*.jpeg)"}));
        QCOMPARE(seen.filter, quality == 2 ? QString("PNG (*.png)") : QString("JPG (*.jpg)"));
        const QStringList saved = QDir(pictures).entryList({"cap*"}, QDir::Files);
        QCOMPARE(saved, QStringList{file});
        QImageReader reader(pictures + "/" + file);
        reader.setDecideFormatFromContent(true);
        QCOMPARE(QString::fromLatin1(reader.format()), format);
        QCOMPARE(reader.size(), selection.size());
        QCOMPARE(st_->getValue("lastSavePath").toString(), QDir(pictures).absolutePath());
        QFile::remove(pictures + "/" + file);
        QTRY_VERIFY(s.isNull());
    }

    // Escape while a text is typed ends the text; the capture, the text and
    // the question the surface asks on the next Escape stay as they were.
    void escapeInATextBeingTyped()
    {
        st_->setValue("showCloseSurfaceWindow", 1);
        QPointer<SurfaceWidget> s = openSurface(QRect(300, 200, 500, 300));
        QVERIFY(s);
        PPainterArea *area = textTool(s);
        QVERIFY(area);
        g_desk->click(QPoint(400, 300));
        TextItem *text = nullptr;
        QTRY_VERIFY((text = qobject_cast<TextItem *>(area->currentItem())));
        type("hi");
        QTRY_COMPARE(text->text(), QStringLiteral("hi"));
        keys_->chord({kEscape});
        QTRY_VERIFY(text->isEditingOff());
        keys_->chord({kReturn});
        pryx::test::settleEvents(*keys_, 200);
        QVERIFY(s && s->isVisible());
        QVERIFY(!s->visibleCloseWindow());
        QCOMPARE(text->text(), QStringLiteral("hi"));
        g_desk->saveScreenshot("escape-in-text");
        // The next Escape is the surface's own: it asks before the capture
        // is dropped; Escape again keeps it.
        keys_->chord({kEscape});
        QTRY_VERIFY(s->visibleCloseWindow());
        keys_->chord({kEscape});
        QTRY_VERIFY(!s->visibleCloseWindow());
        QVERIFY(s && s->isVisible());
        QVERIFY(drawnPixels(s->grabResult().toImage()) > 20);
    }

    // A press of the text tool whose pointer shakes by a pixel leaves
    // nothing in the saved or copied picture while nothing is typed, at the
    // corners of the selection too.
    void shakyTextClickLeavesNoSpeck_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QPoint>("shake");
        const QRect sel(300, 200, 500, 300);
        QTest::newRow("top left corner") << sel.topLeft() << QPoint(1, 1);
        QTest::newRow("top right corner") << sel.topRight() << QPoint(1, 1);
        QTest::newRow("bottom left corner") << sel.bottomLeft() << QPoint(1, -1);
        QTest::newRow("bottom right corner") << sel.bottomRight() << QPoint(1, 1);
        QTest::newRow("middle") << sel.center() << QPoint(-2, 1);
    }
    void shakyTextClickLeavesNoSpeck()
    {
        QFETCH(QPoint, at);
        QFETCH(QPoint, shake);
        st_->setValue("colorColorLine", 7);   // #ba0500
        QPointer<SurfaceWidget> s = openSurface(QRect(300, 200, 500, 300));
        QVERIFY(s);
        PPainterArea *area = textTool(s);
        QVERIFY(area);
        g_desk->movePointer(at);
        g_desk->pressButton();
        g_desk->movePointer(at + shake);
        g_desk->releaseButton();
        QTRY_VERIFY(qobject_cast<TextItem *>(area->currentItem()));
        // What a save writes.
        QCOMPARE(drawnPixels(s->grabResult().toImage()), 0);
        // What the copy puts on the clipboard, read by another program.
        keys_->chord({kControl, 'c'});
        QTRY_VERIFY(s.isNull());
        // This process answers for the clipboard meanwhile.
        QProcess xclip;
        xclip.start("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"});
        QVERIFY(xclip.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(xclip.state() == QProcess::NotRunning, 10000);
        QImage copied;
        QVERIFY(copied.loadFromData(xclip.readAllStandardOutput(), "PNG"));
        QCOMPARE(drawnPixels(copied), 0);
    }
};

int main(int argc, char **argv)
{
    WmDesktop desk;
    if (desk.startAsDisplay(&g_skip))
        g_desk = &desk;
    int rc = 0;
    {
        QApplication app(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        TestDesktopCore tc;
        rc = QTest::qExec(&tc, argc, argv);
    }
    desk.stop();
    g_desk = nullptr;
    return rc;
}

#include "tst_desktopcore.moc"
