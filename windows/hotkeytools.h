#pragma once
// What the hotkey page asks of the program: the modifiers held right now, a
// hotkey text in the form the hotkey registration reads it and in the form
// the page shows it, and the hotkeys another program holds.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class HotkeyTools : public QObject
{
    Q_OBJECT
    // The hotkeys another program held at the last registration, as shown.
    Q_PROPERTY(QStringList takenKeys READ takenKeys NOTIFY takenKeysChanged)
public:
    explicit HotkeyTools(QObject *parent = nullptr);
    ~HotkeyTools() override;

    // Qt::KeyboardModifiers held at this moment, asked of the window system
    // (not taken from the last key event).
    Q_INVOKABLE int heldModifiers() const;
    // The key sequence the registration makes of the text, in portable form;
    // "Ctrl + Print Screen" and "Ctrl + Print" give the same.
    Q_INVOKABLE QString normalized(const QString &text) const;
    // The text as the page shows it: one spelling of every key.
    Q_INVOKABLE QString displayed(const QString &text) const;

    QStringList takenKeys() const;
    // Installed by the program: where the taken hotkeys are read. Call
    // takenKeysUpdated() when they change.
    static void setTakenLookup(std::function<QStringList()> lookup);
    static void takenKeysUpdated();

signals:
    void takenKeysChanged();
};
