#pragma once
// Start with the session: an XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/pryx.desktop). Switching it off keeps the file
// and marks it Hidden=true.

#include <QString>

namespace pryx::platform {

QString autostartFilePath();
// program: the executable's full path, started by the entry.
bool setAutostart(bool enabled, const QString &program);
// Whether an entry exists and is not hidden.
bool autostartEnabled();
// Whether the entry file exists at all (hidden or not).
bool autostartEntryExists();
// The program the entry starts: the first word of its Exec value, unquoted
// (a bare name is looked up on PATH). Empty without an entry or Exec.
QString autostartProgram();
bool removeAutostart();
// True for a program of a CMake build tree (its folder beside the tree's
// CMakeCache.txt), which no session should start at login.
bool isBuildTreeProgram(const QString &program);
// The Exec value for a program path, quoted and escaped for a desktop file.
QString desktopExecValue(const QString &program);

} // namespace pryx::platform
