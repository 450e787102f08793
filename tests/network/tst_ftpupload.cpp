// Uploads through the FTP and SFTP threads to real servers on 127.0.0.1
// (pyftpdlib and a paramiko SFTP server), read back from the servers' folders.

#include "core/base/paths.h"
#include "network/curlupload.h"
#include "platform/privatedir.h"
#include "support/logcollector.h"
#include "support/testsupport.h"
#include "support/uploadjobprobe.h"
#include "support/uploadservers.h"
#include "support/urlrecorder.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

using pryx::test::readFile;
using pryx::test::UploadJobProbe;

namespace {

// Entry name -> bytes of a zip archive (folders with empty contents).
QMap<QString, QByteArray> readZip(const QString &path)
{
    QMap<QString, QByteArray> out;
    QuaZip zip(path);
    // An archive that cannot be opened gives an empty map, which then differs from any expected
    // entry set.
    if (!zip.open(QuaZip::mdUnzip))
        return out;
    // Walks the entries in archive order; map keys are the stored names, so folders appear with a
    // trailing "/" and empty bytes, for example "f folder/Папка 2/".
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFile f(&zip);
        f.open(QIODevice::ReadOnly);
        out.insert(zip.getCurrentFileName(), f.readAll());
        f.close();
    }
    return out;
}

} // namespace

// Starts one FTP and one SFTP script server in initTestCase for the whole run, both taking a user
// and a password that contain ":" (and a blank in the password); rows that need a throttled,
// crashing or unnamed-user server start their own under separate roots and share only the SFTP
// host key.
class TestFtpUpload : public QObject
{
    Q_OBJECT

    pryx::test::ScriptServer ftp_;
    // Serves sftpRoot_, with the login folder at /home/tester below it.
    pryx::test::ScriptServer sftp_;
    // The FTP server's root, which is also its login folder.
    QString ftpRoot_;
    QString sftpRoot_;
    // Local source files made by the rows, in subfolders named per test.
    QString src_;
    const QString user_ = QStringLiteral("up:loader");   // a ":" in the name must work
    // The part after the colon, "ss w0rd", is also checked in debugTrace, so a password split at
    // ":" still must not reach the log.
    const QString password_ = QStringLiteral("pa:ss w0rd");

    // Port of the shared server for the row's protocol.
    int portOf(bool sftp) const { return sftp ? sftp_.port() : ftp_.port(); }
    // Where a relative remote folder starts: the login folder (the FTP
    // server's is its root).
    QString rootOf(bool sftp) const { return sftp ? sftpRoot_ + "/home/tester" : ftpRoot_; }

    // Needs a bool column "sftp" already added; "one file" gives the rows "ftp/one file" (false)
    // and "sftp/one file" (true).
    void addProtocolRows(const char *name)
    {
        QTest::newRow(qPrintable(QString("ftp/") + name)) << false;
        QTest::newRow(qPrintable(QString("sftp/") + name)) << true;
    }

    // A fresh remote folder for one test row.
    QString remoteFolder(bool sftp, const QString &name)
    {
        // mkpath also succeeds on an existing folder, so rows that reuse a name get the same
        // folder with whatever earlier rows left in it; the returned name is relative, as the
        // upload takes it.
        QDir(rootOf(sftp)).mkpath(name);
        return name;
    }

private slots:
    void initTestCase()
    {
        const QString root = pryx::test::testRoot();
        ftpRoot_ = root + "/ftproot";
        sftpRoot_ = root + "/sftproot";
        src_ = root + "/src";
        QString err;
        pryx::test::FtpServerOptions fo;
        fo.root = ftpRoot_;
        fo.user = user_;
        fo.password = password_;
        // Any failure to start a server ends the whole test case, with the server's error text.
        QVERIFY2(pryx::test::startFtpServer(ftp_, fo, &err), qPrintable(err));
        pryx::test::SftpServerOptions so;
        so.root = sftpRoot_;
        so.hostKey = root + "/sftp_host_key";
        so.home = "/home/tester";   // "~" is not the root
        so.user = user_;
        so.password = password_;
        QVERIFY2(pryx::test::startSftpServer(sftp_, so, &err), qPrintable(err));
        // The libcurl trace starts off; debugTrace is the only test that switches it on, and it
        // switches it back.
        pryx::setCurlDebug(false);
    }

