/*
 * Starts and drives proxies that ask for a login: a squid configured per authentication scheme,
 * and a Python script that answers with 407 challenges or forwards connections. ServerFolder gives
 * a server that leaves root a temporary folder owned by its own user, and othersCanReach decides
 * whether that folder can sit below the test root. SquidProxy::start writes a password file and a
 * config into that folder, then polls the port until squid accepts connections. ChallengeProxy
 * talks to its script over stdin and stdout, reading one PORT line at start and one "ok <command>"
 * echo per command. onlyUsersReach is meant for the namespace that enterOwnNetworkNamespace
 * enters, where its nftables table touches only this program's loopback.
 */
#include "support/proxyservers.h"

#include "support/standin.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace pryx::test {

// Walks from the path's parent up to the root, requiring the others-execute bit on each folder;
// e.g. /home/u/tests/x checks /home/u/tests, /home/u, /home and /. A failed stat counts as
// unreachable, and the path itself is not checked.
bool othersCanReach(const QString &path)
{
    QString p = QFileInfo(path).absoluteFilePath();
    while (true) {
        p = QFileInfo(p).path();
        struct stat st;
        if (::stat(QFile::encodeName(p).constData(), &st) != 0 || !(st.st_mode & S_IXOTH))
            return false;
        if (p == QLatin1String("/"))
            return true;
    }
}

// Looks up the user first, so a missing account fails before any folder is made. Assigning dir_
// destroys the QTemporaryDir of an earlier call, which removes its folder.
bool ServerFolder::make(const QString &user, QString *error)
{
    const struct passwd *pw = ::getpwnam(user.toLocal8Bit().constData());
    if (!pw) {
        *error = QStringLiteral("no user ") + user;
        return false;
    }
    // Falls back to /tmp when some folder above the test root blocks other users, because the
    // server's user could not reach a folder below it.
    const QString base = othersCanReach(testRoot()) ? testRoot() : QStringLiteral("/tmp");
    // QTemporaryDir replaces the XXXXXX with a unique suffix.
    dir_ = std::make_unique<QTemporaryDir>(base + QStringLiteral("/server-XXXXXX"));
    const QByteArray path = QFile::encodeName(dir_->path());
    // Mode 0711 plus the user as owner lets that user write in the folder, while others can only
    // pass through it by name.
    if (!dir_->isValid() || ::chmod(path.constData(), 0711) != 0
        || ::chown(path.constData(), pw->pw_uid, pw->pw_gid) != 0) {
        *error = QStringLiteral("cannot make a folder for ") + user + QStringLiteral(" in ") + base;
        return false;
    }
    // The test root itself is the test's own (0700).
    if (base == testRoot()) {
        struct stat st;
        // Adds only the others-execute bit and keeps the other mode bits, so the server's user can
        // pass through the test root to its folder without being able to list it.
        if (::stat(QFile::encodeName(base).constData(), &st) == 0)
            ::chmod(QFile::encodeName(base).constData(), (st.st_mode & 07777) | S_IXOTH);
    }
    return true;
}

SquidProxy::~SquidProxy() { stop(); }

