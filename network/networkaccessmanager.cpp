/*
 * Builds the access manager used for requests. On construction it records the chosen proxy
 * settings in a diagnostic log, which is kept under a size bound. It also supplies the SSL
 * configuration and authorization headers for outgoing requests. sslConfiguration starts from Qt's
 * default, requires peer verification, and adds any certificates from the file named by
 * PRYX_EXTRA_CA_FILE, cached across calls under a mutex. getAuthRequest sets the user agent, a
 * bearer token when the services report a login, and that SSL configuration on the caller's
 * request, then returns it.
 */
#include "network/networkaccessmanager.h"

#include "core/base/paths.h"
#include "network/uploadservices.h"
#include "platform/privatedir.h"
#include "network/networklog.h"

#include <QDebug>
#include <QFile>
#include <QMutex>
#include <QSaveFile>
#include <QSslCertificate>

namespace {

// The diagnostic file is cut to its newest half once it passes the limit, so
// that years of requests do not fill the disk.
const qint64 kProxyLogLimit = 256 * 1024;

void keepProxyLogBounded(QFile &log)
{
    if (log.size() <= kProxyLogLimit)
        return;
    // Keeps about the newest half: with the limit at 262144 bytes, a 300000-byte log is read from
    // offset 300000 - 131072 = 168928, so 131072 bytes remain before the partial first line is
    // dropped.
    if (!log.seek(log.size() - kProxyLogLimit / 2))
        return;
    QByteArray tail = log.readAll();
    // From the first whole line on.
    tail.remove(0, tail.indexOf('\n') + 1);
    // QSaveFile writes to a temporary file and replaces the log only on commit, so a failed write
    // leaves the old log whole.
    QSaveFile cut(log.fileName());
    if (!cut.open(QIODevice::WriteOnly) || cut.write(tail) != tail.size() || !cut.commit())
        qCWarning(pryx::lcNetwork) << Q_FUNC_INFO << "cannot cut" << log.fileName() << cut.errorString();
}

} // namespace

NetworkAccessManager::NetworkAccessManager(QObject *parent) : ProxiedAccessManager(parent)
{
    const pryx::net::ProxyChoice c = pryx::net::proxyChoice();
    qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << "proxy" << c.use << c.host << c.port;

    pryx::platform::ensurePrivateDir(pryx::dataPath());
    QFile log(pryx::proxyLogPath());
    if (log.open(QIODevice::ReadWrite | QIODevice::Append)) {
        log.write("use proxy = " + c.use.toUtf8() + "\n");
        log.write("proxy_host = " + c.host.toUtf8() + "\n");
        log.write("proxy_port = " + c.port.toUtf8() + "\n");
        // The marker line is written only when a proxy is wanted and the choice came with no error
        // text.
        if (c.wanted && c.error.isEmpty())
            log.write("*** set proxy settings ***\n");
        log.flush();
        // Runs after flush so that the size check counts the lines just written.
        keepProxyLogBounded(log);
    }
}

QSslConfiguration NetworkAccessManager::sslConfiguration()
{
    static QMutex mutex;
    static QString cachedPath;
    static QList<QSslCertificate> cachedCerts;

    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
    const QString path = qEnvironmentVariable("PRYX_EXTRA_CA_FILE");
    if (!path.isEmpty()) {
        QMutexLocker lock(&mutex);
        // The file is read again only when the variable names a different path; a file with no
        // certificates is cached as empty, so its warning is logged once per path.
        if (path != cachedPath) {
            cachedCerts = QSslCertificate::fromPath(path, QSsl::Pem);
            if (cachedCerts.isEmpty())
                qCWarning(pryx::lcNetwork) << Q_FUNC_INFO << "no certificate in" << path;
            cachedPath = path;
        }
        if (!cachedCerts.isEmpty()) {
            // The extra certificates are added to the default ones rather than replacing them.
            QList<QSslCertificate> cas = conf.caCertificates();
            cas += cachedCerts;
            conf.setCaCertificates(cas);
        }
    }
    return conf;
}

QNetworkRequest &NetworkAccessManager::getAuthRequest(QNetworkRequest &request)
{
    qCDebug(pryx::lcNetwork) << Q_FUNC_INFO;
    const pryx::net::UploadServices &svc = pryx::net::services();
    request.setRawHeader("User-agent", svc.appTitle().toUtf8());
    if (svc.isAuth())
        request.setRawHeader("Authorization", "Bearer " + svc.token().toUtf8());
    request.setSslConfiguration(sslConfiguration());
    return request;
}
