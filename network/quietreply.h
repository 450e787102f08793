#pragma once
// The time-out of a request that moves no byte: the reply is aborted after
// the given quiet time, and its error then reads as a time-out. And what
// stopped a reply, in the same words for the login, the uploads and the
// update check.

#include <QList>
#include <QNetworkReply>
#include <QSslError>

class QNetworkProxy;

namespace pryx::net {

// Aborts reply when no byte went either way for ms milliseconds (ms <= 0: never).
void abortWhenQuiet(QNetworkReply *reply, int ms);

bool timedOut(const QNetworkReply *reply);

// The reply's error; TimeoutError for a reply that abortWhenQuiet ended.
QNetworkReply::NetworkError replyError(const QNetworkReply *reply);

// Kept on the reply by the managers, for failureText: the HTTP proxy the
// request goes through (whether it carries the stored login), and the
// reasons the server's certificate was not trusted.
void noteProxy(QNetworkReply *reply, const QNetworkProxy &proxy, bool withLogin);
void noteSslErrors(QNetworkReply *reply, const QList<QSslError> &errors);

// What stopped a failed reply, when it is known: the proxy and what it
// answered, the server's certificate and why it is not trusted, a time-out.
// Empty when nothing was reached at all (no network) or the server answered:
// the caller's own text stands for those.
QString failureText(const QNetworkReply *reply);
// The words of a time-out: url's host did not answer within ms.
QString timeoutText(const QUrl &url, int ms);

} // namespace pryx::net
