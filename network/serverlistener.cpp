/*
 * Answers the browser that lands on the loopback port after a social login, and passes on the code
 * it brings. newClient hooks each accepted socket to clientReady and to a timer that drops it.
 * clientReady gathers the socket's bytes until headDone, then sends the 303 redirect to the auth
 * host when a code came while isExpectingCode holds, and the 400 page otherwise, and closes the
 * socket. Taking a code turns the expectation off, so only the first code of one wait reaches
 * checkCode.
 */
#include "network/serverlistener.h"

#include "core/base/servicehosts.h"
#include "network/networklog.h"

#include <QDebug>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace {

// Dynamic property on each client socket that holds the head bytes received so far, between
// readyRead calls.
const char *const kBufferProperty = "pryxRequestHead";

// Ends with the Content-Length name; badRequestReply appends the page length, the Connection
// header and the blank line.
const char *const kBadRequestHead =
    "HTTP/1.1 400 OK\r\n"
    "Date: Wed, 11 Feb 2009 11:20:59 GMT\r\n"
    "Server: Apache\r\n"
    "X-Powered-By: PHP/5.2.4-2ubuntu5wm1\r\n"
    "Last-Modified: Wed, 11 Feb 2009 11:20:59 GMT\r\n"
    "Content-Language: ru\r\n"
    "Content-Type: text/html; charset=utf-8\r\n"
    "Content-Length: ";
const char *const kBadRequestPage =
    "<html><head><title>400 Bad Request</title></head><body bgcolor=\"white\"><center>"
    "<h1>400 Bad Request</h1></center><hr><center>nginx</center></body></html>";

// Ends inside the Location value; redirectReply appends the host.
const char *const kRedirectHead =
    "HTTP/1.1 303 OK\r\n"
    "Date: Wed, 11 Feb 2009 11:20:59 GMT\r\n"
    "Server: Apache\r\n"
    "X-Powered-By: PHP/5.2.4-2ubuntu5wm1\r\n"
    "Last-Modified: Wed, 11 Feb 2009 11:20:59 GMT\r\n"
    "Content-Language: ru\r\n"
    "Location: http://";

} // namespace

ServerListener::ServerListener(QObject *parent) : QTcpServer(parent) {}

void ServerListener::setExpectingCode(bool expecting)
{
    expectingCode_ = expecting;
    // The wait counts from this call, so each true restarts the full codeWaitMs_.
    codeDeadline_ = expecting ? QDeadlineTimer(codeWaitMs_) : QDeadlineTimer();
}

bool ServerListener::isExpectingCode() const
{
    // Expiry needs no timer event: it is checked here, on each request.
    return expectingCode_ && !codeDeadline_.hasExpired();
}

QByteArray ServerListener::maskedRequestLine(const QByteArray &head)
{
    int lineEnd = head.indexOf("\r\n");
    if (lineEnd < 0)
        lineEnd = head.size();
    // Only the first line, cut at 512 bytes, is logged: "GET /?code=abc&state=x HTTP/1.1" becomes
    // "GET /?<hidden> HTTP/1.1"; a target with no '?' stays whole.
    QList<QByteArray> parts = head.left(qMin(lineEnd, 512)).split(' ');
    // The query of the target holds the code (in whatever spelling); the
    // rest of the line says what was asked.
    if (parts.size() >= 2) {
        const int query = parts.at(1).indexOf('?');
        if (query >= 0)
            parts[1] = parts.at(1).left(query + 1) + "<hidden>";
    }
    QByteArray line = parts.join(' ');
    // Control and non-ASCII bytes become '?', so the log entry stays one line of plain text.
    for (char &c : line) {
        if (uchar(c) < 0x20 || uchar(c) >= 0x7f)
            c = '?';
    }
    return line;
}

QList<quint16> ServerListener::redirectPorts()
{
    QList<quint16> ports;
    for (quint16 base : {62000, 63000, 64000, 65000}) {
        for (quint16 i = 0; i < 10; ++i)
            ports.append(quint16(base + i));
    }
    return ports;
}

