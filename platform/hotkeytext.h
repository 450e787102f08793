#pragma once
// The text of a hotkey as the settings keep it and the hotkey page shows it.

#include <QString>

namespace pryx::platform {

// The text in the form a key sequence is parsed from: "⇧" -> "Shift",
// "⌘" -> "Ctrl", "Print Screen" -> "Print" (every occurrence).
QString normalizeKeyText(QString text);

} // namespace pryx::platform
