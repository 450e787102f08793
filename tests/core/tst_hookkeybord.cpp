/*
 * Tests the keyboard hook against a live X server. A separate X client types key chords and acts
 * as a rival that tries to grab the same combinations, while the hook's shortcutActivated signal
 * is counted per hotkey type in an Activations record. Each test writes hotkey texts and enable
 * flags into Setting through configure, calls registerShortcuts, and then checks the activation
 * counts or whether the rival can grab a combination, which shows whether the hook still holds it.
 * cleanup resets held keys, rival grabs, NumLock, CapsLock and the layout group, and stops the
 * hook, so every test starts from the same server state.
 */
#include <QtTest>

#include "core/base/setting.h"
#include "core/hookkeybord.h"
#include "platform/globalshortcut.h"
#include "support/xkeyclient.h"

#define XK_MISCELLANY
#define XK_LATIN1
#include <X11/keysymdef.h>
#include <xcb/xcb.h>

using pryx::test::XKeyClient;
using pryx::test::settleEvents;
using Keys = QList<uint32_t>;
// Registering Keys as a metatype lets the data functions use key lists as a column that QFETCH
// reads.
Q_DECLARE_METATYPE(Keys)

// The activations of each hotkey type, as Core receives them.
struct Activations {
    // Indexed by the hotkey type that shortcutActivated passes, 0 to 2; init sets all three back
    // to zero before each test.
    int calls[3] = {0, 0, 0};
    int total() const { return calls[0] + calls[1] + calls[2]; }
};

namespace {
// Parallel to kKeyText: entry t is the Setting key for the enable flag of hotkey type t.
const char *const kEnable[] = {"fragmentScreen", "quickFragmentScreen", "snapshotFull"};
const char *const kKeyText[] = {"keyFragmentScreen", "keyQuickFragmentScreen", "keySnapshotScreen"};

// A null text, or a missing entry because value() returns a null string past the end, disables
// that type. An empty but non-null string enables it with empty text, which the "empty" row of
// badTextsGrabNothing relies on.
void configure(const QStringList &texts)
{
    for (int t = 0; t < 3; ++t) {
        const QString text = texts.value(t);
        Setting::instance()->setValue(kEnable[t], !text.isNull());
        Setting::instance()->setValue(kKeyText[t], text.isNull() ? QString() : text);
    }
}

// Returns the text after "layout:" in the setxkbmap -query output, for example "us,ru", or an
// empty string if the tool prints no such line; cleanupTestCase then restores "us".
QString queryLayout()
{
    QProcess p;
    p.start(QStringLiteral("setxkbmap"), {QStringLiteral("-query")});
    p.waitForFinished(10000);
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (line.startsWith(QLatin1String("layout:")))
            return line.mid(7).trimmed();
    return QString();
}
} // namespace

class TestHookKeybord : public QObject
{
    Q_OBJECT
private:
    XKeyClient *x = nullptr;
    Activations core;
    HookKeybord *hook = nullptr;
    QString originalLayout;
    bool twoLayouts = false;

    // True only if no other client, the hook included, holds keysym with mods; the rival's grabs
    // are dropped at once so the probe leaves nothing behind.
    bool rivalCanGrab(uint32_t keysym, uint16_t mods)
    {
        const bool ok = x->grabAllVariants(x->keycode(keysym), mods);
        x->ungrabAll();
        return ok;
    }
    // The Alt mask comes from the server's modifier map, not from a fixed constant.
    uint16_t alt() { return x->modifierMask(XK_Alt_L); }

private slots:
    void initTestCase()
    {
        x = new XKeyClient;
        QVERIFY(x->isOpen());
        hook = HookKeybord::instance();
        connect(hook, &HookKeybord::shortcutActivated, this, [this](int type) {
            QVERIFY(type >= 0 && type < 3);
            ++core.calls[type];
        });
        originalLayout = queryLayout();
        // A false result makes the "second layout" rows skip and keeps cleanupTestCase from
        // touching the layout.
        twoLayouts = XKeyClient::setLayout(QStringLiteral("us,ru"));
    }
    void cleanupTestCase()
    {
        hook->stopHook();
        x->setGroup(0);
        if (twoLayouts)
            XKeyClient::setLayout(originalLayout.isEmpty() ? QStringLiteral("us") : originalLayout);
        delete x;
    }
    void init()
    {
        core.calls[0] = core.calls[1] = core.calls[2] = 0;
    }
    void cleanup()
    {
        x->releaseAll();
        x->ungrabAll();
        x->setNumLock(false);
        x->setCapsLock(false);
        x->setGroup(0);
        hook->stopHook();
    }

