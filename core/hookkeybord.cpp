/*
 * Turns three hotkey settings into global shortcuts and relays their activations and the Print key
 * state as signals. One lazily created object owns a PrintWatch, whose key events drive the print
 * flag, and a table of shortcuts keyed by type 0 to 2. registerShortcuts drops every shortcut,
 * rereads and normalizes the three key texts, registers those whose flag is on, then reports which
 * of them another program already holds.
 */
#include "core/hookkeybord.h"

#include "core/base/setting.h"
#include "core/corelog.h"
#include "platform/globalshortcut.h"
#include "platform/hotkeytext.h"
#include "platform/printwatch.h"

#include <QDebug>
#include <QKeySequence>
#include <QStringList>

HookKeybord *HookKeybord::instance()
{
    // Made on the first call with no parent and not deleted here, so the same object serves every
    // later call.
    static HookKeybord *self = new HookKeybord();
    return self;
}

HookKeybord::HookKeybord() : QObject(nullptr)
{
    hook_ = new PrintWatch(this);
    connect(hook_, &PrintWatch::keyEvent, this, &HookKeybord::onKeyEvent);
}

void HookKeybord::onKeyEvent(bool isPrint, bool pressed)
{
    // Every Print press is reported, so a second Print in a row still reaches
    // the hotkey editor; everything else only on a change.
    if (isPrint && pressed) {
        printMod_ = true;
        emit printModifiedChanged(true);
        return;
    }
    // A Print release (true, false) after a Print press leaves the flag set; the next event for
    // another key (false, any) clears it and emits false once.
    if (isPrint != printMod_) {
        printMod_ = isPrint;
        emit printModifiedChanged(printMod_);
    }
}

void HookKeybord::clearShortcuts()
{
    for (GlobalShortcut *s : qAsConst(shortcuts_)) {
        s->setDisabled(true);
        delete s;
    }
    // With the table empty, shortcut() gives null for every type until the next registration.
    shortcuts_.clear();
}

void HookKeybord::registerShortcuts()
{
    // Starting from an empty table means a type whose flag is now off keeps no shortcut from an
    // earlier call.
    clearShortcuts();
    using pryx::platform::normalizeKeyText;
    Setting *st = Setting::instance();
    keyFragment_ = normalizeKeyText(st->getValue("keyFragmentScreen").toString());
    keyQuick_ = normalizeKeyText(st->getValue("keyQuickFragmentScreen").toString());
    keyFull_ = normalizeKeyText(st->getValue("keySnapshotScreen").toString());
    if (st->flag(QStringLiteral("fragmentScreen")))
        addShortcut(keyFragment_, 0);
    if (st->flag(QStringLiteral("quickFragmentScreen")))
        addShortcut(keyQuick_, 1);
    if (st->flag(QStringLiteral("snapshotFull")))
        addShortcut(keyFull_, 2);

    // A grab another program holds is refused by the X server: the user
    // is told, the others keep working.
    QStringList taken;
    const QString texts[] = {keyFragment_, keyQuick_, keyFull_};
    for (int type = 0; type < 3; ++type) {
        // value() gives null for a type that was not registered, so a disabled hotkey never counts
        // as taken.
        const GlobalShortcut *s = shortcuts_.value(type);
        if (s && s->isTakenElsewhere())
            taken << pryx::platform::displayKeyText(texts[type]);
    }
    // Only a changed list is announced, so rerunning with the same outcome emits nothing; an
    // emptied list is announced without the warning.
    if (taken != taken_) {
        taken_ = taken;
        if (!taken_.isEmpty())
            qCWarning(pryx::lcCore) << Q_FUNC_INFO << "held by another program:" << taken_;
        emit takenKeysChanged(taken_);
    }
}

void HookKeybord::stopHook()
{
    qCInfo(pryx::lcCore) << Q_FUNC_INFO;
    clearShortcuts();
}

void HookKeybord::addShortcut(QString keyText, int type)
{
    if (type < 0 || type > 2)
        return;
    // Spaces are stripped before parsing, so "Ctrl + Shift + A" reads as "Ctrl+Shift+A".
    keyText.remove(QLatin1Char(' '));
    const QKeySequence seq = QKeySequence::fromString(keyText, QKeySequence::PortableText);
    // Replaces any shortcut of the same type; take() gives null when there is none, and deleting
    // null does nothing.
    delete shortcuts_.take(type);
    auto *s = new GlobalShortcut();
    connect(s, &GlobalShortcut::activated, this, [this, type] { emit shortcutActivated(type); });
    s->setShortcut(seq);
    shortcuts_.insert(type, s);
}
