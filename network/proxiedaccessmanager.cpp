#include "network/proxiedaccessmanager.h"

#include "core/base/setting.h"
#include "core/base/settingdefaults.h"
#include "network/networklog.h"
#include "network/proxyprobe.h"
#include "network/quietreply.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <QVector>
#include <QtNetwork/private/qauthenticator_p.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <vector>

namespace pryx::net {

namespace {

QMutex g_mutex;
ProxyChoice g_last;
bool g_watching = false;
// The proxies ("host:port") that asked for a scheme other than Basic: their
// requests go without the Basic header, the login answers the challenge.
QSet<QString> g_otherScheme;
// What each proxy and stored login came to at its first request.
QHash<QString, ProxyVerdict> g_probed;
// The longest wait for a proxy's first answer (once per proxy and login).
const int kProbeMs = 2000;

bool onGuiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

ProxyChoice readSettings()
{
    Setting *s = Setting::instance();
    ProxyChoice c;
    const QVariant use = s->getValue(QStringLiteral("useProxy"));
    c.use = use.toString();
    c.host = s->getValue(QStringLiteral("proxy_host")).toString();
    c.port = s->getValue(QStringLiteral("proxy_port")).toString();
    c.user = s->getValue(QStringLiteral("proxy_user")).toString();
    c.password = s->getValue(QStringLiteral("proxy_password")).toString();

    bool portOk = false;
    const qlonglong port = c.port.trimmed().toLongLong(&portOk);
    c.wanted = pryx::settings::isOn(use) && !c.host.isEmpty() && !c.port.trimmed().isEmpty()
               && !(portOk && port == 0);
    const bool valid = portOk && port >= 1 && port <= 65535;
    if (c.wanted && valid) {
        c.proxy = QNetworkProxy(QNetworkProxy::HttpProxy, c.host, quint16(port));
        if (!c.user.isEmpty()) {
            // Sent with the proxy request (CONNECT) itself.
            c.proxy.setRawHeader("Proxy-Authorization",
                                 "Basic " + (c.user + QLatin1Char(':') + c.password).toUtf8().toBase64());
            c.withLogin = true;
        }
    } else if (c.wanted) {
        c.error = QCoreApplication::translate("NetworkAccessManager",
                                              "Proxy port must be a number from 1 to 65535");
        // Never go around a proxy the user asked for: nothing is sent.
        c.proxy = QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 9);
    }
    return c;
}

QByteArray loginHeader(const QNetworkProxy &proxy)
{
    // Only an HTTP proxy holds headers (a default one has none to ask).
    return proxy.type() == QNetworkProxy::HttpProxy ? proxy.rawHeader("Proxy-Authorization") : QByteArray();
}

// The proxy without the Basic login header.
QNetworkProxy withoutLogin(const QNetworkProxy &proxy)
{
    QNetworkProxy bare(proxy.type(), proxy.hostName(), proxy.port(), proxy.user(), proxy.password());
    bare.setCapabilities(proxy.capabilities());
    for (const QByteArray &name : proxy.rawHeaderList()) {
        if (name != "Proxy-Authorization")
            bare.setRawHeader(name, proxy.rawHeader(name));
    }
    return bare;
}

QString proxyKey(const QNetworkProxy &proxy)
{
    return proxy.hostName() + QLatin1Char(':') + QString::number(proxy.port());
}

bool asksOtherScheme(const QNetworkProxy &proxy)
{
    QMutexLocker lock(&g_mutex);
    return g_otherScheme.contains(proxyKey(proxy));
}

void noteScheme(const QNetworkProxy &proxy, bool other)
{
    QMutexLocker lock(&g_mutex);
    if (other)
        g_otherScheme.insert(proxyKey(proxy));
    else
        g_otherScheme.remove(proxyKey(proxy));
}

// The sockets of this process connected to the proxy.
QVector<int> connectionsTo(const QNetworkProxy &proxy)
{
    QVector<int> found;
    const QHostAddress address(proxy.hostName());   // null for a name: any address
    const QStringList fds = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
    for (const QString &name : fds) {
        const int fd = name.toInt();
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode))
            continue;
        sockaddr_storage peer;
        socklen_t size = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &size) != 0)
            continue;
        quint16 port = 0;
        if (peer.ss_family == AF_INET)
            port = ntohs(reinterpret_cast<const sockaddr_in *>(&peer)->sin_port);
        else if (peer.ss_family == AF_INET6)
            port = ntohs(reinterpret_cast<const sockaddr_in6 *>(&peer)->sin6_port);
        const QHostAddress peerAddress(reinterpret_cast<const sockaddr *>(&peer));
        if (port == proxy.port()
            && (address.isNull() || address.isEqual(peerAddress, QHostAddress::TolerantConversion)))
            found << fd;
    }
    return found;
}

