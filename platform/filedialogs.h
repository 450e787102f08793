#pragma once
// The file and folder dialogs, behind one seam: tests answer them through
// setDialogAnswerer instead of a modal dialog.

#include <QString>
#include <functional>

namespace pryx::platform {

enum class DialogKind { SaveFile, Folder };

// kind, title, proposed path or start folder, filter; returns the chosen
// path or an empty text for a cancel.
using DialogAnswerer =
    std::function<QString(DialogKind kind, const QString &title, const QString &path, const QString &filter)>;

// Replaces the real dialogs; an empty function restores them.
void setDialogAnswerer(DialogAnswerer answerer);

// `filter` may hold several filters separated by ";;". `selectedFilter`,
// when given, names the filter the dialog opens on and receives the one
// chosen (an answerer leaves it as it was). A name typed without an ending
// gets the first ending of the chosen filter.
QString saveFileName(const QString &title, const QString &proposed, const QString &filter,
                     QString *selectedFilter = nullptr);
QString existingFolder(const QString &title, const QString &start);

} // namespace pryx::platform
