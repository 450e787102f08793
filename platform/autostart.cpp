/*
 * Manages the user's autostart entry as a desktop file in the config folder. setAutostart writes
 * the whole entry with the program quoted for Exec; autostartProgram, autostartEnabled and
 * entryValue read it back line by line, looking only at the [Desktop Entry] group. The quoting and
 * escaping desktopExecValue adds are removed again by unescapedValue and firstExecWord.
 */
#include "platform/autostart.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

namespace pryx::platform {

QString autostartFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/autostart/pryx.desktop");
}

// One backslash in the path becomes two after quoting and four after the file escapes, and '%'
// becomes '%%'; '/opt/my app/pryx' is written as "/opt/my app/pryx".
QString desktopExecValue(const QString &program)
{
    // Quoting rule of the Exec key: inside double quotes, '"', '`', '$' and
    // '\' take a backslash; then the string escapes of the file apply
    // ('\' doubles), and '%' doubles for the field codes.
    QString quoted;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$')
            || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    QString escaped;
    for (const QChar c : quoted) {
        if (c == QLatin1Char('\\'))
            escaped += QStringLiteral("\\\\");
        else if (c == QLatin1Char('%'))
            escaped += QStringLiteral("%%");
        else if (c == QLatin1Char('\n'))
            escaped += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            escaped += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            escaped += QStringLiteral("\\r");
        else
            escaped += c;
    }
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

namespace {

// The escapes of a string value in a desktop file.
QString escapedValue(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

// \s gives a space and \n, \t, \r their characters; any other character after a backslash stands
// for itself, and a lone trailing backslash is kept.
QString unescapedValue(const QString &text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\\') || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar next = text.at(++i);
        if (next == QLatin1Char('s'))
            out += QLatin1Char(' ');
        else if (next == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (next == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (next == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else
            out += next;
    }
    return out;
}

// The first word of an (unescaped) Exec value: quoted, with '"', '`', '$'
// and '\' after a backslash, or up to the first blank.
QString firstExecWord(const QString &exec)
{
    QString word;
    const QString value = exec.trimmed();
    // An unterminated quote takes the rest of the value; an unquoted value ends at the first
    // space.
    if (value.startsWith(QLatin1Char('"'))) {
        for (int i = 1; i < value.size(); ++i) {
            const QChar c = value.at(i);
            if (c == QLatin1Char('"'))
                break;
            if (c == QLatin1Char('\\') && i + 1 < value.size())
                word += value.at(++i);
            else
                word += c;
        }
    } else {
        word = value.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    }
    // '%%' turns back into '%' only after unquoting, the reverse of the order desktopExecValue
    // used.
    return word.replace(QStringLiteral("%%"), QStringLiteral("%"));
}

// The value of key in the [Desktop Entry] group of the entry, unescaped.
QString entryValue(const QString &key)
{
    // A missing or unreadable file gives an empty value; when the key appears more than once the
    // last one wins, and only a line starting exactly with 'key=' matches.
    QFile file(autostartFilePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    bool inEntry = false;
    QString value;
    const QString prefix = key + QLatin1Char('=');
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.startsWith(prefix))
            value = unescapedValue(line.mid(prefix.size()));
    }
    return value;
}

} // namespace

bool setAutostart(bool enabled, const QString &program)
{
    const QString path = autostartFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile replaces the entry only on commit, so a failed write leaves the old entry in
    // place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QTextStream out(&file);
    out.setCodec("UTF-8");
    // A disabled entry is still written, switched off by Hidden=true and the GNOME key rather than
    // removed.
    out << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Name=Pryx\n"
        << "Exec=" << desktopExecValue(program) << "\n"
        << "TryExec=" << escapedValue(program) << "\n"
        << "Icon=pryx\n"
        << "Terminal=false\n"
        << "Hidden=" << (enabled ? "false" : "true") << "\n"
        << "X-GNOME-Autostart-enabled=" << (enabled ? "true" : "false") << "\n";
    out.flush();
    return file.commit();
}

bool autostartEntryExists() { return QFileInfo::exists(autostartFilePath()); }

QString autostartProgram()
{
    const QString program = firstExecWord(entryValue(QStringLiteral("Exec")));
    // A path with a slash is returned as written; a bare name is looked up in PATH and stays bare
    // when not found.
    if (program.isEmpty() || program.contains(QLatin1Char('/')))
        return program;
    const QString found = QStandardPaths::findExecutable(program);
    return found.isEmpty() ? program : found;
}

bool removeAutostart() { return QFile::remove(autostartFilePath()); }

// True when the folder above the program's holds CMakeCache.txt, e.g. build/bin/pryx with
// build/CMakeCache.txt.
bool isBuildTreeProgram(const QString &program)
{
    const QString folder = QFileInfo(program).absolutePath();
    return QFileInfo(folder + QStringLiteral("/../CMakeCache.txt")).isFile();
}

bool autostartEnabled()
{
    // No readable entry means off, and an entry without Hidden counts as on. Only the exact value
    // true hides it, the last Hidden line wins and X-GNOME-Autostart-enabled is not read.
    QFile file(autostartFilePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    bool inEntry = false;
    bool hidden = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.startsWith(QLatin1String("Hidden=")))
            hidden = line.mid(7).trimmed() == QLatin1String("true");
    }
    return !hidden;
}

} // namespace pryx::platform
