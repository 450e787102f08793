#pragma once
// The text of a hotkey as the settings keep it and the hotkey page shows it.

#include <QString>

namespace pryx::platform {

// The text in the form a key sequence is parsed from: "⇧" -> "Shift",
// "⌘" -> "Ctrl", "Print Screen" -> "Print" (every occurrence).
QString normalizeKeyText(QString text);

// The text as the program shows a hotkey: its parts joined by " + ", the
// Print key always spelt "Print Screen" ("Ctrl+Print" -> "Ctrl + Print
// Screen"). A text that is no combination of parts comes back unchanged.
QString displayKeyText(const QString &text);

} // namespace pryx::platform
