#include "platform/hotkeytext.h"

namespace pryx::platform {

QString normalizeKeyText(QString text)
{
    text.replace(QStringLiteral("⇧"), QStringLiteral("Shift"));
    text.replace(QStringLiteral("⌘"), QStringLiteral("Ctrl"));
    text.replace(QStringLiteral("Print Screen"), QStringLiteral("Print"));
    return text;
}

} // namespace pryx::platform
