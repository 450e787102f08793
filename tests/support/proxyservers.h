#pragma once
// Proxies that ask for a login, for the proxy cases: squid with
// basic_ncsa_auth or digest_file_auth (keeps the connection open after its
// 407 answer, as a company proxy does), beside tinyproxy's BasicAuth in
// standin.h (closes it), and one that closes it without saying so.
// Servers that leave root for a user of their own get a folder that user can
// reach, and the network namespace in which the proxy is the only way out.

#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace pryx::test {

// A new folder a server running as `user` can enter and write: below the
// test root when others may pass through every folder above it, else below
// /tmp (a private TMPDIR keeps other users out). Removed with the object.
class ServerFolder
{
public:
    bool make(const QString &user, QString *error);
    QString path() const { return dir_ ? dir_->path() : QString(); }
    QString filePath(const QString &name) const { return path() + QLatin1Char('/') + name; }

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

// True when every folder above path lets other users pass.
bool othersCanReach(const QString &path);

// squid on 127.0.0.1 that lets through only `user` with `password`
// (basic_ncsa_auth, or digest_file_auth for Digest), running as the system
// user "proxy". NTLM asks for an NTLM login (ntlm_fake_auth, which takes
// any user), NtlmBasic for NTLM or Basic, Negotiate for a Negotiate one
// (answered by the same fake helper: no Kerberos here).
class SquidProxy
{
public:
    enum class Scheme { Basic, Digest, Ntlm, NtlmBasic, Negotiate };
    ~SquidProxy();
    bool start(const QString &user, const QString &password, Scheme scheme = Scheme::Basic);
    void stop();
    int port() const { return port_; }
    // Its access log: one line per request it answered, e.g.
    // "... TCP_DENIED/407 ... CONNECT 127.0.0.1:443 - HIER_NONE/- text/html".
    QString logText() const;
    QString error() const { return error_; }

private:
    ServerFolder folder_;
    QProcess proc_;
    int port_ = 0;
    QString error_;
};

// challengeproxy.py: answers every request with "HTTP/1.1 407" asking for a
// Basic or Digest login, without "Connection: close" (unless saysClose), and
// closes the connection right after; or hands new connections to another
// proxy.
class ChallengeProxy
{
public:
    ~ChallengeProxy();
    bool start(const QString &scheme = QStringLiteral("Basic"), bool saysClose = false);
    void stop();
    int port() const { return port_; }
    // New connections go to the proxy on 127.0.0.1:port, or are challenged
    // (for "Basic" or "Digest").
    bool forwardTo(int port);
    bool challenge(const QString &scheme);
    // The requests it answered itself; with a host, its CONNECT requests.
    int requests(const QString &host = QString());
    QString error() const { return error_; }

private:
    bool command(const QByteArray &line);

    QProcess proc_;
    QByteArray out_;
    int port_ = 0;
    QString error_;
};

// The CONNECT requests a proxy's log lists for host ("127.0.0.1:port"):
// tinyproxy's request lines or squid's access lines.
int connectRequests(const QString &proxyLog, const QString &host);

// Runs this test program again inside a network namespace of its own with
// only the loopback up (the X server is reached by its socket file), so that
// firewall rules touch no one else. Returns true in that run; false when the
// namespace could not be made.
bool enterOwnNetworkNamespace(int argc, char **argv);

// In that namespace: a firewall rule that refuses every connection to the
// given loopback ports except those of the users uids (the proxies').
bool onlyUsersReach(const QList<uint> &uids, const QList<int> &ports, QString *error);

} // namespace pryx::test
