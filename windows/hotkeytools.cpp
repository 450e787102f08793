/*
 * Serves the hotkey page: the held modifiers, two spellings of a hotkey, and the taken hotkeys
 * read through one lookup function shared by all instances. Every instance registers itself in
 * liveTools, so takenKeysUpdated() makes each live one emit takenKeysChanged and the page rereads
 * takenKeys.
 */
#include "windows/hotkeytools.h"

#include "platform/hotkeytext.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QList>

namespace {
std::function<QStringList()> &takenLookup()
{
    static std::function<QStringList()> lookup;
    return lookup;
}

QList<HotkeyTools *> &liveTools()
{
    static QList<HotkeyTools *> tools;
    return tools;
}
} // namespace

HotkeyTools::HotkeyTools(QObject *parent) : QObject(parent) { liveTools().append(this); }

HotkeyTools::~HotkeyTools() { liveTools().removeAll(this); }

int HotkeyTools::heldModifiers() const
{
    return int(QGuiApplication::queryKeyboardModifiers());
}

QString HotkeyTools::normalized(const QString &text) const
{
    QString t = pryx::platform::normalizeKeyText(text);
    // Spaces are dropped before parsing; a text Qt cannot parse comes back stripped rather than
    // empty.
    t.remove(QLatin1Char(' '));
    const QKeySequence seq = QKeySequence::fromString(t, QKeySequence::PortableText);
    return seq.isEmpty() ? t : seq.toString(QKeySequence::PortableText);
}

QString HotkeyTools::displayed(const QString &text) const { return pryx::platform::displayKeyText(text); }

// Until a lookup is installed the list is empty.
QStringList HotkeyTools::takenKeys() const { return takenLookup() ? takenLookup()() : QStringList(); }

void HotkeyTools::setTakenLookup(std::function<QStringList()> lookup) { takenLookup() = std::move(lookup); }

void HotkeyTools::takenKeysUpdated()
{
    for (HotkeyTools *tools : liveTools())
        emit tools->takenKeysChanged();
}
