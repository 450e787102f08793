#include "support/updatehost.h"

#include "support/standin.h"
#include "support/testsupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace pryx::test {

QString updateFeedDir() { return testRoot() + QStringLiteral("/feed"); }

bool startUpdateHost(StandIn &standIn)
{
    if (!QDir().mkpath(updateFeedDir()))
        return false;
    qputenv("PRYX_UPDATE_ROUTES_DIR", updateFeedDir().toLocal8Bit());
    standIn.addRouteFile(supportDir() + QStringLiteral("/updateroutes.py"));
    if (!standIn.start())
        return false;
    qputenv("PRYX_UPDATE_HOST", standIn.host().toLatin1());
    return true;
}

QByteArray updateFeedXml(const QString &version, bool critical, const QString &link, const QString &md5,
                         const QString &error)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<server version=\"7.1\" session=\"s-42\">"
                          "<update error=\"%1\"><version critical=\"%2\" license=\"0\">%3</version>"
                          "<link>%4</link><md5>%5</md5></update></server>\n")
        .arg(error, critical ? QStringLiteral("1") : QStringLiteral("0"), version, QString(link).toHtmlEscaped(),
             md5)
        .toUtf8();
}

QString md5Of(const QByteArray &body)
{
    return QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Md5).toHex());
}

QByteArray updateArchive(const QList<QPair<QString, QByteArray>> &files)
{
    // The archive is built at a fixed path that is removed first, so each call starts from an
    // empty archive.
    const QString path = testRoot() + QStringLiteral("/u-build.zip");
    QFile::remove(path);
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return QByteArray();
    for (const auto &f : files) {
        QuaZipNewInfo info(f.first);
        // Puts the Unix mode (regular file, 0755) in the upper 16 bits of the entry's external
        // attributes.
        info.externalAttr = quint32(0100755) << 16;
        QuaZipFile file(&zip);
        // Deflate at level 1; any entry that fails to open gives an empty result.
        if (!file.open(QIODevice::WriteOnly, info, nullptr, 0, Z_DEFLATED, 1))
            return QByteArray();
        file.write(f.second);
        file.close();
    }
    zip.close();
    return readFile(path);
}

} // namespace pryx::test