// True when the proxy closes one of this process's connections to it (that
// is still open here) within a moment. Qt 5.15 sends the answer to a
// challenge on the connection that brought it, unless the proxy said it
// would close it; when the proxy closed it without saying so, Qt's HTTP
// thread crashes (it resends the request before the tunnel exists). The
// challenge is then left unanswered.
bool proxyClosesAConnection(const QNetworkProxy &proxy)
{
    std::vector<pollfd> fds;
    for (int fd : connectionsTo(proxy))
        fds.push_back(pollfd{fd, POLLRDHUP, 0});
    // A proxy that writes its answer and closes has closed by now, or does
    // within a few milliseconds.
    const int waitMs = 25;
    if (fds.empty() || ::poll(fds.data(), fds.size(), waitMs) <= 0)
        return false;
    for (const pollfd &p : fds) {
        if (p.revents & (POLLRDHUP | POLLHUP | POLLERR))
            return true;
    }
    return false;
}

// Fills the authenticator with the stored login when this challenge is the
// first of its request: a Basic one when the login did not go with the
// request, any other scheme when Qt has not yet sent the login on this
// connection. Returns why it was left unanswered otherwise.
QString answerChallenge(const QNetworkProxy &proxy, QAuthenticator *authenticator)
{
    const ProxyChoice c = proxyChoice();
    const QAuthenticatorPrivate *d = QAuthenticatorPrivate::getPrivate(*authenticator);
    const bool basic = d && d->method == QAuthenticatorPrivate::Basic;
    const bool sent = !loginHeader(proxy).isEmpty();
    if (!c.withLogin)
        return QStringLiteral("no login stored");
    if (!d || d->hasFailed || (basic && sent))
        return QStringLiteral("login refused");
    if (proxyClosesAConnection(proxy))
        return QStringLiteral("the proxy closed the connection");
    noteScheme(proxy, !basic);
    if (sent) {
        // Qt hands the proxy of the waiting tunnel itself: the request that
        // carries the answer must not carry the Basic header too (a proxy
        // reads the first Proxy-Authorization it gets).
        const_cast<QNetworkProxy &>(proxy) = withoutLogin(proxy);
    }
    authenticator->setUser(c.user);
    authenticator->setPassword(c.password);
    return QString();
}

QString loginKey(const ProxyChoice &c)
{
    const QByteArray login = (c.user + QLatin1Char('\0') + c.password).toUtf8();
    return proxyKey(c.proxy) + QLatin1Char(' ')
         + QString::fromLatin1(QCryptographicHash::hash(login, QCryptographicHash::Sha256).toHex());
}

