#pragma once
// Global capture hotkeys and the Print Screen watch.

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class GlobalShortcut;
class PrintWatch;

class HookKeybord : public QObject
{
    Q_OBJECT
public:
    static HookKeybord *instance();
    void registerShortcuts();
    void stopHook();
    void addShortcut(QString keyText, int type);

    // The registered shortcut of a type, or null.
    GlobalShortcut *shortcut(int type) const { return shortcuts_.value(type); }
    bool printModified() const { return printMod_; }
    // The hotkeys that another program held at the last registration, as
    // the program shows them ("Print Screen"); kept while the hotkeys are
    // dropped for editing.
    QStringList takenKeys() const { return taken_; }

signals:
    void printModifiedChanged(bool printMod);
    // A registered hotkey fired: 0 region capture, 1 quick capture, 2 full
    // screen. Core connects its capture commands to it.
    void shortcutActivated(int type);
    // The hotkeys held by another program changed; `keys` is the new list,
    // told once for each change that leaves any.
    void takenKeysChanged(const QStringList &keys);

private:
    HookKeybord();
    void clearShortcuts();
    void onKeyEvent(bool isPrint, bool pressed);

    QString keyFragment_;
    QString keyQuick_;
    QString keyFull_;
    PrintWatch *hook_ = nullptr;
    bool printMod_ = false;
    QHash<int, GlobalShortcut *> shortcuts_;
    QStringList taken_;
};
