#include "network/proxyprobe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QTcpSocket>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace pryx::net {

namespace {

// The answer's header, up to its blank line (or what came before a close).
QByteArray readHeader(QTcpSocket &socket, const QElapsedTimer &clock, int ms)
{
    QByteArray header;
    while (!header.contains("\r\n\r\n") && header.size() < 64 * 1024) {
        if (socket.bytesAvailable() == 0) {
            const int left = ms - int(clock.elapsed());
            if (left <= 0 || !socket.waitForReadyRead(left))
                break;
        }
        header += socket.readAll();
    }
    return header;
}

// Qt's own test of a Digest challenge: no algorithm, or an MD5 one.
bool isDigestMd5(const QByteArray &challenge)
{
    const int at = challenge.toLower().indexOf("algorithm=");
    if (at < 0)
        return true;
    QByteArray alg = challenge.mid(at + 10).trimmed();
    if (alg.startsWith('"'))
        alg = alg.mid(1);
    return alg.left(3).compare("MD5", Qt::CaseInsensitive) == 0;
}

// The proxy's addresses, looked up within ms: a socket's own wait for its
// connection looks a name up without a time limit. A lookup that takes
// longer goes on in its thread and is dropped.
QList<QHostAddress> lookUp(const QString &name, int ms)
{
    QHostAddress literal;
    if (literal.setAddress(name))
        return {literal};
    struct Lookup {
        std::mutex mutex;
        std::condition_variable done;
        bool ready = false;
        QList<QHostAddress> addresses;
    };
    auto lookup = std::make_shared<Lookup>();
    std::thread([lookup, name] {
        const QList<QHostAddress> found = QHostInfo::fromName(name).addresses();
        std::lock_guard<std::mutex> lock(lookup->mutex);
        lookup->addresses = found;
        lookup->ready = true;
        lookup->done.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(lookup->mutex);
    lookup->done.wait_for(lock, std::chrono::milliseconds(ms), [&] { return lookup->ready; });
    return lookup->addresses;
}

// Connects to the first address that takes the connection, in order, as
// Qt does, within what is left of ms.
bool connectToProxy(QTcpSocket &socket, const QNetworkProxy &proxy, const QElapsedTimer &clock, int ms)
{
    for (const QHostAddress &address : lookUp(proxy.hostName(), ms)) {
        const int left = ms - int(clock.elapsed());
        if (left <= 0)
            return false;
        socket.connectToHost(address, proxy.port());
        if (socket.waitForConnected(left))
            return true;
        socket.abort();
    }
    return false;
}

QString qtText(const char *context, const char *source)
{
    return QCoreApplication::translate(context, source);
}

} // namespace

ProxyAnswer askProxy(const QNetworkProxy &proxy, const QString &target, int ms)
{
    ProxyAnswer answer;
    QElapsedTimer clock;
    clock.start();
    QTcpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    if (!connectToProxy(socket, proxy, clock, ms)) {
        answer.timedOut = clock.elapsed() >= ms;
        return answer;
    }
    QByteArray request = "CONNECT " + target.toLatin1() + " HTTP/1.1\r\nHost: " + target.toLatin1()
                       + "\r\nProxy-Connection: keep-alive\r\n";
    if (!proxy.hasRawHeader("User-Agent"))
        request += "User-Agent: Mozilla/5.0\r\n";
    for (const QByteArray &name : proxy.rawHeaderList())
        request += name + ": " + proxy.rawHeader(name) + "\r\n";
    socket.write(request + "\r\n");
    const QList<QByteArray> lines = readHeader(socket, clock, ms).split('\n');
    socket.abort();
    answer.timedOut = clock.elapsed() >= ms;
    const QList<QByteArray> status = lines.value(0).trimmed().split(' ');
    if (!status.value(0).startsWith("HTTP/") || status.size() < 2)
        return answer;
    answer.answered = true;
    answer.status = status.value(1).toInt();
    for (const QByteArray &line : lines) {
        const int colon = line.indexOf(':');
        if (colon < 0 || line.left(colon).trimmed().toLower() != "proxy-authenticate")
            continue;
        const QByteArray value = line.mid(colon + 1).trimmed();
        const QByteArray scheme = value.split(' ').value(0).toLower();
        answer.schemes << QString::fromLatin1(scheme);
        if (scheme == "digest" && isDigestMd5(value))
            answer.digestMd5 = true;
    }
    answer.schemes.removeDuplicates();
    return answer;
}

// Qt picks the strongest scheme it can answer: Digest (MD5) over NTLM over
// Basic; Negotiate only with a Kerberos ticket, rare on a desktop, and it
// handles NTLM and Negotiate without asking the program for the login.
ProxyVerdict judgeAnswer(const ProxyAnswer &answer, bool sentLogin)
{
    ProxyVerdict v;
    if (!answer.answered || (answer.status >= 200 && answer.status < 300))
        return v;
    if (answer.status != 407) {
        // What Qt makes of such an answer.
        v.kind = ProxyVerdict::EndThisOne;
        v.withLogin = sentLogin;
        v.error = QNetworkReply::UnknownNetworkError;
        if (answer.status == 403 || answer.status == 405) {
            v.text = qtText("QHttpSocketEngine", "Proxy denied connection");
        } else if (answer.status == 404) {
            v.error = QNetworkReply::HostNotFoundError;
            v.text = qtText("QAbstractSocket", "Host not found");
        } else if (answer.status == 503) {
            v.error = QNetworkReply::ConnectionRefusedError;
            v.text = qtText("QAbstractSocket", "Connection refused");
        } else {
            v.text = qtText("QHttpSocketEngine", "Error communicating with HTTP proxy");
        }
        return v;
    }
    const bool basic = answer.schemes.contains(QLatin1String("basic"));
    QStringList unanswerable;
    if (answer.schemes.contains(QLatin1String("ntlm")))
        unanswerable << QStringLiteral("NTLM");
    if (answer.schemes.contains(QLatin1String("negotiate")))
        unanswerable << QStringLiteral("Negotiate");
    if (answer.digestMd5 && sentLogin)
        return v;   // Qt answers it with the login
    v.kind = answer.digestMd5 || unanswerable.isEmpty() ? ProxyVerdict::EndThisOne : ProxyVerdict::EndAll;
    v.error = QNetworkReply::ProxyAuthenticationRequiredError;
    v.text = qtText("QHttpNetworkConnection", "Proxy requires authentication");
    v.withLogin = sentLogin;
    if (!basic && !answer.digestMd5) {
        if (unanswerable.isEmpty()) {
            v.error = QNetworkReply::UnknownNetworkError;
            v.text = qtText("QHttpSocketEngine", "Error parsing authentication request from proxy");
        } else {
            v.error = QNetworkReply::UnknownNetworkError;
            v.text = QCoreApplication::translate(
                         "NetworkAccessManager", "it asks for a login by %1, which this program cannot give")
                         .arg(unanswerable.join(QStringLiteral(" or ")));
            v.withLogin = false;
        }
    }
    return v;
}

EndedReply::EndedReply(QNetworkAccessManager::Operation op, const QNetworkRequest &request,
                       QNetworkReply::NetworkError error, const QString &text, QObject *parent)
    : QNetworkReply(parent)
{
    setOperation(op);
    setRequest(request);
    setUrl(request.url());
    open(QIODevice::ReadOnly);
    setError(error, text);
    setFinished(true);
    QTimer::singleShot(0, this, [this] {
        emit errorOccurred(QNetworkReply::error());
        emit finished();
    });
}

} // namespace pryx::net