    void hotkeyTextFiresOncePerPress_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        QTest::addColumn<Keys>("keys");
        QTest::addColumn<uint32_t>("extra");
        QTest::addColumn<QString>("lock");
        struct Row {
            const char *name;
            QString text;
            int type;
            Keys keys;
            uint32_t extra;
        };
        const QList<Row> rows{
            {"Ctrl+Print", QStringLiteral("Ctrl + Print"), 0, {XK_Control_L, XK_Print}, XK_Alt_L},
            {"Ctrl+Shift+Print Screen", QStringLiteral("Ctrl + Shift + Print Screen"), 1,
             {XK_Control_L, XK_Shift_L, XK_Print}, XK_Alt_L},
            {"Shift+Ctrl+P", QStringLiteral("Shift + Ctrl + P"), 2, {XK_Shift_L, XK_Control_L, XK_p}, XK_Alt_L},
            {"Alt+F5", QStringLiteral("Alt + F5"), 0, {XK_Alt_L, XK_F5}, XK_Control_L},
            {"cmd+shift glyphs+P", QStringLiteral("⌘ + ⇧ + P"), 1, {XK_Control_L, XK_Shift_L, XK_p}, XK_Alt_L},
            {"shift glyph+Print Screen", QStringLiteral("⇧ + Print Screen"), 2, {XK_Shift_L, XK_Print}, XK_Control_L},
            {"cmd glyph+Print Screen", QStringLiteral("⌘ + Print Screen"), 0, {XK_Control_L, XK_Print}, XK_Shift_L},
        };
        // 4 lock states times 7 rows gives 28 cases, each named "row name, lock state".
        for (const char *lock : {"none", "NumLock", "CapsLock", "second layout"})
            for (const Row &r : rows)
                QTest::addRow("%s, %s", r.name, lock) << r.text << r.type << r.keys << r.extra << QString(lock);
    }
    void hotkeyTextFiresOncePerPress()
    {
        QFETCH(QString, text);
        QFETCH(int, type);
        QFETCH(Keys, keys);
        QFETCH(uint32_t, extra);
        QFETCH(QString, lock);
        // Only the tested type gets a text; the other two stay null and so are disabled.
        QStringList texts{QString(), QString(), QString()};
        texts[type] = text;
        configure(texts);
        hook->registerShortcuts();
        QVERIFY(hook->shortcut(type));
        QVERIFY(hook->shortcut(type)->isRegistered());

        if (lock == "NumLock")
            x->setNumLock(true);
        else if (lock == "CapsLock")
            x->setCapsLock(true);
        else if (lock == "second layout") {
            if (!twoLayouts)
                QSKIP("setxkbmap cannot load a second layout here");
            x->setGroup(1);
            QCOMPARE(x->group(), 1);
        }

        for (uint32_t k : keys)
            x->press(k);
        // The count must reach 1 while all keys are still held down.
        QTRY_COMPARE(core.calls[type], 1); // on the press, before any release
        x->releaseAll();
        settleEvents(*x);
        // Releasing the keys must not cause a second activation.
        QCOMPARE(core.calls[type], 1);
        x->chord(keys);
        QTRY_COMPARE(core.calls[type], 2);

        // The chord with an extra modifier and the last key pressed alone must both be ignored; a
        // total of 2 also shows that no other type fired.
        x->chord(Keys{extra} + keys);
        x->chord({keys.last()});
        settleEvents(*x);
        QCOMPARE(core.calls[type], 2);
        QCOMPARE(core.total(), 2);
    }

    void enableFlagsChooseTheHotkeys()
    {
        // Type 1 gets a null text, so it is disabled; the next line then gives it a key text
        // anyway, to show that the enable flag decides and not the text.
        configure({QStringLiteral("Ctrl + F5"), QString(), QStringLiteral("Ctrl + F7")});
        Setting::instance()->setValue(kKeyText[1], QStringLiteral("Ctrl + F6"));
        hook->registerShortcuts();
        QVERIFY(hook->shortcut(0) && hook->shortcut(0)->isRegistered());
        QVERIFY(!hook->shortcut(1));
        QVERIFY(hook->shortcut(2) && hook->shortcut(2)->isRegistered());
        // The rival can take Ctrl+F6, so the hook holds no grab for the disabled type.
        QVERIFY(rivalCanGrab(XK_F6, XCB_MOD_MASK_CONTROL));
        x->chord({XK_Control_L, XK_F6});
        x->chord({XK_Control_L, XK_F7});
        QTRY_COMPARE(core.calls[2], 1);
        settleEvents(*x);
        QCOMPARE(core.total(), 1);
    }

    void registeringTwiceGivesOneActivationPerPress()
    {
        configure({QStringLiteral("Ctrl + Print"), QString(), QString()});
        hook->registerShortcuts();
        // A second registration must not add a second grab or handler: one chord still gives
        // exactly one activation.
        hook->registerShortcuts();
        QVERIFY(hook->shortcut(0)->isRegistered());
        x->chord({XK_Control_L, XK_Print});
        QTRY_COMPARE(core.calls[0], 1);
        settleEvents(*x);
        QCOMPARE(core.calls[0], 1);
    }

    void droppedHotkeysLeaveNoGrab()
    {
        const uint16_t ctrl = XCB_MOD_MASK_CONTROL;
        configure({QStringLiteral("Ctrl + Print"), QString(), QString()});
        hook->registerShortcuts();
        QVERIFY(!rivalCanGrab(XK_Print, ctrl));

        // Re-registration with a new text frees the old combination.
        configure({QStringLiteral("Alt + F5"), QString(), QString()});
        hook->registerShortcuts();
        QVERIFY(rivalCanGrab(XK_Print, ctrl));
        QVERIFY(!rivalCanGrab(XK_F5, alt()));

        // Disabled in the settings.
        Setting::instance()->setValue("fragmentScreen", false);
        hook->registerShortcuts();
        QVERIFY(!hook->shortcut(0));
        QVERIFY(rivalCanGrab(XK_F5, alt()));

        // Disabled shortcut.
        Setting::instance()->setValue("fragmentScreen", true);
        hook->registerShortcuts();
        QVERIFY(!rivalCanGrab(XK_F5, alt()));
        // Disabling the shortcut object alone frees the grab, without a new registerShortcuts
        // call.
        hook->shortcut(0)->setDisabled(true);
        QVERIFY(rivalCanGrab(XK_F5, alt()));

        // stopHook while the hotkey page edits.
        hook->registerShortcuts();
        QVERIFY(!rivalCanGrab(XK_F5, alt()));
        hook->stopHook();
        QVERIFY(!hook->shortcut(0));
        QVERIFY(rivalCanGrab(XK_F5, alt()));
        x->chord({XK_Alt_L, XK_F5});
        settleEvents(*x);
        QCOMPARE(core.total(), 0);
    }

    void combinationHeldByRivalFailsQuietly()
    {
        // The rival holds Ctrl+Print first. Type 0 then exists but is unregistered, while type 2
        // still registers and fires.
        QVERIFY(x->grab(x->keycode(XK_Print), XCB_MOD_MASK_CONTROL));
        configure({QStringLiteral("Ctrl + Print"), QString(), QStringLiteral("Alt + F5")});
        hook->registerShortcuts();
        QVERIFY(hook->shortcut(0));
        QVERIFY(!hook->shortcut(0)->isRegistered());
        QVERIFY(hook->shortcut(2)->isRegistered());
        x->chord({XK_Control_L, XK_Print});
        x->chord({XK_Alt_L, XK_F5});
        QTRY_COMPARE(core.calls[2], 1);
        settleEvents(*x);
        QCOMPARE(core.calls[0], 0);
    }

    void badTextsGrabNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("modifier and nothing") << QStringLiteral("Ctrl + ");
        QTest::newRow("unknown key") << QStringLiteral("Ctrl + Foo");
        QTest::newRow("empty") << QString("");
        QTest::newRow("modifiers only") << QStringLiteral("Ctrl + Shift");
        QTest::newRow("bare glyph") << QStringLiteral("⌘");
    }
    void badTextsGrabNothing()
    {
        QFETCH(QString, text);
        const uint16_t ctrl = XCB_MOD_MASK_CONTROL;
        // If another client already holds any key with Ctrl or Ctrl+Shift, the grabs below could
        // not tell the hook's grab apart, so the test skips.
        if (!x->grab(XCB_GRAB_ANY, ctrl) || !x->grab(XCB_GRAB_ANY, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT))
            QSKIP("another client holds a Ctrl key grab");
        x->ungrabAll();
        configure({text, QString(), QString()});
        hook->registerShortcuts();
        // A bad text may leave no shortcut object at all, or one that is not registered.
        QVERIFY(!hook->shortcut(0) || !hook->shortcut(0)->isRegistered());
        // All three any-key grabs, including the one with no modifier, must succeed, so the hook
        // grabbed nothing for the bad text.
        QVERIFY(x->grab(XCB_GRAB_ANY, ctrl));
        QVERIFY(x->grab(XCB_GRAB_ANY, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT));
        QVERIFY(x->grab(XCB_GRAB_ANY, 0));
    }

    void printFlagSequence_data()
    {
        QTest::addColumn<QList<Keys>>("chords");
        QTest::addColumn<QList<bool>>("flags");
        // The flag lists are the expected printModifiedChanged values in order. The second row
        // expects true twice, so a repeated Print is reported again, and a plain key after it
        // reports false.
        QTest::newRow("Print, Shift, Alt+Print")
            << QList<Keys>{{XK_Print}, {XK_Shift_L}, {XK_Alt_L, XK_Print}}
            << QList<bool>{true, false, true, false};
        QTest::newRow("Print twice") << QList<Keys>{{XK_Print}, {XK_Print}, {XK_a}}
                                     << QList<bool>{true, true, false};
    }
    void printFlagSequence()
    {
        QFETCH(QList<Keys>, chords);
        QFETCH(QList<bool>, flags);
        // The hook must see these keys while no window of this process has focus.
        QVERIFY(!QGuiApplication::focusWindow());
        x->chord({XK_a}); // a known starting state: false
        QTRY_VERIFY(!hook->printModified());
        settleEvents(*x);
        QList<bool> seen;
        auto c = connect(hook, &HookKeybord::printModifiedChanged, this, [&](bool f) { seen << f; });
        for (const Keys &k : chords)
            x->chord(k);
        // After the expected values have arrived, the events are settled and the list is compared
        // again, so that extra emissions also fail the test.
        QTRY_COMPARE(seen, flags);
        settleEvents(*x);
        QCOMPARE(seen, flags);
        disconnect(c);
    }

    void printFlagIsSetOnThePress()
    {
        x->chord({XK_a});
        QTRY_VERIFY(!hook->printModified());
        x->press(XK_Print);
        // The flag turns true on the press, and the later check shows that releasing Print leaves
        // it true.
        QTRY_VERIFY(hook->printModified());
        x->release(XK_Print);
        settleEvents(*x);
        QVERIFY(hook->printModified());
    }
};

QTEST_MAIN(TestHookKeybord)
#include "tst_hookkeybord.moc"
