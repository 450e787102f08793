#pragma once
// The top-level object of a JSON reply. A reply that names a member twice in
// one object, the first time with an array or an object as its value, reads
// as no object at all: Qt's parser loses the replaced value's memory, so
// such a reply could make every read of it cost memory for good.

#include <QByteArray>
#include <QJsonObject>

namespace pryx::net {

QJsonObject jsonObject(const QByteArray &body);
// Whether the reply is one JSON object (with the same exception).
bool isJsonObject(const QByteArray &body);

} // namespace pryx::net