// Begins from scratch: it stops any running squid and makes a fresh folder for the system user
// proxy, which squid becomes through cache_effective_user. For every scheme except Digest the
// password is hashed with openssl's apr1 first. Each failure puts the failed step in error_.
bool SquidProxy::start(const QString &user, const QString &password, Scheme scheme)
{
    stop();
    if (!folder_.make(QStringLiteral("proxy"), &error_))
        return false;
    // digest_file_auth reads the password as it is.
    QString out = password;
    // When openssl fails, out holds its output, which then becomes the error text.
    if (scheme != Scheme::Digest && !runOpenssl({"passwd", "-apr1", password}, folder_.path(), &out)) {
        error_ = QStringLiteral("openssl passwd: ") + out;
        return false;
    }
    // Writes one "user:secret" line; trimmed drops the newline that openssl prints after the hash.
    if (!writeFile(folder_.filePath("passwd"), user.toUtf8() + ':' + out.trimmed().toUtf8() + '\n'))
        return false;
    port_ = freePort();
    if (port_ == 0) {
        error_ = QStringLiteral("no free loopback port");
        return false;
    }
    const QString d = folder_.path();
    // The %1 in the helper lines is filled with the folder path later, by auth.arg(d).
    const QString basic = QStringLiteral("auth_param basic program /usr/lib/squid/basic_ncsa_auth %1/passwd\n"
                                         "auth_param basic realm pryx\n");
    QString auth;
    switch (scheme) {
    case Scheme::Basic:
        auth = basic;
        break;
    case Scheme::Digest:
        auth = QStringLiteral("auth_param digest program /usr/lib/squid/digest_file_auth %1/passwd\n"
                              "auth_param digest realm pryx\n");
        break;
    case Scheme::Ntlm:
    case Scheme::NtlmBasic:
        // NtlmBasic offers both schemes by adding the Basic lines after the NTLM ones.
        auth = QStringLiteral("auth_param ntlm program /usr/lib/squid/ntlm_fake_auth\n"
                              "auth_param ntlm children 2\n")
             + (scheme == Scheme::NtlmBasic ? basic : QString());
        break;
    case Scheme::Negotiate:
        auth = QStringLiteral("auth_param negotiate program /usr/lib/squid/ntlm_fake_auth\n"
                              "auth_param negotiate children 2\n");
        break;
    }
    // Two arg calls fill the placeholders: %1 takes the port and %2 takes the folder at each place
    // it appears. The auth lines are filled on their own because they use only %1. The closing acl
    // lets through only requests whose login squid accepts and denies every other request.
    const QString conf = QStringLiteral(
        "http_port 127.0.0.1:%1\n"
        "pid_filename %2/squid.pid\ncache_log %2/cache.log\naccess_log stdio:%2/access.log\n"
        "coredump_dir %2\ncache deny all\nnetdb_filename none\npinger_enable off\n"
        "shutdown_lifetime 0 seconds\ncache_effective_user proxy\n")
        .arg(port_).arg(d) + auth.arg(d) + QStringLiteral(
        "acl login proxy_auth REQUIRED\nhttp_access allow login\nhttp_access deny all\n");
    if (!writeFile(folder_.filePath("squid.conf"), conf.toUtf8())) {
        error_ = QStringLiteral("cannot write the squid config");
        return false;
    }
    const struct passwd *pw = ::getpwnam("proxy");
    // Hands both files to the proxy user, so squid and its helpers can read them after squid has
    // taken that user's identity.
    for (const char *name : {"passwd", "squid.conf"})
        ::chown(QFile::encodeName(folder_.filePath(name)).constData(), pw->pw_uid, pw->pw_gid);
    proc_.setProcessChannelMode(QProcess::ForwardedChannels);
    // -N keeps squid in the foreground, so QProcess follows the squid process itself.
    proc_.start(QStringLiteral("squid"), {"-N", "-f", folder_.filePath("squid.conf")});
    if (!proc_.waitForStarted(5000)) {
        error_ = QStringLiteral("squid: ") + proc_.errorString();
        return false;
    }
    // Tries to connect each round for up to 20 s. The wait also ends early if squid exits, and the
    // final state check turns that case into a failure. squid writes its start-up errors to
    // cache.log, which then becomes the error text.
    const bool up = QTest::qWaitFor([&] {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, quint16(port_));
        return s.waitForConnected(200) || proc_.state() == QProcess::NotRunning;
    }, 20000) && proc_.state() == QProcess::Running;
    if (!up)
        error_ = QStringLiteral("squid did not start: ")
               + QString::fromUtf8(readFile(folder_.filePath("cache.log")));
    return up;
}

void SquidProxy::stop()
{
    if (proc_.state() == QProcess::NotRunning)
        return;
    // shutdown_lifetime 0 in the config lets squid end soon after SIGTERM. After 5 s without an
    // exit it is killed.
    proc_.terminate();
    if (!proc_.waitForFinished(5000)) {
        proc_.kill();
        proc_.waitForFinished(3000);
    }
}

QString SquidProxy::logText() const
{
    // This is the text that connectRequests parses.
    return QString::fromUtf8(readFile(folder_.filePath("access.log")));
}

ChallengeProxy::~ChallengeProxy() { stop(); }

bool ChallengeProxy::start(const QString &scheme, bool saysClose)
{
    stop();
    out_.clear();
    QStringList args{supportDir() + QStringLiteral("/challengeproxy.py"), "--scheme", scheme};
    if (saysClose)
        args << "--says-close";
    proc_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proc_.start(QStringLiteral("/usr/bin/python3"), args);
    // Waits up to 10 s for the script's first full line, which must be "PORT <n>". For "PORT
    // 40123\n", indexOf gives 10 and mid(5, 5) gives 40123. Any other line, or the script ending
    // first, leaves port_ at 0 and puts what was read into error_. out_ keeps all later output for
    // command and requests.
    const bool listening = proc_.waitForStarted(10000) && QTest::qWaitFor([this] {
        out_ += proc_.readAllStandardOutput();
        return out_.contains('\n') || proc_.state() == QProcess::NotRunning;
    }, 10000);
    if (listening && out_.startsWith("PORT "))
        port_ = out_.mid(5, out_.indexOf('\n') - 5).toInt();
    if (port_ <= 0)
        error_ = QStringLiteral("challengeproxy.py did not start: ") + QString::fromUtf8(out_);
    return port_ > 0;
}

