#pragma once
// What an HTTP proxy answers a CONNECT, asked over a plain socket before Qt
// talks to it: Qt 5.15 conducts NTLM and Negotiate handshakes itself, and
// starts a refused one over at once without end, so a proxy that would lead
// Qt there must be known beforehand.

#include <QByteArray>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QString>
#include <QStringList>

namespace pryx::net {

struct ProxyAnswer {
    bool timedOut = false;   // no connection or no answer within the time allowed
    bool answered = false;   // a status line came within the time allowed
    int status = 0;
    QStringList schemes;     // of its Proxy-Authenticate headers, lower case
    bool digestMd5 = false;  // a Digest challenge Qt can answer (MD5)
};

// Sends "CONNECT target" with the proxy's raw headers (the Basic login among
// them) and reads the answer's header; waits at most ms in all.
ProxyAnswer askProxy(const QNetworkProxy &proxy, const QString &target, int ms);

// What becomes of a request through that proxy.
struct ProxyVerdict {
    enum Kind {
        QtGoes,        // Qt can go through or answer the challenge itself
        EndThisOne,    // the answer was this request's one attempt: it ends
        EndAll,        // Qt would loop: every request with this login ends
    } kind = QtGoes;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString text;            // the reply's error string
    bool withLogin = false;  // the refusal concerns the stored login
};

// sentLogin: the Basic login went with the CONNECT.
ProxyVerdict judgeAnswer(const ProxyAnswer &answer, bool sentLogin);

// A reply that fails at once with the given error (finished comes from the
// event loop, as Qt's own replies do).
class EndedReply : public QNetworkReply
{
    Q_OBJECT
public:
    EndedReply(QNetworkAccessManager::Operation op, const QNetworkRequest &request,
               QNetworkReply::NetworkError error, const QString &text, QObject *parent);
    void abort() override {}
    qint64 bytesAvailable() const override { return 0; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
};

} // namespace pryx::net
