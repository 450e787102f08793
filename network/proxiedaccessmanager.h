#pragma once
// A network manager that sends every request through the HTTP proxy the
// settings ask for at the moment of the request ("useProxy", "proxy_host",
// "proxy_port", credentials "proxy_user" and "proxy_password"), so a proxy
// saved while the program runs applies to the next request of every manager.
// Managers on worker threads use the values last read on the GUI thread.
// The stored login goes once per request: with the request itself (HTTP
// Basic), or, to a proxy that asks for another scheme (Digest), as the answer
// to its first challenge. A proxy that asks again has refused it, and the
// request ends with that error (never a second try: Qt hands the challenge
// back after a refused login, and answering it again floods the proxy).
// NTLM and Negotiate challenges never come here: Qt 5.15 answers them itself,
// and starts a refused handshake over without end; such a proxy is found by
// a CONNECT of the program's own before the first request with each login,
// and its requests end at once.

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QSslError>
#include <QString>

class QAuthenticator;

namespace pryx::net {

// The proxy the settings ask for.
struct ProxyChoice {
    QNetworkProxy proxy{QNetworkProxy::NoProxy};
    bool wanted = false;     // "useProxy" on, with a host and a port that is not 0
    QString error;           // wanted but unusable (a bad port): nothing may be sent
    QString use, host, port; // the settings' texts
    QString user, password;
    bool withLogin = false;  // the proxy carries the stored login
};

// Read from the settings on the GUI thread (and kept for the other threads).
ProxyChoice proxyChoice();

class ProxiedAccessManager : public QNetworkAccessManager
{
    Q_OBJECT
public:
    explicit ProxiedAccessManager(QObject *parent = nullptr);

    // Not empty when the proxy settings cannot be used (a bad port); such a
    // manager sends nothing.
    QString proxyError() const { return proxyError_; }

public slots:
    void proxyAuth(const QNetworkProxy &proxy, QAuthenticator *authenticator);

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override;

private:
    // Sets the proxy of the settings; returns them.
    void applyProxy();
    void keepSslErrors(QNetworkReply *reply, const QList<QSslError> &errors);

    QString proxyError_;
    bool withLogin_ = false;
};

} // namespace pryx::net
