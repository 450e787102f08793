/*
 * Starts standin.py as an HTTPS server with certificates that the openssl tool makes in a
 * temporary folder, and exchanges files with it. The answer script and release markers go into
 * control/, and each answered request comes back as one JSON line in requests.log. After a good
 * start, StandIn exports its CA path in PRYX_EXTRA_CA_FILE for processes started later with this
 * environment. TinyProxy writes a tinyproxy config and runs tinyproxy in the foreground, using a
 * ServerFolder when it runs as another user.
 */
#include "support/standin.h"

#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace pryx::test {

// Returns the first header of that name, compared without regard to case. A missing header and an
// empty one both give an empty array; hasHeader tells them apart.
QByteArray StandInRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QByteArray();
}

bool StandInRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Waits up to 30 s, and success needs a normal exit with code 0. The merged output is returned in
// both cases; SquidProxy takes its password hash from it.
bool runOpenssl(const QStringList &args, const QString &workDir, QString *out)
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    const bool ok = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit
        && p.exitCode() == 0;
    if (out)
        *out = QString::fromLocal8Bit(p.readAll());
    return ok;
}

StandIn::StandIn() = default;

StandIn::~StandIn() { stop(); }

QString StandIn::host() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
QString StandIn::caFile() const { return dir_.filePath(QStringLiteral("ca.pem")); }

bool StandIn::start(qint64 keepLimit)
{
    const QString d = dir_.path();
    QString out;
    QFile ext(dir_.filePath(QStringLiteral("ext.cnf")));
    ext.open(QIODevice::WriteOnly);
    ext.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
              "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n");
    ext.close();
    const bool otherName = certificate_ == Certificate::OtherName;
    if (otherName) {
        ext.open(QIODevice::WriteOnly | QIODevice::Truncate);
        ext.write("subjectAltName=DNS:other.example\nbasicConstraints=CA:FALSE\n"
                  "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n");
        ext.close();
    }
    // Runs in order: CA key, self-signed CA certificate, server key, request, then the server
    // certificate signed by the CA with ext.cnf. Each start makes new ones.
    QList<QStringList> steps = {
        {"ecparam", "-name", "prime256v1", "-genkey", "-noout", "-out", "ca.key"},
        {"req", "-x509", "-new", "-key", "ca.key", "-days", "2", "-subj", "/CN=Pryx Test CA",
         "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign",
         "-out", "ca.pem"},
        {"ecparam", "-name", "prime256v1", "-genkey", "-noout", "-out", "server.key"},
        {"req", "-new", "-key", "server.key", "-subj", otherName ? "/CN=other.example" : "/CN=127.0.0.1",
         "-out", "server.csr"},
        // An expired one ended yesterday.
        {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
         "-days", certificate_ == Certificate::Expired ? "-1" : "2", "-extfile", "ext.cnf", "-out", "server.pem"},
    };
    // SelfSigned replaces the signing step with a certificate the server key signs itself, so it
    // is not issued by the CA.
    if (certificate_ == Certificate::SelfSigned)
        steps.last() = QStringList{"req", "-x509", "-key", "server.key", "-days", "2", "-subj", "/CN=127.0.0.1",
                                   "-addext", "subjectAltName=IP:127.0.0.1", "-out", "server.pem"};
    for (const QStringList &s : steps) {
        if (!runOpenssl(s, d, &out)) {
            error_ = QStringLiteral("openssl ") + s.join(' ') + QStringLiteral(": ") + out;
            return false;
        }
    }
    QDir(d).mkpath(QStringLiteral("store"));
    QDir(d).mkpath(QStringLiteral("control"));
    proc_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args{supportDir() + QStringLiteral("/standin.py"), "--cert", d + "/server.pem", "--key",
                     d + "/server.key", "--control", d + "/control", "--log", d + "/requests.log",
                     "--store", d + "/store", "--keep-limit", QString::number(keepLimit)};
    for (const QString &f : routeFiles_)
        args << QStringLiteral("--routes") << f;
    proc_.start(QStringLiteral("python3"), args);
    if (!proc_.waitForStarted(10000)) {
        error_ = proc_.errorString();
        return false;
    }
    QByteArray line;
    QElapsedTimer t;
    t.start();
    // Reads stdout until the first full line, for up to 15 s, and stops early once the process has
    // ended. For "PORT 38211\n", trimming gives 38211.
    while (!line.contains('\n') && t.elapsed() < 15000) {
        if (!proc_.waitForReadyRead(200) && proc_.state() != QProcess::Running)
            break;
        line += proc_.readAllStandardOutput();
    }
    if (!line.startsWith("PORT ")) {
        error_ = QStringLiteral("stand-in did not start: ") + QString::fromUtf8(line);
        return false;
    }
    port_ = line.mid(5).trimmed().toInt();
    // Set only after a good start line, so the CA is exported only for a server that is running.
    qputenv("PRYX_EXTRA_CA_FILE", caFile().toLocal8Bit());
    return port_ > 0;
}

void StandIn::stop()
{
    if (proc_.state() != QProcess::NotRunning) {
        proc_.terminate();
        if (!proc_.waitForFinished(3000)) {
            proc_.kill();
            proc_.waitForFinished(3000);
        }
    }
}

