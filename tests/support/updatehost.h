#pragma once
// The update host for tests: the stand-in with the update routes
// (updateroutes.py), which serve the version reply and the archives from a
// feed folder of this test, and the replies and archives it serves.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace pryx::test {

class StandIn;

// The folder the update routes serve from.
QString updateFeedDir();

// Starts `standIn` as the update host and points the program at it
// (PRYX_UPDATE_ROUTES_DIR, PRYX_UPDATE_HOST). False with standIn.error() set
// when it could not start.
bool startUpdateHost(StandIn &standIn);

// A version reply of the update host.
QByteArray updateFeedXml(const QString &version, bool critical, const QString &link, const QString &md5,
                         const QString &error = QStringLiteral("0"));

// The MD5 of a body as the version reply gives it (hex).
QString md5Of(const QByteArray &body);

// An update archive: the given files (name, content) at its top, each
// executable (0755). Empty when it could not be made.
QByteArray updateArchive(const QList<QPair<QString, QByteArray>> &files);

} // namespace pryx::test
