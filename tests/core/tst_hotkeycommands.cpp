// The global hotkeys of the running program, typed on its X server, start
// their own capture commands.

#include <QtTest>

#include "support/pryxchild.h"
#include "support/testsupport.h"
#include "support/xkeyclient.h"

#define XK_MISCELLANY
#define XK_LATIN1
#include <X11/keysymdef.h>

using Keys = QList<uint32_t>;
// Lets Keys be a column type read by QFETCH.
Q_DECLARE_METATYPE(Keys)

namespace {
const QByteArray kLoopStarted = "QApplication is valid, starting event loop...";
// Log lines the program prints with -debug when a capture starts; the region and full-screen lines
// differ only in the first bool.
const QByteArray kRegion = "Core::screen(bool, bool) false false";
const QByteArray kFull = "Core::screen(bool, bool) true false";
const QByteArray kQuick = "Core::screenUpload(int, bool, QPixmap) 0 true";
} // namespace

class TestHotkeyCommands : public QObject
{
    Q_OBJECT

private slots:
    // The hotkeys a new settings database starts with.
    void defaultHotkeysStartTheirCaptures_data()
    {
        QTest::addColumn<Keys>("keys");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("Ctrl+Print: region") << Keys{XK_Control_L, XK_Print} << kRegion;
        QTest::newRow("Shift+Print: quick") << Keys{XK_Shift_L, XK_Print} << kQuick;
        QTest::newRow("Ctrl+Shift+Print: full screen") << Keys{XK_Control_L, XK_Shift_L, XK_Print} << kFull;
    }
    void defaultHotkeysStartTheirCaptures()
    {
        QFETCH(Keys, keys);
        QFETCH(QByteArray, expected);
        // The X client connects before the program starts, so the chord goes to the same server
        // the program's hotkeys are registered on.
        pryx::test::XKeyClient x;
        QVERIFY(x.isOpen());
        pryx::test::RunningChild child;
        QVERIFY(child.start(pryx::test::programPath(), {"-debug"}));
        // The hotkeys are registered before the event loop starts.
        QVERIFY2(child.waitFor(kLoopStarted, 15000), child.output().constData());
        QVERIFY(!child.output().contains("Core::screen"));

        x.chord(keys);
        QVERIFY2(child.waitFor(expected, 10000), child.output().constData());
        // The extra half second gives a duplicate activation time to appear before the output is
        // counted.
        QTest::qWait(500);
        child.stop();
        const QByteArray out = child.output();
        // Exactly one start of the expected capture, and no line of any other capture command.
        QCOMPARE(out.count(expected), 1);
        for (const QByteArray &other : {kRegion, kFull, kQuick})
            if (other != expected)
                QVERIFY2(!out.contains(other), out.constData());
    }
};

QTEST_MAIN(TestHotkeyCommands)
#include "tst_hotkeycommands.moc"
