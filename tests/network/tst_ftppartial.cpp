// An FTP upload that breaks off on the system's vsftpd (one local user with a
// password, uploads slowed down by the server): the serving process dies in
// the middle of the transfer while the server goes on. Nothing may be left
// under the file's own name, the part that arrived is removed, and the next
// upload of the same name works.

#include "network/curlupload.h"
#include "support/systemservers.h"
#include "support/testsupport.h"
#include "support/uploadjobprobe.h"
#include "support/uploadservers.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <csignal>

using pryx::test::LocalAccount;
using pryx::test::SystemServer;
using pryx::test::UploadJobProbe;

namespace {

// The parent of a process, from /proc; -1 when it is gone.
qint64 parentOf(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    // "pid (name) state ppid ...": the name may hold blanks.
    const QList<QByteArray> rest = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return rest.size() > 1 ? rest.at(1).toLongLong() : -1;
}

// Every process below pid.
QList<qint64> descendantsOf(qint64 pid)
{
    QList<qint64> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &e : entries) {
        bool number = false;
        const qint64 p = e.toLongLong(&number);
        if (!number)
            continue;
        for (qint64 up = parentOf(p); up > 1; up = parentOf(up)) {
            if (up == pid) {
                found << p;
                break;
            }
        }
    }
    return found;
}

} // namespace

class TestFtpPartial : public QObject
{
    Q_OBJECT

    LocalAccount account_;
    SystemServer vsftpd_;
    QString dir_;
    QString src_;

private slots:
    void initTestCase()
    {
        dir_ = pryx::test::testRoot() + "/servers";
        src_ = pryx::test::testRoot() + "/src";
        QString err;
        QVERIFY2(pryx::test::prepareAccount(account_, dir_, &err), qPrintable(err));
        QVERIFY2(vsftpd_.startVsftpd(account_, dir_ + "/vsftpd", &err, "local_max_rate=2097152\n"),
                 qPrintable(err));
        QVERIFY(pryx::test::giveToAccount(account_, account_.home + "/shots"));
        pryx::setCurlDebug(false);
    }

    // The session's processes are killed after 2 MB of 32 MB have gone out:
    // the job fails, and the folder holds neither the file nor a part of it.
    // The same name then uploads in full.
    void sessionKilledMidTransfer()
    {
        const QString remote = account_.home + "/shots";
        const QString big = pryx::test::makeDataFile(src_ + "/big200.bin", 32 * 1048576, 3);
        UploadJobProbe job(false);
        job.upload({big}, account_.user, account_.password, "127.0.0.1", "shots", vsftpd_.port(),
                   QString(), false);
        QTRY_VERIFY_WITH_TIMEOUT(job.sent() > 2 * 1048576, 20000);
        // The file is being written on the server.
        QVERIFY2(!QDir(remote).entryList(QDir::Files).isEmpty(), qPrintable(vsftpd_.log()));
        const QList<qint64> sessions = descendantsOf(vsftpd_.pid());
        QVERIFY(!sessions.isEmpty());
        for (qint64 p : sessions)
            ::kill(pid_t(p), SIGKILL);
        QVERIFY(job.waitEnded());
        QCOMPARE(job.completes, 0);
        QCOMPARE(job.errors.size(), 1);
        QVERIFY2(job.errors.first().startsWith("FTP upload failed: "), qPrintable(job.errors.first()));
        QVERIFY(job.sent() < QFileInfo(big).size());
        QCOMPARE(QDir(remote).entryList(QDir::Files), QStringList());

        const QString again = pryx::test::makeDataFile(src_ + "/again/big200.bin", 300000, 4);
        UploadJobProbe next(false);
        next.upload({again}, account_.user, account_.password, "127.0.0.1", "shots",
                    vsftpd_.port(), QString(), false);
        QVERIFY(next.waitEnded());
        QCOMPARE(next.errors, QStringList());
        QCOMPARE(next.completes, 1);
        QCOMPARE(QDir(remote).entryList(QDir::Files), QStringList{"big200.bin"});
        QCOMPARE(pryx::test::sha256Of(remote + "/big200.bin"), pryx::test::sha256Of(again));
    }
};

QTEST_MAIN(TestFtpPartial)
#include "tst_ftppartial.moc"
