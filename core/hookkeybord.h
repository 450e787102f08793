#pragma once
// Global capture hotkeys and the Print Screen watch.

#include <QHash>
#include <QObject>
#include <QString>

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

signals:
    void printModifiedChanged(bool printMod);
    // A registered hotkey fired: 0 region capture, 1 quick capture, 2 full
    // screen. Core connects its capture commands to it.
    void shortcutActivated(int type);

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
};
