/*
 * Sets up the local FTP and SSH servers that tests log into. prepareAccount writes copies of
 * passwd and shadow with one user appended and gives that user a home folder, and makeHostKey
 * produces an ssh host key. SystemServer writes a config with a loopback port and runs the server
 * under unshare, so a shell script can bind-mount the copies over /etc in a private mount
 * namespace. prepareAccount must run before a start call, because launch passes account.etc to
 * that script. launch polls the port until the server accepts, stop ends it, and runClient and
 * sha256Of serve the client side of the same tests.
 */
#include "support/systemservers.h"

#include "support/testsupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace pryx::test {

// Walks from path up to the test root and adds the others' execute (search) bit to each folder on
// the way, keeping the rest of its mode. A path that does not exist has an empty canonical path
// and changes nothing, and so does a path outside the root.
void openPathForOthers(const QString &path)
{
    const QString root = QDir(testRoot()).canonicalPath();
    QString p = QDir(path).canonicalPath();
    while (!p.isEmpty() && p.startsWith(root)) {
        struct stat st;
        if (::stat(QFile::encodeName(p).constData(), &st) == 0)
            ::chmod(QFile::encodeName(p).constData(), (st.st_mode & 07777) | S_IXOTH);
        // Stopping at the root leaves every folder above the test root as it was.
        if (p == root)
            break;
        // QFileInfo::path gives the parent folder, e.g. /t/a/b becomes /t/a.
        p = QFileInfo(p).path();
    }
}

