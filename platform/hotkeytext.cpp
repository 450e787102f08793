/*
 * Converts hotkey text between the form a key sequence is parsed from and the form shown; display
 * normalizes first, so glyph and word spellings show alike.
 */
#include "platform/hotkeytext.h"

#include <QStringList>

namespace pryx::platform {

QString normalizeKeyText(QString text)
{
    text.replace(QStringLiteral("⇧"), QStringLiteral("Shift"));
    text.replace(QStringLiteral("⌘"), QStringLiteral("Ctrl"));
    text.replace(QStringLiteral("Print Screen"), QStringLiteral("Print"));
    return text;
}

QString displayKeyText(const QString &text)
{
    QStringList parts = normalizeKeyText(text).split(QLatin1Char('+'));
    for (QString &part : parts) {
        part = part.trimmed();
        // A doubled or trailing '+' ("Ctrl++") leaves an empty part, so the text comes back as
        // given.
        if (part.isEmpty())
            return text;
    }
    if (parts.last() == QLatin1String("Print"))
        parts.last() = QStringLiteral("Print Screen");
    return parts.join(QLatin1String(" + "));
}

} // namespace pryx::platform