// Asks the proxy once per stored login, before Qt does, what it answers a
// CONNECT with that login: a proxy that would lead Qt into its endless
// NTLM or Negotiate handshake ends every request at once, and an answer
// that already refuses the request is that request's one attempt.
ProxyVerdict checkProxy(const ProxyChoice &c, const QUrl &url)
{
    if (c.proxy.type() != QNetworkProxy::HttpProxy || !c.error.isEmpty())
        return {};
    const QString key = loginKey(c);
    {
        QMutexLocker lock(&g_mutex);
        const auto it = g_probed.constFind(key);
        if (it != g_probed.cend())
            return it->kind == ProxyVerdict::EndAll ? *it : ProxyVerdict();
    }
    QString host = url.host(QUrl::FullyEncoded);
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    const int port = url.port(url.scheme() == QLatin1String("http") ? 80 : 443);
    const ProxyAnswer answer = askProxy(c.proxy, host + QLatin1Char(':') + QString::number(port), kProbeMs);
    const ProxyVerdict verdict = judgeAnswer(answer, c.withLogin);
    qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << proxyKey(c.proxy) << answer.status << answer.schemes
                             << verdict.kind << verdict.text;
    if (answer.answered || answer.timedOut) {
        // A proxy that does not answer in time is not waited for again; one
        // that refuses the connection (not running) is asked again.
        QMutexLocker lock(&g_mutex);
        g_probed.insert(key, verdict);
        if (answer.digestMd5 && verdict.kind == ProxyVerdict::QtGoes)
            g_otherScheme.insert(proxyKey(c.proxy));
    }
    return verdict;
}

bool isProxyKey(const QString &name)
{
    // An empty name: the settings were reset to their defaults.
    return name.isEmpty() || name == QLatin1String("useProxy") || name.startsWith(QLatin1String("proxy_"));
}

} // namespace

ProxyChoice proxyChoice()
{
    if (!onGuiThread()) {
        QMutexLocker lock(&g_mutex);
        return g_last;
    }
    const ProxyChoice c = readSettings();
    QMutexLocker lock(&g_mutex);
    g_last = c;
    if (!g_watching) {
        // Keeps the copy of the worker threads current.
        g_watching = true;
        QObject::connect(Setting::instance(), &Setting::valueChanged, Setting::instance(),
                         [](const QString &name, const QVariant &) {
                             if (isProxyKey(name))
                                 proxyChoice();
                         });
    }
    return c;
}

ProxiedAccessManager::ProxiedAccessManager(QObject *parent) : QNetworkAccessManager(parent)
{
    applyProxy();
    connect(this, &QNetworkAccessManager::proxyAuthenticationRequired, this,
            &ProxiedAccessManager::proxyAuth);
    connect(this, &QNetworkAccessManager::sslErrors, this, &ProxiedAccessManager::keepSslErrors);
}

// Left unanswered, the challenge ends the request with a proxy
// authentication error.
void ProxiedAccessManager::proxyAuth(const QNetworkProxy &proxy, QAuthenticator *authenticator)
{
    const QString unanswered = answerChallenge(proxy, authenticator);
    qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << proxy.hostName() << proxy.port() << authenticator->realm()
                             << (unanswered.isEmpty() ? QStringLiteral("answered with the stored login")
                                                      : unanswered + QStringLiteral(", not answered"));
}

void ProxiedAccessManager::applyProxy()
{
    ProxyChoice c = proxyChoice();
    proxyError_ = c.error;
    withLogin_ = c.withLogin;
    if (c.withLogin && asksOtherScheme(c.proxy))
        c.proxy = withoutLogin(c.proxy);
    if (loginHeader(proxy()) != loginHeader(c.proxy)) {
        // Connections are kept per proxy address, not per login: one made
        // with the former login must not serve the next request.
        clearConnectionCache();
        setProxy(c.proxy);
    } else if (proxy() != c.proxy) {
        setProxy(c.proxy);
    }
}

QNetworkReply *ProxiedAccessManager::createRequest(Operation op, const QNetworkRequest &request,
                                                   QIODevice *outgoingData)
{
    const ProxyVerdict verdict = checkProxy(proxyChoice(), request.url());
    // After the check: the proxy may have asked for Digest just now.
    applyProxy();
    if (verdict.kind != ProxyVerdict::QtGoes) {
        auto *ended = new EndedReply(op, request, verdict.error, verdict.text, this);
        noteProxy(ended, proxy(), verdict.withLogin);
        return ended;
    }
    QNetworkReply *reply = QNetworkAccessManager::createRequest(op, request, outgoingData);
    noteProxy(reply, proxy(), withLogin_);
    return reply;
}

void ProxiedAccessManager::keepSslErrors(QNetworkReply *reply, const QList<QSslError> &errors)
{
    noteSslErrors(reply, errors);
}

} // namespace pryx::net