    void oneFile_data()
    {
        QTest::addColumn<bool>("sftp");
        addProtocolRows("one file");
    }
    // One file, archive flag off: sent under its own name, no archive, link
    // from the base URL, progress up to the file's size.
    void oneFile()
    {
        QFETCH(bool, sftp);
        // A Cyrillic name with blanks tests that the link percent-encodes it as UTF-8.
        const QString name = QStringLiteral("снимок экрана 1.png");
        // 3 * 1048576 + 17 = 3145745 bytes, a size that is not a whole number of blocks.
        const QString file = pryx::test::makeDataFile(src_ + "/one/" + name, 3 * 1048576 + 17);
        const QString folder = remoteFolder(sftp, "one file");
        UploadJobProbe job(sftp);
        job.upload({file}, user_, password_, "127.0.0.1", folder, portOf(sftp),
                   "https://files.example.org/shots/", false);
        QVERIFY(job.waitEnded());
        QCOMPARE(job.errors, QStringList());
        QCOMPARE(job.completes, 1);
        QVERIFY(!job.offGuiThread);
        // The link is the base URL followed by the file name, percent-encoded as UTF-8, with each
        // blank written as %20.
        QCOMPARE(job.links, QStringList{"https://files.example.org/shots/"
                                        "%D1%81%D0%BD%D0%B8%D0%BC%D0%BE%D0%BA%20"
                                        "%D1%8D%D0%BA%D1%80%D0%B0%D0%BD%D0%B0%201.png"});
        QCOMPARE(job.events.first(), QString("link"));
        QVERIFY(!job.events.contains("archive on"));
        QCOMPARE(job.events.last(), QString("complete"));
        QVERIFY(!job.progress.isEmpty());
        // The last progress pair has sent equal to total, here (3145745, 3145745).
        QCOMPARE(job.progress.last(), qMakePair(QFileInfo(file).size(), QFileInfo(file).size()));
        QCOMPARE(readFile(rootOf(sftp) + "/" + folder + "/" + name, "<missing>"), readFile(file, "<missing>"));
        // Only the finished file is left on the server.
        QCOMPARE(QDir(rootOf(sftp) + "/" + folder).entryList(QDir::Files), QStringList{name});
    }