// Sets account.home and account.etc under dir, then builds passwd and shadow copies from the
// machine's own with the account appended. Every failure writes *error and returns false, so error
// must point somewhere.
bool prepareAccount(LocalAccount &account, const QString &dir, QString *error)
{
    account.home = dir + "/home/" + account.user;
    account.etc = dir + "/etc";
    // giveToAccount makes the home, opens its parent chain for search and hands the home to the
    // account's uid; the etc folder stays with the process's own user.
    if (!QDir().mkpath(account.etc) || !giveToAccount(account, account.home)) {
        *error = QStringLiteral("cannot make %1").arg(account.home);
        return false;
    }
    QString hash;
    QProcess openssl;
    // openssl passwd -6 -stdin reads the password from standard input and prints a SHA-512 crypt
    // hash; the newline written below ends the line it reads.
    openssl.start(QStringLiteral("openssl"), {"passwd", "-6", "-stdin"});
    openssl.write(account.password.toUtf8() + "\n");
    openssl.closeWriteChannel();
    // A run longer than 20 s or a non-zero exit code counts as failure.
    if (!openssl.waitForFinished(20000) || openssl.exitCode() != 0) {
        *error = QStringLiteral("openssl passwd failed");
        return false;
    }
    hash = QString::fromLatin1(openssl.readAllStandardOutput()).trimmed();
    // readFile gives an empty array when a file cannot be opened, so a process that may not read
    // the real shadow stops here.
    QByteArray passwd = readFile(QStringLiteral("/etc/passwd"));
    QByteArray shadow = readFile(QStringLiteral("/etc/shadow"));
    if (passwd.isEmpty() || shadow.isEmpty()) {
        *error = QStringLiteral("cannot read /etc/passwd or /etc/shadow");
        return false;
    }
    // Without a final newline, the appended entry would run on from the last existing line.
    if (!passwd.endsWith('\n'))
        passwd += '\n';
    if (!shadow.endsWith('\n'))
        shadow += '\n';
    // Uses the account's uid, group 65534, the home as login folder and /bin/sh as shell; with the
    // defaults the line starts pryxtester:x:4242:65534.
    passwd += QStringLiteral("%1:x:%2:65534:Pryx test:%3:/bin/sh\n")
                  .arg(account.user).arg(account.uid).arg(account.home).toUtf8();
    shadow += QStringLiteral("%1:%2:19000:0:99999:7:::\n").arg(account.user, hash).toUtf8();
    if (!writeFile(account.etc + "/passwd", passwd) || !writeFile(account.etc + "/shadow", shadow)) {
        *error = QStringLiteral("cannot write the account files");
        return false;
    }
    // Limits the shadow copy to reading and writing by its owner.
    QFile::setPermissions(account.etc + "/shadow", QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

// The group is fixed at 65534 whatever the account. chown needs rights over the folder, so without
// them this returns false after the folder has already been made.
bool giveToAccount(const LocalAccount &account, const QString &folder)
{
    if (!QDir().mkpath(folder))
        return false;
    // Only the parents are opened for search; the folder itself keeps its mode and changes owner.
    openPathForOthers(QFileInfo(folder).path());
    return ::chown(QFile::encodeName(folder).constData(), uid_t(account.uid), gid_t(65534)) == 0;
}

bool makeHostKey(const QString &path, QString *error)
{
    QDir().mkpath(QFileInfo(path).path());
    // Removing the old key and its .pub first lets ssh-keygen write new files without meeting
    // existing ones.
    QFile::remove(path);
    QFile::remove(path + ".pub");
    QString out;
    if (!runClient(QStringLiteral("ssh-keygen"), {"-q", "-t", "ed25519", "-N", "", "-f", path}, &out)) {
        *error = QStringLiteral("ssh-keygen: ") + out;
        return false;
    }
    return true;
}

// Destroying the object ends a server that is still running.
SystemServer::~SystemServer() { stop(); }

bool SystemServer::launch(const LocalAccount &account, const QString &command, QString *error)
{
    // The account files replace the real ones for this server alone; sshd
    // also gets a /run of its own for its privilege-separation folder.
    const QString script = QStringLiteral(
        "etc=$1; shift; mount --bind \"$etc/passwd\" /etc/passwd && "
        "mount --bind \"$etc/shadow\" /etc/shadow && "
        "mount -t tmpfs tmpfs /run && mkdir -m 755 /run/sshd && exec \"$@\"");
    // unshare -m gives the shell its own mount namespace, and private propagation keeps its bind
    // mounts from reaching other namespaces. sh -c takes the next word as $0 and account.etc as
    // $1, which the script shifts off before exec runs the rest.
    QStringList args{"-m", "--propagation", "private", "sh", "-c", script, "sh", account.etc};
    // The command holds one argument per line, e.g. /usr/sbin/vsftpd and then the config path.
    args += command.split(QLatin1Char('\n'));
    // Standard output and error go to files beside the log; log() and the failure text below read
    // the .err file back.
    process_.setStandardOutputFile(logFile_ + ".out");
    process_.setStandardErrorFile(logFile_ + ".err");
    process_.start(QStringLiteral("unshare"), args);
    if (!process_.waitForStarted(10000)) {
        *error = process_.errorString();
        return false;
    }
    // Each poll tries a connection for up to 200 ms, within 15 s in total. The check returns true
    // early when the process has exited, so a server that died is not waited on for the full time.
    const bool up = QTest::qWaitFor([&] {
        if (process_.state() == QProcess::NotRunning)
            return true;
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, quint16(port_));
        return s.waitForConnected(200);
    }, 15000);
    // A timeout and an exit both count as failure; the message names the program (the command's
    // first line) and adds what it wrote to stderr.
    if (!up || process_.state() == QProcess::NotRunning) {
        *error = QStringLiteral("%1 did not start: %2")
                     .arg(command.section(QLatin1Char('\n'), 0, 0),
                          QString::fromUtf8(readFile(logFile_ + ".err")));
        // Ends a server that is still running but never accepted a connection.
        stop();
        return false;
    }
    return true;
}

// Writes the config to dir with a free port and background=NO, so vsftpd stays in the foreground
// as the process QProcess started. extraConfig is appended last.
bool SystemServer::startVsftpd(const LocalAccount &account, const QString &dir, QString *error,
                               const QByteArray &extraConfig)
{
    // The empty folder is the secure_chroot_dir named in the config.
    QDir().mkpath(dir + "/empty");
    port_ = freePort();
    logFile_ = dir + "/vsftpd.log";
    const QString conf = dir + "/vsftpd.conf";
    const QByteArray text = "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\n"
                            "listen_port=" + QByteArray::number(port_) + "\n"
                            "background=NO\nanonymous_enable=NO\nlocal_enable=YES\n"
                            "write_enable=YES\nlocal_umask=022\nchroot_local_user=NO\n"
                            "secure_chroot_dir=" + QFile::encodeName(dir + "/empty") + "\n"
                            "pam_service_name=vsftpd\nseccomp_sandbox=NO\nisolate_network=NO\n"
                            "xferlog_enable=YES\nlog_ftp_protocol=YES\n"
                            "vsftpd_log_file=" + QFile::encodeName(logFile_) + "\n"
                            + extraConfig;
    if (!writeFile(conf, text)) {
        *error = QStringLiteral("cannot write ") + conf;
        return false;
    }
    return launch(account, QStringLiteral("/usr/sbin/vsftpd\n") + conf, error);
}

bool SystemServer::startSshd(const LocalAccount &account, const QString &dir,
                             const QString &hostKey, QString *error, int port)
{
    QDir().mkpath(dir);
    // A positive port is used as given; 0 or less picks a free one.
    port_ = port > 0 ? port : freePort();
    logFile_ = dir + "/sshd.log";
    const QString conf = dir + "/sshd_config";
    // Allows password login only, with no keys, no keyboard-interactive login and no PAM, so sshd
    // checks the password against the bind-mounted shadow copy.
    const QByteArray text = "Port " + QByteArray::number(port_) + "\nListenAddress 127.0.0.1\n"
                            "HostKey " + QFile::encodeName(hostKey) + "\n"
                            "PasswordAuthentication yes\nKbdInteractiveAuthentication no\n"
                            "PubkeyAuthentication no\nUsePAM no\nPermitRootLogin no\n"
                            "StrictModes no\nPidFile none\nAuthorizedKeysFile none\n"
                            "Subsystem sftp internal-sftp\nLogLevel VERBOSE\nMaxStartups 50\n";
    if (!writeFile(conf, text)) {
        *error = QStringLiteral("cannot write ") + conf;
        return false;
    }
    // -D keeps sshd in the foreground, and -e sends its messages to stderr, which is the .err
    // file.
    return launch(account, QStringLiteral("/usr/sbin/sshd\n-D\n-e\n-f\n") + conf, error);
}

void SystemServer::stop()
{
    endProcess(process_);
}

QString SystemServer::log() const
{
    // The log file followed by the server's stderr; a file that is missing adds nothing.
    return QString::fromUtf8(readFile(logFile_) + readFile(logFile_ + ".err"));
}

// Merges stdout and stderr into *out. Each extraEnv entry NAME=value is split at its first '=', so
// the value may itself contain '=', and it overrides the inherited variable.
bool runClient(const QString &program, const QStringList &args, QString *out,
               const QStringList &extraEnv, const QByteArray &input)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!extraEnv.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &kv : extraEnv)
            env.insert(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
        p.setProcessEnvironment(env);
    }
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
        *out = p.errorString();
        return false;
    }
    if (!input.isEmpty())
        p.write(input);
    // Closing stdin, whether or not input was given, lets a client that reads it see the end.
    p.closeWriteChannel();
    // Waits up to 60 s and reads the output even after a timeout; success needs a normal exit with
    // code 0.
    const bool done = p.waitForFinished(60000);
    *out = QString::fromUtf8(p.readAll());
    return done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QByteArray sha256Of(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash h(QCryptographicHash::Sha256);
    // Streams the file into the hash rather than loading it whole; the result is hex text.
    h.addData(&f);
    return h.result().toHex();
}

} // namespace pryx::test