// Removes the release markers first, so holds named in the new script start closed. QSaveFile then
// replaces script.json whole on commit, so a reader sees either the old file or the new one.
void StandIn::setScript(const QJsonArray &rules)
{
    QDir control(dir_.filePath(QStringLiteral("control")));
    for (const QString &f : control.entryList({QStringLiteral("release-*")}, QDir::Files))
        control.remove(f);
    QSaveFile f(dir_.filePath(QStringLiteral("control/script.json")));
    f.open(QIODevice::WriteOnly);
    f.write(QJsonDocument(rules).toJson());
    f.commit();
}

void StandIn::clearLog()
{
    QFile::remove(dir_.filePath(QStringLiteral("requests.log")));
}

void StandIn::release(const QString &holdName)
{
    // Opening for writing creates an empty control/release-<name> file; the file's presence is the
    // signal.
    QFile f(dir_.filePath(QStringLiteral("control/release-") + holdName));
    f.open(QIODevice::WriteOnly);
}

// Reads the whole log again on each call. Bodies come from body_file when one is named, else from
// body_b64. answer stays text: a number such as 200 becomes "200", and a string such as "closed"
// is kept as it is.
QVector<StandInRequest> StandIn::requests() const
{
    QVector<StandInRequest> list;
    QFile f(dir_.filePath(QStringLiteral("requests.log")));
    if (!f.open(QIODevice::ReadOnly))
        return list;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.isEmpty())
            continue;   // a line being written
        StandInRequest r;
        r.seq = o.value("seq").toInt();
        r.method = o.value("method").toString();
        r.path = o.value("path").toString().toUtf8();
        for (const QJsonValue &h : o.value("headers").toArray())
            r.headers.append({h.toArray().at(0).toString().toUtf8(), h.toArray().at(1).toString().toUtf8()});
        // Read as a double, because JSON numbers are doubles; this keeps sizes above the int
        // range.
        r.size = qint64(o.value("size").toDouble());
        r.sha256 = o.value("sha256").toString().toLatin1();
        const QString file = o.value("body_file").toString();
        if (!file.isEmpty()) {
            QFile b(file);
            if (b.open(QIODevice::ReadOnly))
                r.body = b.readAll();
        } else {
            r.body = QByteArray::fromBase64(o.value("body_b64").toString().toLatin1());
        }
        r.inflight = o.value("inflight").toInt();
        r.created = o.value("created").toString();
        const QJsonValue a = o.value("answer");
        r.answer = a.isString() ? a.toString() : QString::number(a.toInt());
        list.append(r);
    }
    return list;
}

bool StandIn::waitForRequests(int n, int timeoutMs) const
{
    // Each round parses the whole log again.
    return QTest::qWaitFor([&] { return requests().size() >= n; }, timeoutMs);
}

TinyProxy::TinyProxy() = default;
TinyProxy::~TinyProxy() { stop(); }

QString TinyProxy::filePath(const QString &name) const
{
    // With runAs set, every file goes in the shared folder that tinyproxy's user can reach.
    return runAs_.isEmpty() ? dir_.filePath(name) : shared_.filePath(name);
}

bool TinyProxy::start(const QString &user, const QString &password)
{
    port_ = freePort();
    if (port_ == 0) {
        error_ = QStringLiteral("no free loopback port");
        return false;
    }
    // It opens its log after leaving root, as its own user.
    if (!runAs_.isEmpty() && shared_.path().isEmpty() && !shared_.make(runAs_, &error_))
        return false;
    QFile conf(filePath(QStringLiteral("tinyproxy.conf")));
    conf.open(QIODevice::WriteOnly);
    QByteArray text = "Port " + QByteArray::number(port_) + "\nListen 127.0.0.1\nTimeout 30\n"
        "LogFile \"" + filePath(QStringLiteral("tinyproxy.log")).toUtf8() + "\"\n"
        "LogLevel Info\nMaxClients 50\nAllow 127.0.0.1\n";
    if (!user.isEmpty())
        text += "BasicAuth " + user.toUtf8() + " " + password.toUtf8() + "\n";
    if (!runAs_.isEmpty()) {
        const struct passwd *pw = ::getpwnam(runAs_.toLocal8Bit().constData());
        // The Group line names the user's primary group and is left out when either lookup fails.
        const struct group *gr = pw ? ::getgrgid(pw->pw_gid) : nullptr;
        text += "User " + runAs_.toUtf8() + "\n";
        if (gr)
            text += "Group " + QByteArray(gr->gr_name) + "\n";
    }
    conf.write(text);
    conf.close();
    proc_.setProcessChannelMode(QProcess::ForwardedChannels);
    // -d keeps tinyproxy in the foreground, so QProcess follows it and stop can end it.
    proc_.start(QStringLiteral("tinyproxy"), {"-d", "-c", conf.fileName()});
    if (!proc_.waitForStarted(5000)) {
        error_ = proc_.errorString();
        return false;
    }
    // Ready once it accepts connections.
    const bool up = QTest::qWaitFor([&] {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, quint16(port_));
        return s.waitForConnected(200);
    }, 5000);
    if (!up)
        error_ = QStringLiteral("tinyproxy did not start");
    return up;
}

void TinyProxy::stop()
{
    if (proc_.state() != QProcess::NotRunning) {
        proc_.terminate();
        if (!proc_.waitForFinished(3000)) {
            proc_.kill();
            proc_.waitForFinished(3000);
        }
    }
}

QString TinyProxy::logText() const
{
    QFile f(filePath(QStringLiteral("tinyproxy.log")));
    f.open(QIODevice::ReadOnly);
    // An unopened file reads as empty, so a missing log gives an empty string.
    return QString::fromUtf8(f.readAll());
}

} // namespace pryx::test