    void homeRelativePath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("below");   // below the login folder
        QTest::newRow("home") << "~" << "";
        QTest::newRow("below home") << "~/shots/2024" << "/shots/2024";
    }
    // A path from "~" puts the file in the login folder, where the rename
    // after the transfer also looks; a second upload replaces the first.
    void homeRelativePath()
    {
        // SFTP only: "~" must resolve to the login folder /home/tester and not be taken as a
        // literal folder name.
        QFETCH(QString, path);
        QFETCH(QString, below);
        const QString home = sftpRoot_ + "/home/tester";
        // For the "home" row below is empty and mkpath(".") does nothing; for the other row it
        // creates shots/2024 under the home folder.
        QDir(home).mkpath("." + below);
        // Two seeds give two different contents under one name, so the second pass checks that the
        // rename after the transfer replaces the first file.
        for (quint32 seed : {21u, 22u}) {
            const QString file = pryx::test::makeDataFile(src_ + "/home/h s.bin", 70000, seed);
            UploadJobProbe job(true);
            job.upload({file}, user_, password_, "127.0.0.1", path, sftp_.port(), QString(), false);
            QVERIFY(job.waitEnded());
            QCOMPARE(job.errors, QStringList());
            QCOMPARE(job.completes, 1);
            QCOMPARE(readFile(home + below + "/h s.bin", "<missing>"), readFile(file, "<missing>"));
            // One file in the folder means no temporary name was left behind after either pass.
            QCOMPARE(QDir(home + below).entryList(QDir::Files), QStringList{"h s.bin"});
        }
        QVERIFY(!QFileInfo::exists(sftpRoot_ + "/~"));
    }

    void archives_data()
    {
        QTest::addColumn<bool>("sftp");
        QTest::addColumn<QString>("kind");
        // Three kinds times two protocols gives six rows.
        for (const char *kind : {"several files", "folder", "zip of one file"}) {
            QTest::newRow(qPrintable(QString("ftp/") + kind)) << false << QString(kind);
            QTest::newRow(qPrintable(QString("sftp/") + kind)) << true << QString(kind);
        }
    }
    // Several files, a folder and an asked-for archive all go in one zip,
    // whose entries equal the sources.
    void archives()
    {
        QFETCH(bool, sftp);
        QFETCH(QString, kind);
        // The base differs per protocol and kind, for example "src/s folder", so rows never share
        // source files.
        const QString base = src_ + "/" + (sftp ? "s " : "f ") + kind;
        const QString a = pryx::test::makeDataFile(base + "/Отчёт за май.txt", 2 * 1048576 + 5, 2);
        const QString b = pryx::test::makeDataFile(base + "/b c.bin", 1000, 3);
        const QString deep = pryx::test::makeDataFile(base + "/Папка 2/deep file.dat", 4096, 4);
        QStringList files;
        bool archive = false;
        QMap<QString, QByteArray> expected;
        // Several files are zipped without the archive flag; a folder or a single file needs
        // archive set to true.
        if (kind == "several files") {
            files = QStringList{a, b};
            expected = {{"Отчёт за май.txt", readFile(a, "<missing>")}, {"b c.bin", readFile(b, "<missing>")}};
        } else if (kind == "folder") {
            files = QStringList{base};
            archive = true;
            const QString top = QFileInfo(base).fileName();
            // A zipped folder keeps its own name as the top entry and lists each folder, including
            // itself, as a "/"-ended entry with no bytes.
            expected = {{top + "/", QByteArray()},
                        {top + "/Отчёт за май.txt", readFile(a, "<missing>")},
                        {top + "/b c.bin", readFile(b, "<missing>")},
                        {top + "/Папка 2/", QByteArray()},
                        {top + "/Папка 2/deep file.dat", readFile(deep, "<missing>")}};
        } else {
            files = QStringList{a};
            archive = true;
            expected = {{"Отчёт за май.txt", readFile(a, "<missing>")}};
        }
        const QString folder = remoteFolder(sftp, "arch " + kind);
        UploadJobProbe job(sftp);
        job.upload(files, user_, password_, "127.0.0.1", folder, portOf(sftp), QString(), archive);
        QVERIFY(job.waitEnded());
        QCOMPARE(job.errors, QStringList());
        QCOMPARE(job.completes, 1);
        QVERIFY(!job.offGuiThread);
        // archive on, link (before any byte is zipped), archive off, progress, complete
        QCOMPARE(job.events.mid(0, 3), (QStringList{"archive on", "link", "archive off"}));
        QCOMPARE(job.events.last(), QString("complete"));
        // Archive progress starts at 0 and ends at 100.
        QCOMPARE(job.archivePercents.first(), 0);
        QCOMPARE(job.archivePercents.last(), 100);
        const QStringList sent = QDir(rootOf(sftp) + "/" + folder).entryList(QDir::Files);
        // Exactly one file, the zip, reaches the server; the sources are not also sent.
        QCOMPARE(sent.size(), 1);
        QVERIFY2(sent.first().endsWith(".zip"), qPrintable(sent.first()));
        // No base URL: the link is the transfer URL, with no credentials in it.
        const QString scheme = sftp ? "sftp" : "ftp";
        QCOMPARE(job.links.first(), pryx::transferUrl(sftp ? pryx::CurlProtocol::Sftp
                                                           : pryx::CurlProtocol::Ftp,
                                                      "127.0.0.1", portOf(sftp), folder, sent.first()));
        // An SFTP relative folder sits below "~" (the login folder), while FTP starts at the root;
        // the blank in "arch folder" becomes %20.
        QVERIFY2(job.links.first().startsWith(scheme + "://127.0.0.1:" + QString::number(portOf(sftp))
                                              + (sftp ? "/~/arch%20" : "/arch%20")),
                 qPrintable(job.links.first()));
        // The user name "up:loader" must not appear in the link.
        QVERIFY(!job.links.first().contains("loader"));
        QCOMPARE(readZip(rootOf(sftp) + "/" + folder + "/" + sent.first()), expected);
    }

    void failures_data()
    {
        QTest::addColumn<bool>("sftp");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("port");   // -1: the server's
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("expected");
        // Three failure rows per protocol; port 1 is used as a port nothing accepts on, and only
        // the missing-folder row's expected text differs between FTP and SFTP.
        for (bool s : {false, true}) {
            const QString p = s ? "sftp/" : "ftp/";
            QTest::newRow(qPrintable(p + "wrong password")) << s << "wrong" << -1 << "fail"
                                                            << "Login denied";
            QTest::newRow(qPrintable(p + "refused port")) << s << password_ << 1 << "fail"
                                                          << "Couldn't connect to server";
            QTest::newRow(qPrintable(p + "missing remote folder"))
                << s << password_ << -1 << "no such folder/below"
                << (s ? "Remote file not found (Upload failed: No such file or directory"
                      : "Access denied to remote resource (Server denied you to change to the given directory)");
        }
    }
    // Each failure ends in error with a clear text; nothing is reported as
    // complete, and the server holds no file.
    void failures()
    {
        QFETCH(bool, sftp);
        QFETCH(QString, password);
        QFETCH(int, port);
        QFETCH(QString, folder);
        QFETCH(QString, expected);
        const QString file = pryx::test::makeDataFile(src_ + "/fail/x.bin", 10000);
        // Only rows aimed at "fail" get that folder, so the missing-folder row checks that the
        // upload does not create "no such folder".
        if (folder == "fail")
            remoteFolder(sftp, folder);
        UploadJobProbe job(sftp);
        // A port of -1 in the data means the shared server's port.
        job.upload({file}, user_, password, "127.0.0.1", folder, port < 0 ? portOf(sftp) : port,
                   QString(), false);
        QVERIFY(job.waitEnded());
        QCOMPARE(job.completes, 0);
        QCOMPARE(job.errors.size(), 1);
        QVERIFY(!job.offGuiThread);
        QVERIFY2(job.errors.first().startsWith(sftp ? "SFTP upload failed: " : "FTP upload failed: "),
                 qPrintable(job.errors.first()));
        QVERIFY2(job.errors.first().contains(expected), qPrintable(job.errors.first()));
        // The error text must not carry the real password, including in the wrong-password rows
        // where the password sent differs from it.
        QVERIFY(!job.errors.first().contains(password_));
        // Neither failure leaves a file, and the missing folder is not created on the way.
        QVERIFY(!QFile::exists(rootOf(sftp) + "/fail/x.bin"));
        QVERIFY(!QFileInfo::exists(rootOf(sftp) + "/no such folder"));
    }

    void serverGone_data()
    {
        QTest::addColumn<bool>("sftp");
        addProtocolRows("server gone mid-transfer");
    }
    // A server that crashes in the middle of a transfer: the job fails, no
    // part of the file is left under its own name, and once the server is
    // back the same name uploads in full.
    void serverGone()
    {
        QFETCH(bool, sftp);
        const QString root = pryx::test::testRoot() + (sftp ? "/gone-s" : "/gone-f");
        // Both servers in this test use the same root, so the server that comes back sees whatever
        // the crashed one left; the throttle is 2 * 1048576 for the slow server and 0 for the one
        // that comes back.
        auto start = [&](pryx::test::ScriptServer &server, int throttle) {
            QString err;
            bool ok;
            if (sftp) {
                pryx::test::SftpServerOptions o;
                o.root = root;
                o.hostKey = pryx::test::testRoot() + "/sftp_host_key";   // one host, one key
                o.throttle = throttle;
                ok = pryx::test::startSftpServer(server, o, &err);
            } else {
                pryx::test::FtpServerOptions o;
                o.root = root;
                o.throttle = throttle;
                ok = pryx::test::startFtpServer(server, o, &err);
            }
            // The warning carries the server's error text, which the QVERIFY around the call would
            // not show.
            if (!ok)
                qWarning("%s", qPrintable(err));
            return ok;
        };
        pryx::test::ScriptServer slow;
        QVERIFY(start(slow, 2 * 1048576));
        const QString file = pryx::test::makeDataFile(src_ + "/gone/big.bin", 32 * 1048576);
        UploadJobProbe job(sftp);
        job.upload({file}, "tester", "secret", "127.0.0.1", "", slow.port(), QString(), false);
        // The server is killed only after more than 2 MiB has gone out and a file exists on its
        // side, so the transfer is truly underway.
        QTRY_VERIFY_WITH_TIMEOUT(job.sent() > 2 * 1048576, 20000);
        QVERIFY(!QDir(root).entryList(QDir::Files).isEmpty());   // being written
        slow.kill();
        QVERIFY(job.waitEnded());
        QCOMPARE(job.completes, 0);
        QCOMPARE(job.errors.size(), 1);
        QVERIFY2(job.errors.first().contains("upload failed"), qPrintable(job.errors.first()));
        // The part that arrived must not stand under the final name.
        QVERIFY(!QFileInfo::exists(root + "/big.bin"));
        // The SFTP text names what happened, not only libssh2's layer.
        if (sftp)
            QVERIFY2(job.errors.first().contains("the connection to 127.0.0.1:" + QString::number(slow.port())
                                                 + " was lost"),
                     qPrintable(job.errors.first()));

        pryx::test::ScriptServer back;
        QVERIFY(start(back, 0));
        const QString again = pryx::test::makeDataFile(src_ + "/gone again/big.bin", 200000, 5);
        UploadJobProbe next(sftp);
        next.upload({again}, "tester", "secret", "127.0.0.1", "", back.port(), QString(), false);
        QVERIFY(next.waitEnded());
        QCOMPARE(next.errors, QStringList());
        QCOMPARE(next.completes, 1);
        // Only big.bin remains, holding the new content, so no leftover of the broken transfer is
        // in the folder.
        QCOMPARE(QDir(root).entryList(QDir::Files), QStringList{"big.bin"});
        QCOMPARE(readFile(root + "/big.bin", "<missing>"), readFile(again, "<missing>"));
    }

    void cancel_data()
    {
        QTest::addColumn<bool>("sftp");
        QTest::addColumn<bool>("deleteWhileRunning");
        QTest::newRow("ftp/cancel") << false << false;
        QTest::newRow("sftp/cancel") << true << false;
        QTest::newRow("ftp/delete running job") << false << true;
        QTest::newRow("sftp/delete running job") << true << true;
    }
    // Cancel stops the transfer: the thread ends soon, with neither complete
    // nor error; deleting a running job waits for its thread.
    void cancel()
    {
        QFETCH(bool, sftp);
        QFETCH(bool, deleteWhileRunning);
        pryx::test::ScriptServer slow;
        const QString root = pryx::test::testRoot() + (sftp ? "/slow-s" : "/slow-f");
        QString err;
        bool ok;
        if (sftp) {
            pryx::test::SftpServerOptions o;
            o.root = root;
            o.hostKey = pryx::test::testRoot() + "/sftp_host_key";   // one host, one key
            o.throttle = 1048576;
            ok = pryx::test::startSftpServer(slow, o, &err);
        } else {
            pryx::test::FtpServerOptions o;
            o.root = root;
            o.throttle = 1048576;
            ok = pryx::test::startFtpServer(slow, o, &err);
        }
        QVERIFY2(ok, qPrintable(err));
        const QString file = pryx::test::makeDataFile(src_ + "/cancel/big.bin", 32 * 1048576);
        // Created on the heap so the "delete running job" rows can destroy it while its thread is
        // still sending.
        auto *job = new UploadJobProbe(sftp);
        job->upload({file}, "tester", "secret", "127.0.0.1", "", slow.port(), QString(), false);
        // Waits until more than 1 MiB is sent, so cancel or delete happens mid-transfer.
        QTRY_VERIFY_WITH_TIMEOUT(job->sent() > 1048576, 20000);
        QElapsedTimer t;
        t.start();
        if (deleteWhileRunning) {
            delete job;   // the thread must be ended first, not destroyed while running
            QVERIFY2(t.elapsed() < 5000, qPrintable(QString::number(t.elapsed())));
            return;
        }
        job->cancel();
        // Cancel must end the thread within 5 s.
        QTRY_VERIFY_WITH_TIMEOUT(!job->thread()->isRunning(), 5000);
        // The short wait gives any late complete or error signal a chance to arrive before the
        // counts are checked.
        QTest::qWait(300);
        QCOMPARE(job->completes, 0);
        QCOMPARE(job->errors, QStringList());
        // Less than the whole file was sent, so the transfer was really cut short.
        QVERIFY(job->sent() < QFileInfo(file).size());
        delete job;
        // The FTP server, still there, lets the part that arrived be removed.
        if (!sftp)
            QCOMPARE(QDir(root).entryList(QDir::Files), QStringList());
        else
            QVERIFY(!QFileInfo::exists(root + "/big.bin"));
    }

    void twoJobsSideBySide_data()
    {
        QTest::addColumn<bool>("sftp");
        addProtocolRows("two jobs");
    }
    void twoJobsSideBySide()
    {
        QFETCH(bool, sftp);
        // Different sizes (6 MiB and 1 MiB + 3) let each job's progress totals show that its
        // signals are not mixed with the other job's.
        const QString a = pryx::test::makeDataFile(src_ + "/two/a.bin", 6 * 1048576, 7);
        const QString b = pryx::test::makeDataFile(src_ + "/two/b.bin", 1048576 + 3, 8);
        const QString folder = remoteFolder(sftp, "two");
        UploadJobProbe first(sftp);
        UploadJobProbe second(sftp);
        first.upload({a}, user_, password_, "127.0.0.1", folder, portOf(sftp), QString(), false);
        second.upload({b}, user_, password_, "127.0.0.1", folder, portOf(sftp), QString(), false);
        QVERIFY(first.waitEnded());
        QVERIFY(second.waitEnded());
        // Both jobs share one server and folder at the same time and both must complete.
        QCOMPARE(first.completes + second.completes, 2);
        for (const auto &p : first.progress)
            QCOMPARE(p.second, QFileInfo(a).size());
        for (const auto &p : second.progress)
            QCOMPARE(p.second, QFileInfo(b).size());
        QCOMPARE(first.progress.last().first, QFileInfo(a).size());
        QCOMPARE(second.progress.last().first, QFileInfo(b).size());
        QCOMPARE(readFile(rootOf(sftp) + "/two/a.bin", "<missing>"), readFile(a, "<missing>"));
        QCOMPARE(readFile(rootOf(sftp) + "/two/b.bin", "<missing>"), readFile(b, "<missing>"));
    }

    void sameNameTwice_data()
    {
        QTest::addColumn<bool>("sftp");
        addProtocolRows("same name twice");
    }
    // A second upload of the same name replaces the first.
    void sameNameTwice()
    {
        QFETCH(bool, sftp);
        const QString folder = remoteFolder(sftp, "again");
        // Seeds 11 and 12 give different content under one name, and each pass must read back its
        // own.
        for (quint32 seed : {11u, 12u}) {
            const QString f = pryx::test::makeDataFile(src_ + "/again/same.bin", 5000, seed);
            UploadJobProbe job(sftp);
            job.upload({f}, user_, password_, "127.0.0.1", folder, portOf(sftp), QString(), false);
            QVERIFY(job.waitEnded());
            QCOMPARE(job.errors, QStringList());
            QCOMPARE(readFile(rootOf(sftp) + "/again/same.bin", "<missing>"), readFile(f, "<missing>"));
        }
    }

    void emptyHost()
    {
        const QString file = pryx::test::makeDataFile(src_ + "/h/x.bin", 10);
        UploadJobProbe f(false);
        // FTP reports the empty host from its job, with "error" as the only event.
        f.upload({file}, user_, password_, "", "", 21, QString(), false);
        QVERIFY(f.waitEnded());
        QCOMPARE(f.errors, QStringList{"FTP host is null"});
        QCOMPARE(f.events, QStringList{"error"});
        // SFTP checks the host before any thread runs.
        UploadJobProbe s(true);
        s.upload({file}, user_, password_, "", "", 22, QString(), false);
        // SFTP has already failed when upload returns, so this is checked without waiting and its
        // thread never starts.
        QCOMPARE(s.errors, QStringList{"SFTP host is null"});
        QVERIFY(!s.thread()->isRunning());
        // The short wait lets any late event arrive, so the single "error" event is the whole
        // history.
        QTest::qWait(100);
        QCOMPARE(s.events, QStringList{"error"});
    }

    void missingLocalFile_data()
    {
        QTest::addColumn<bool>("sftp");
        addProtocolRows("missing local file");
    }
    void missingLocalFile()
    {
        QFETCH(bool, sftp);
        // This path is never created.
        const QString path = src_ + "/nowhere/gone.bin";
        UploadJobProbe job(sftp);
        job.upload({path}, user_, password_, "127.0.0.1", "", portOf(sftp), QString(), false);
        QVERIFY(job.waitEnded());
        QCOMPARE(job.errors, QStringList{"Couldnt open file " + path});
        QCOMPARE(job.completes, 0);
    }

    void zipFailure_data()
    {
        QTest::addColumn<bool>("sftp");
        addProtocolRows("zip failure");
    }
    // An archive that cannot be written is an error, not a silent end.
    void zipFailure()
    {
        QFETCH(bool, sftp);
        const QString a = pryx::test::makeDataFile(src_ + "/zf/a.bin", 100);
        const QString b = pryx::test::makeDataFile(src_ + "/zf/b.bin", 100);
        // Clears the temporary folder and puts a plain file at dataPath() + "tmp", so that name
        // cannot be used as a folder.
        QDir(pryx::tmpPath()).removeRecursively();
        QVERIFY(pryx::platform::ensurePrivateDir(pryx::dataPath()));
        {
            QFile blocker(pryx::dataPath() + "tmp");   // a file where the folder should be
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        UploadJobProbe job(sftp);
        job.upload({a, b}, user_, password_, "127.0.0.1", "", portOf(sftp), QString(), false);
        const bool ended = job.waitEnded();
        // The blocker is removed before the QVERIFY, so a failed check does not leave it in place
        // for later tests.
        QFile::remove(pryx::dataPath() + "tmp");
        QVERIFY(ended);
        QCOMPARE(job.completes, 0);
        QCOMPARE(job.errors.size(), 1);
        QVERIFY2(job.errors.first().startsWith("Could not build the archive"),
                 qPrintable(job.errors.first()));
        // The failure comes after archiving has started and ended, and no complete follows.
        QCOMPARE(job.events, (QStringList{"archive on", "link", "archive off", "error"}));
    }

    void shareStep_data()
    {
        QTest::addColumn<bool>("sftp");
        addProtocolRows("mail");
    }
    // The share step runs on the GUI thread with the job's link, before
    // complete is seen.
    void shareStep()
    {
        QFETCH(bool, sftp);
        pryx::test::UrlRecorder catcher;
        // mailto links opened through QDesktopServices go to the recorder's "open" slot instead of
        // a real mail program.
        QDesktopServices::setUrlHandler("mailto", &catcher, "open");
        const QString file = pryx::test::makeDataFile(src_ + "/share/s.png", 100);
        const QString folder = remoteFolder(sftp, "share");
        UploadJobProbe job(sftp);
        int urlsAtComplete = -1;
        // Counts the URLs already opened at the moment complete fires; 1 means the mail was opened
        // first.
        auto seen = [&] { urlsAtComplete = catcher.urls.size(); };
        if (sftp)
            connect(job.sftpJob, &HandleSFTPUpload::complete, &catcher, seen);
        else
            connect(job.ftp, &HandleFTPUpload::complete, &catcher, seen);
        job.upload({file}, user_, password_, "127.0.0.1", folder, portOf(sftp),
                   "http://example.org", false, 5);
        QVERIFY(job.waitEnded());
        // The handler is removed before the checks, so a failed check does not leave it
        // registered.
        QDesktopServices::unsetUrlHandler("mailto");
        QCOMPARE(job.completes, 1);
        // The link goes percent-encoded into the mail body.
        QCOMPARE(catcher.encoded(), QStringList{"mailto:?body=http%3A%2F%2Fexample.org%2Fs.png"});
        QCOMPARE(urlsAtComplete, 1);
        QVERIFY(!catcher.offGui);
    }

    void debugTrace_data()
    {
        QTest::addColumn<bool>("sftp");
        QTest::addColumn<bool>("debug");
        QTest::newRow("ftp/debug") << false << true;
        QTest::newRow("sftp/debug") << true << true;
        QTest::newRow("ftp/quiet") << false << false;
        QTest::newRow("sftp/quiet") << true << false;
    }
    // libcurl's trace appears only in debug mode and never shows the password.
    void debugTrace()
    {
        QFETCH(bool, sftp);
        QFETCH(bool, debug);
        pryx::setCurlDebug(debug);
        pryx::test::LogCollector log(pryx::test::LogCollector::PassOn::Nothing);
        const QString file = pryx::test::makeDataFile(src_ + "/dbg/d.bin", 70000);
        const QString folder = remoteFolder(sftp, "dbg");
        UploadJobProbe job(sftp);
        job.upload({file}, user_, password_, "127.0.0.1", folder, portOf(sftp), QString(), false);
        const bool ended = job.waitEnded();
        log.stop();
        pryx::setCurlDebug(false);
        QVERIFY(ended);
        QCOMPARE(job.completes, 1);
        const QString all = log.texts().join('\n');
        QVERIFY(!all.contains(password_));
        QVERIFY(!all.contains("ss w0rd"));
        if (debug) {
            QVERIFY2(all.contains("*** We read "), qPrintable(all.left(2000)));
            QVERIFY(all.contains("127.0.0.1"));
            if (!sftp)
                QVERIFY2(all.contains("PASS ****"), qPrintable(all.left(3000)));
        } else {
            // In quiet mode neither libcurl's "We read" lines nor the host address may appear.
            QVERIFY2(!all.contains("We read") && !all.contains("127.0.0.1"), qPrintable(all.left(2000)));
        }
    }

    // A stored port below 1 means the protocol's default port.
    void defaultPortIsUsed()
    {
        // Port 0 makes the job use the protocol's default port; each job is expected to fail, and
        // its error text must name port 21 for FTP or 22 for SFTP.
        const QString file = pryx::test::makeDataFile(src_ + "/port/p.bin", 10);
        for (bool sftp : {false, true}) {
            UploadJobProbe job(sftp);
            job.upload({file}, "tester", "secret", "127.0.0.1", "", 0, QString(), false);
            QVERIFY(job.waitEnded());
            QCOMPARE(job.completes, 0);
            QVERIFY2(job.errors.value(0).contains(sftp ? "port 22" : "port 21"),
                     qPrintable(job.errors.value(0)));
        }
    }
};

QTEST_MAIN(TestFtpUpload)
#include "tst_ftpupload.moc"
