#pragma once
// A network manager that sends every request through the HTTP proxy the
// settings ask for at the moment of the request ("useProxy", "proxy_host",
// "proxy_port", credentials "proxy_user" and "proxy_password"), so a proxy
// saved while the program runs applies to the next request of every manager.
// Managers on worker threads use the values last read on the GUI thread.
// The stored login goes with the request itself, once: a proxy that still
// asks for one has refused it, and the request ends with that error (never
// a second try, and never Qt's own retry after a 407, which loops on some
// proxies and crashes on those that close the connection).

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
    void applyProxy();
    void keepSslErrors(QNetworkReply *reply, const QList<QSslError> &errors);

    QString proxyError_;
    bool withLogin_ = false;
};

} // namespace pryx::net