void ChallengeProxy::stop()
{
    if (proc_.state() != QProcess::NotRunning) {
        // Kills at once and resets port_, so port() reads 0 after a stop.
        proc_.kill();
        proc_.waitForFinished(5000);
    }
    port_ = 0;
}

bool ChallengeProxy::forwardTo(int port) { return command("forward " + QByteArray::number(port)); }

bool ChallengeProxy::challenge(const QString &scheme) { return command("challenge " + scheme.toLatin1()); }

// Reads any waiting output first and searches only after it. As a result, an echo left by an
// earlier identical command does not count; e.g. a second "forward 3128" needs a new "ok forward
// 3128\n" within 10 s.
bool ChallengeProxy::command(const QByteArray &line)
{
    out_ += proc_.readAllStandardOutput();
    const int from = out_.size();
    proc_.write(line + '\n');
    return QTest::qWaitFor([&] {
        out_ += proc_.readAllStandardOutput();
        return out_.indexOf("ok " + line + '\n', from) >= 0;
    }, 10000);
}

int ChallengeProxy::requests(const QString &host)
{
    out_ += proc_.readAllStandardOutput();
    return out_.count(host.isEmpty() ? QByteArray("\nrequest ")
                                     : "\nrequest CONNECT " + host.toLatin1() + ' ');
}

int connectRequests(const QString &proxyLog, const QString &host)
{
    // tinyproxy: "Request (file descriptor 7): CONNECT 127.0.0.1:443 HTTP/1.1";
    // squid: "... TCP_DENIED/407 3942 CONNECT 127.0.0.1:443 - HIER_NONE/- text/html".
    const QRegularExpression line(QStringLiteral("(Request \\(file descriptor \\d+\\): | )CONNECT ")
                                  + QRegularExpression::escape(host) + QStringLiteral("( |$)"),
                                  QRegularExpression::MultilineOption);
    int n = 0;
    for (auto it = line.globalMatch(proxyLog); it.hasNext(); it.next())
        ++n;
    return n;
}

// Runs the program again under unshare -n through sh, which brings the loopback up and then execs
// the program with the same arguments. The environment variable marks the second run, so that run
// returns true instead of starting yet another copy. execvp returns only on failure, so false
// means the namespace was not entered.
bool enterOwnNetworkNamespace(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("PRYX_TEST_OWN_NETNS"))
        return true;
    qputenv("PRYX_TEST_OWN_NETNS", "1");
    // In sh -c, "$0" is the first argument after the script and "$@" the rest, so the program path
    // and argv[1..] pass through unchanged.
    std::vector<char *> args{const_cast<char *>("unshare"), const_cast<char *>("-n"),
                             const_cast<char *>("sh"), const_cast<char *>("-c"),
                             const_cast<char *>("ip link set lo up && exec \"$0\" \"$@\""),
                             const_cast<char *>("/proc/self/exe")};
    char self[4096];
    // readlink does not end the string with a 0 byte, hence the read of at most size-1 bytes and
    // the 0 written after it.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        self[n] = 0;
        args.back() = self;
    }
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    ::execvp("unshare", args.data());
    std::perror("unshare");
    return false;
}

bool onlyUsersReach(const QList<uint> &uids, const QList<int> &ports, QString *error)
{
    QStringList list, users;
    for (int p : ports)
        list << QString::number(p);
    for (uint u : uids)
        users << QString::number(u);
    const QString rules = QStringLiteral(
        "table inet pryx_only_proxy {\n chain out {\n"
        "  type filter hook output priority 0; policy accept;\n"
        "  ip daddr 127.0.0.1 tcp dport { %1 } meta skuid { %2 } accept\n"
        "  ip daddr 127.0.0.1 tcp dport { %1 } reject with tcp reset\n"
        " }\n}\n").arg(list.join(", "), users.join(", "));
    QProcess nft;
    nft.setProcessChannelMode(QProcess::MergedChannels);
    nft.start(QStringLiteral("nft"), {"-f", "-"});
    nft.write(rules.toUtf8());
    nft.closeWriteChannel();
    if (nft.waitForFinished(10000) && nft.exitStatus() == QProcess::NormalExit && nft.exitCode() == 0)
        return true;
    *error = QStringLiteral("nft: ") + QString::fromUtf8(nft.readAll());
    return false;
}

} // namespace pryx::test
