/*
 * Notes facts about a network reply as dynamic properties while it runs and turns them into a
 * sentence for the user once it has failed. abortWhenQuiet arms an inactivity timer, noteProxy
 * records the HTTP proxy and whether the stored login went with the request, and noteSslErrors
 * records why certificates were rejected. failureText, called after the reply ends, reads these
 * notes back. It checks, in order, its own timeout, a certificate refusal, a failure it can lay on
 * the proxy, then two generic errors, and returns an empty string when none fits.
 */
#include "network/quietreply.h"

#include <QCoreApplication>
#include <QNetworkProxy>
#include <QSslCertificate>
#include <QStringList>
#include <QTimer>

namespace pryx::net {

namespace {
// Property names shared by the writers and readers below; a name spelled differently in one place
// would make that note silently read as empty or false.
const char *const kTimedOut = "pryxTimedOut";
const char *const kQuietMs = "pryxQuietMs";
const char *const kProxy = "pryxProxy";
const char *const kProxyLogin = "pryxProxyLogin";
const char *const kCertificate = "pryxCertificateProblem";

QString authority(const QUrl &url)
{
    const int port = url.port();
    return port > 0 ? url.host() + QLatin1Char(':') + QString::number(port) : url.host();
}

// The names a certificate was issued for.
QString certificateNames(const QSslCertificate &certificate)
{
    // Alternative names come first, then the common name; a name found in both is listed once.
    QStringList names = certificate.subjectAlternativeNames().values();
    names += certificate.subjectInfo(QSslCertificate::CommonName);
    names.removeDuplicates();
    return names.join(QStringLiteral(", "));
}

QString certificateReason(const QSslError &error)
{
    // Errors with the same meaning to the user share one wording; any other error falls back to
    // Qt's own error string.
    switch (error.error()) {
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
        return QCoreApplication::translate("NetworkFailure", "it is self-signed");
    case QSslError::CertificateExpired:
        return QCoreApplication::translate("NetworkFailure", "it has expired");
    case QSslError::CertificateNotYetValid:
        return QCoreApplication::translate("NetworkFailure", "it is not valid yet");
    case QSslError::HostNameMismatch:
        return QCoreApplication::translate("NetworkFailure", "it was issued for another name (%1)")
            .arg(certificateNames(error.certificate()));
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::CertificateUntrusted:
        return QCoreApplication::translate("NetworkFailure", "its issuer is not trusted");
    case QSslError::CertificateRevoked:
        return QCoreApplication::translate("NetworkFailure", "it has been revoked");
    default:
        return error.errorString();
    }
}

// Qt's text for a socket error of the proxy's (as Qt itself words it, in
// the language loaded): most of them reach the reply only as
// UnknownNetworkError with this text.
bool qtSays(const QString &text, const char *source)
{
    // Comparing with the untranslated source and with both Qt translation contexts matches Qt's
    // text whether or not a translation is loaded.
    return text == QLatin1String(source) || text == QCoreApplication::translate("QHttpSocketEngine", source)
        || text == QCoreApplication::translate("QAbstractSocket", source);
}

QNetworkReply::NetworkError proxyError(const QNetworkReply *reply, QNetworkReply::NetworkError error)
{
    // Only the two unknown kinds carry their detail in the text alone; a specific error is
    // returned unchanged.
    if (error != QNetworkReply::UnknownNetworkError && error != QNetworkReply::UnknownProxyError)
        return error;
    const QString text = reply->errorString();
    if (qtSays(text, "Proxy connection refused"))
        return QNetworkReply::ProxyConnectionRefusedError;
    if (qtSays(text, "Proxy connection closed prematurely"))
        return QNetworkReply::ProxyConnectionClosedError;
    if (qtSays(text, "Proxy server not found") || qtSays(text, "Proxy not found"))
        return QNetworkReply::ProxyNotFoundError;
    if (qtSays(text, "Proxy server connection timed out") || qtSays(text, "Proxy connection timed out"))
        return QNetworkReply::ProxyTimeoutError;
    if (qtSays(text, "Proxy denied connection"))
        return QNetworkReply::ContentAccessDenied;
    // No known text: the error stays unknown, and proxyFailure then words it with the reply's own
    // error string.
    return error;
}

// A failure of the proxy itself, or of what it was asked to reach.
QString proxyFailure(const QNetworkReply *reply, QNetworkReply::NetworkError error)
{
    const QString proxy = reply->property(kProxy).toString();
    // No noted proxy (noteProxy was not called, or the proxy was not HTTP): the failure gets no
    // proxy wording.
    if (proxy.isEmpty())
        return QString();
    switch (proxyError(reply, error)) {
    case QNetworkReply::ProxyConnectionRefusedError:
        return QCoreApplication::translate("NetworkFailure", "The proxy %1 refused the connection").arg(proxy);
    case QNetworkReply::ProxyConnectionClosedError:
        return QCoreApplication::translate("NetworkFailure", "The proxy %1 closed the connection").arg(proxy);
    case QNetworkReply::ProxyNotFoundError:
        return QCoreApplication::translate("NetworkFailure", "The proxy %1 was not found").arg(proxy);
    case QNetworkReply::ProxyTimeoutError:
        return QCoreApplication::translate("NetworkFailure", "The proxy %1 did not answer in time").arg(proxy);
    case QNetworkReply::ProxyAuthenticationRequiredError:
        // The login note decides between a refused login and a login never sent.
        return reply->property(kProxyLogin).toBool()
                   ? QCoreApplication::translate("NetworkFailure",
                                                 "The proxy %1 refused the login: check the proxy "
                                                 "user and password")
                         .arg(proxy)
                   : QCoreApplication::translate("NetworkFailure",
                                                 "The proxy %1 asks for a login: enter the proxy "
                                                 "user and password")
                         .arg(proxy);
    case QNetworkReply::ContentAccessDenied:   // only from the text above: the proxy's own 403
        return QCoreApplication::translate("NetworkFailure", "The proxy %1 refused the connection to %2")
            .arg(proxy, authority(reply->url()));
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
        // Only the proxy connects: it could not reach the server.
        return QCoreApplication::translate("NetworkFailure", "The proxy %1 could not connect to %2")
            .arg(proxy, authority(reply->url()));
    case QNetworkReply::UnknownProxyError:
    case QNetworkReply::UnknownNetworkError:
        // Some proxies answer a refused login with 401 rather than 407.
        return reply->property(kProxyLogin).toBool()
                   ? QCoreApplication::translate("NetworkFailure",
                                                 "The proxy %1 refused the request with the stored login: "
                                                 "check the proxy user and password (%2)")
                         .arg(proxy, reply->errorString())
                   : QCoreApplication::translate("NetworkFailure", "The proxy %1 failed: %2")
                         .arg(proxy, reply->errorString());
    default:
        return QString();
    }
}

} // namespace

void abortWhenQuiet(QNetworkReply *reply, int ms)
{
    // Zero or less arms no timer and sets no property, so failureText never reports a timeout for
    // this reply.
    if (ms <= 0)
        return;
    reply->setProperty(kQuietMs, ms);
    // Parented to the reply, the timer is deleted with it. Each progress signal restarts the full
    // interval, so the limit measures silence, not total time: with 30000 ms, a download that gets
    // a chunk every 10 s never times out.
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    timer->setInterval(ms);
    auto restart = [timer] { timer->start(); };
    QObject::connect(reply, &QNetworkReply::uploadProgress, timer, restart);
    QObject::connect(reply, &QNetworkReply::downloadProgress, timer, restart);
    QObject::connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
    // The flag is set before abort, so that replyError reads the cancellation error that abort
    // causes as a timeout.
    QObject::connect(timer, &QTimer::timeout, reply, [reply] {
        reply->setProperty(kTimedOut, true);
        reply->abort();
    });
    timer->start();
}

bool timedOut(const QNetworkReply *reply) { return reply->property(kTimedOut).toBool(); }

QNetworkReply::NetworkError replyError(const QNetworkReply *reply)
{
    // The flag outranks the reply's own error, which after abort only says the request was
    // cancelled.
    return timedOut(reply) ? QNetworkReply::TimeoutError : reply->error();
}

void noteProxy(QNetworkReply *reply, const QNetworkProxy &proxy, bool withLogin)
{
    if (proxy.type() != QNetworkProxy::HttpProxy)
        return;
    // Stored as "host:port", the text shown in the proxy messages below.
    reply->setProperty(kProxy, proxy.hostName() + QLatin1Char(':') + QString::number(proxy.port()));
    reply->setProperty(kProxyLogin, withLogin);
}

void noteSslErrors(QNetworkReply *reply, const QList<QSslError> &errors)
{
    QStringList reasons;
    for (const QSslError &e : errors)
        reasons << certificateReason(e);
    reasons.removeDuplicates();
    // Duplicate wordings show once, for example when both self-signed errors appear; an empty list
    // stores an empty string, which failureText treats as no note.
    reply->setProperty(kCertificate, reasons.join(QStringLiteral(", ")));
}

QString timeoutText(const QUrl &url, int ms)
{
    // Seconds round up so the limit is never understated: 1500 ms reads "2 s", 1000 ms "1 s".
    return QCoreApplication::translate("NetworkFailure", "%1 did not answer within %2 s")
        .arg(authority(url))
        .arg((ms + 999) / 1000);
}

QString failureText(const QNetworkReply *reply)
{
    const QNetworkReply::NetworkError error = replyError(reply);
    const QString host = authority(reply->url());
    // A timeout is reported before anything else, because abort has replaced the error that would
    // otherwise explain the failure.
    if (timedOut(reply))
        return timeoutText(reply->url(), reply->property(kQuietMs).toInt());
    const QString certificate = reply->property(kCertificate).toString();
    // Certificate reasons are used only when the handshake itself failed; a note left by errors
    // that the handshake got past is ignored.
    if (error == QNetworkReply::SslHandshakeFailedError && !certificate.isEmpty())
        return QCoreApplication::translate("NetworkFailure", "The certificate of %1 is not trusted: %2")
            .arg(host, certificate);
    // Tried before the generic cases; an empty result means no proxy was noted or the error is not
    // one it words.
    const QString proxy = proxyFailure(reply, error);
    if (!proxy.isEmpty())
        return proxy;
    switch (error) {
    case QNetworkReply::SslHandshakeFailedError:
        return QCoreApplication::translate("NetworkFailure", "The secure connection to %1 failed: %2")
            .arg(host, reply->errorString());
    case QNetworkReply::TimeoutError:
        return QCoreApplication::translate("NetworkFailure", "%1 did not answer in time").arg(host);
    default:
        return QString();
    }
}

} // namespace pryx::net
