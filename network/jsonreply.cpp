#include "network/jsonreply.h"

#include "network/networklog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QString>
#include <QVector>

namespace pryx::net {

namespace {

// One open array or object of the text.
struct Level {
    bool object = false;
    bool expectKey = false;   // in an object, after "{" or ","
    bool haveKey = false;     // a name whose value comes next
    QString key;
    QSet<QString> containers; // names that held an array or an object
};

QString nameText(const QByteArray &raw)
{
    if (!raw.contains('\\'))
        return QString::fromUtf8(raw);
    // A one-string array repeats no name.
    return QJsonDocument::fromJson("[\"" + raw + "\"]").array().at(0).toString();
}

// A value starts in the innermost level; true when it replaces an array or
// an object of the same name.
bool valueStarts(QVector<Level> &levels, bool container)
{
    if (levels.isEmpty() || !levels.last().haveKey)
        return false;
    Level &level = levels.last();
    level.haveKey = false;
    if (level.containers.contains(level.key))
        return true;
    if (container)
        level.containers.insert(level.key);
    return false;
}

// The end of the string that starts at from (its closing quote), or -1.
int stringEnd(const QByteArray &text, int from)
{
    int at = from + 1;
    while (at < text.size() && text.at(at) != '"')
        at += text.at(at) == '\\' ? 2 : 1;
    return at < text.size() ? at : -1;
}

bool repeatsContainer(const QByteArray &text)
{
    QVector<Level> levels;
    for (int i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '"') {
            const int end = stringEnd(text, i);
            if (end < 0)
                return false;   // not JSON: the parser refuses it
            if (!levels.isEmpty() && levels.last().object && levels.last().expectKey) {
                Level &level = levels.last();
                level.key = nameText(text.mid(i + 1, end - i - 1));
                level.expectKey = false;
                level.haveKey = true;
            } else if (valueStarts(levels, false)) {
                return true;
            }
            i = end;
        } else if (c == '{' || c == '[') {
            if (valueStarts(levels, true))
                return true;
            Level level;
            level.object = c == '{';
            level.expectKey = level.object;
            levels.append(level);
        } else if (c == '}' || c == ']') {
            if (!levels.isEmpty())
                levels.removeLast();
        } else if (c == ',') {
            if (!levels.isEmpty() && levels.last().object)
                levels.last().expectKey = true;
        } else if (c != ':' && c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            if (valueStarts(levels, false))
                return true;
        }
    }
    return false;
}

} // namespace

QJsonObject jsonObject(const QByteArray &body)
{
    if (repeatsContainer(body)) {
        qCWarning(pryx::lcNetwork) << Q_FUNC_INFO << "a member name repeats, reply refused";
        return QJsonObject();
    }
    return QJsonDocument::fromJson(body).object();
}

bool isJsonObject(const QByteArray &body)
{
    return !repeatsContainer(body) && QJsonDocument::fromJson(body).isObject();
}

} // namespace pryx::net