QByteArray ServerListener::badRequestReply()
{
    const QString page = QString::fromUtf8(kBadRequestPage);
    // page.size() counts UTF-16 units, which equal the bytes here because the page is ASCII.
    const QString text = QString::fromUtf8(kBadRequestHead) + QString::number(page.size())
                       + QStringLiteral("\r\nConnection: close") + QStringLiteral("\r\n\r\n") + page;
    return text.toUtf8();
}

QByteArray ServerListener::redirectReply(const QString &authHost)
{
    const QString text = QString::fromUtf8(kRedirectHead) + authHost
                       + QStringLiteral("\r\nConnection: close") + QStringLiteral("\r\n\r\n");
    return text.toUtf8();
}

QString ServerListener::codeFromRequest(const QByteArray &head)
{
    int lineEnd = head.indexOf("\r\n");
    if (lineEnd < 0)
        lineEnd = head.size();
    // The line must split into exactly method, target and version, so extra or doubled spaces give
    // no code.
    const QList<QByteArray> parts = head.left(lineEnd).split(' ');
    if (parts.size() != 3 || parts.at(0) != "GET" || !parts.at(2).startsWith("HTTP/1."))
        return QString();
    const QByteArray target = parts.at(1);
    // Only the root path carries the code; "/callback?code=x" is refused.
    if (!target.startsWith("/?"))
        return QString();
    // The code is one query item; the rest of the query (state, scope) is
    // not part of it.
    const QUrlQuery query(QString::fromLatin1(target.mid(2)));
    // The item is found in any order and is percent-decoded: "/?state=s&code=a%2Fb" gives "a/b". A
    // whitespace-only value counts as no code.
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    if (code.trimmed().isEmpty())
        return QString();
    return code;
}

bool ServerListener::headDone(const QByteArray &received)
{
    // Past kMaxHeadSize bytes the head counts as done even without its blank line; codeOfRequest
    // then finds no end, and the client gets the 400 reply.
    return received.contains("\r\n\r\n") || received.size() > kMaxHeadSize;
}

QString ServerListener::codeOfRequest(const QByteArray &received)
{
    const int end = received.indexOf("\r\n\r\n");
    return end < 0 ? QString() : codeFromRequest(received.left(end));
}

void ServerListener::newClient()
{
    while (QTcpSocket *socket = nextPendingConnection()) {
        connect(socket, &QIODevice::readyRead, this, &ServerListener::clientReady);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The socket is the timer's context, so the timer dies with a socket deleted earlier;
        // otherwise it aborts the socket clientTimeoutMs_ after it was taken, whatever it sent.
        QTimer::singleShot(clientTimeoutMs_, socket, [socket] {
            qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << "client sent no request in time";
            socket->abort();
            socket->deleteLater();
        });
    }
}

void ServerListener::clientReady()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    if (!socket)
        return;

    // The whole head so far is tested each time, so a head split over several reads is still
    // found.
    QByteArray head = socket->property(kBufferProperty).toByteArray() + socket->readAll();
    if (!headDone(head)) {
        socket->setProperty(kBufferProperty, head);   // wait for the rest of the head
        return;
    }
    // Later bytes from this client are not read.
    disconnect(socket, &QIODevice::readyRead, this, &ServerListener::clientReady);
    // The code would let whoever reads the log take over the login.
    qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << maskedRequestLine(head);

    const QString code = codeOfRequest(head);
    // A code that arrives with no login waiting, or after the wait ran out, gets the same 400
    // reply as a request without one.
    if (code.isEmpty() || !isExpectingCode()) {
        if (!code.isEmpty())
            qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << "code refused: no social login is waiting";
        answer(socket, badRequestReply());
        return;
    }
    qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << "code received";
    // Turned off before the emit, so any later request is refused.
    setExpectingCode(false);
    answer(socket, redirectReply(pryx::serviceHost(pryx::Service::Auth)));
    emit checkCode(socket, code);
}

void ServerListener::answer(QTcpSocket *socket, const QByteArray &reply)
{
    socket->write(reply);
    socket->disconnectFromHost();   // sends what is written, then closes
}
