// The front end's target choice and size check, FTP and SFTP jobs through the
// front end against real servers, a Dropbox job without an account, and the upload list
// model as QML reads it.
#include "core/base/paths.h"
#include "core/base/servicehosts.h"
#include "core/base/setting.h"
#include "network/handledropboxupload.h"
#include "network/handlerupload.h"
#include "network/networkexchange.h"
#include "network/uploadarchive.h"
#include "network/uploadmodel.h"
#include "network/uploadservices.h"
#include "support/pryxchild.h"
#include "support/sqlfile.h"
#include "support/standin.h"
#include "support/systemservers.h"
#include "support/testsupport.h"
#include "support/uploadservers.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

using pryx::test::flushDeletes;

// Qt Test fixture that runs every upload path against one shared setup. initTestCase starts an FTP
// server, an SFTP server and a scripted web service, then points the services() hooks at this
// object. Each NetworkExchange built in a test therefore registers its jobs in model_ and reports
// refusals into shownErrors_. Tests change settings and must restore what later tests rely on.
class TestUploadDispatch : public QObject
{
    Q_OBJECT
    pryx::test::ScriptServer ftp_;
    pryx::test::ScriptServer sftp_;
    // Answers web service requests in commandLineUploadBeforeUserInfo and ftpFallback and keeps a
    // request log, read through requests() and emptied by clearLog().
    pryx::test::StandIn service_;
    // All three live under testRoot(); the server jobs read uploaded files back from the two
    // server roots to compare bytes.
    QString ftpRoot_, sftpRoot_, src_;
    // One model for the whole run, handed out through services().uploadModel; cleanup requires it
    // to be empty after every test, so a test that leaves a row fails there.
    UploadModel *model_ = nullptr;
    // Collects each text passed to services().showError, which is where size refusals go instead
    // of the exchange's error signal; init empties it.
    QStringList shownErrors_;

private slots:
    void initTestCase()
    {
        // The servers must be started before the settings below are written, because their ports
        // are only known afterwards.
        const QString root = pryx::test::testRoot();
        ftpRoot_ = root + "/ftproot";
        sftpRoot_ = root + "/sftproot";
        src_ = root + "/src";
        QDir().mkpath(src_);
        QString err;
        pryx::test::FtpServerOptions fo;
        fo.root = ftpRoot_;
        QVERIFY2(pryx::test::startFtpServer(ftp_, fo, &err), qPrintable(err));
        pryx::test::SftpServerOptions so;
        so.root = sftpRoot_;
        so.hostKey = root + "/sftp_host_key";
        QVERIFY2(pryx::test::startSftpServer(sftp_, so, &err), qPrintable(err));
        QVERIFY2(service_.start(), qPrintable(service_.error()));
        // Every service-bound job acts as logged in with a fixed token, so no test waits for a
        // login.
        pryx::net::services().isAuth = [] { return true; };
        pryx::net::services().token = [] { return QStringLiteral("tok-1"); };
        model_ = new UploadModel(this);
        pryx::net::services().uploadModel = [this] { return model_; };
        pryx::net::services().showError = [this](const QString &t) { shownErrors_ << t; };
        pryx::net::services().appTitle = [] { return QStringLiteral("Pryx test"); };
        // Port 1 on the loopback address has no server in these tests, so any service request made
        // outside ftpFallback fails; dropboxIsAnError expects this as "Connection refused".
        pryx::setServiceHostOverride(pryx::Service::Api, QStringLiteral("127.0.0.1:1"));
        Setting *s = Setting::instance();
        s->setValue("token", "tok");   // the key of the encrypted logins
        // Values passed with true are the logins kept under the key set just above, so that key
        // has to be written first.
        s->setValue("ftp_user", "tester", true);
        s->setValue("ftp_password", "secret", true);
        s->setValue("ftp_host", "127.0.0.1");
        s->setValue("ftp_port", QString::number(ftp_.port()));
        // serverJob checks that each relayed link starts with this prefix, or with the SFTP one
        // below.
        s->setValue("ftp_base_url", "http://example.org/f");
        s->setValue("sftp_user", "tester", true);
        s->setValue("sftp_password", "secret", true);
        s->setValue("sftp_host", "127.0.0.1");
        s->setValue("sftp_port", QString::number(sftp_.port()));
        s->setValue("sftp_base_url", "http://example.org/s");
    }
    // Writes the settings out at the end; a failed flush fails the run.
    void cleanupTestCase() { QVERIFY(Setting::instance()->flush()); }
    void init()
    {
        shownErrors_.clear();
        // Both fallbacks start off and the limit is 1000000000 bytes, so an ordinary job passes
        // the size check unless a test lowers it.
        Setting::instance()->setValue("is_ftp_error_upload_pryx", "false");
        Setting::instance()->setValue("is_dropbox_error_upload_pryx", "false");
        Setting::instance()->setValue("max_post_size", "1000000000");
    }
    void cleanup()
    {
        // Pending deferred deletions run first, so jobs that have finished and left the model are
        // gone before the emptiness check.
        flushDeletes();
        QCOMPARE(model_->rowCount(), 0);
    }

    void target_data()
    {
        QTest::addColumn<QVariant>("type");
        QTest::addColumn<QVariant>("sftp");
        QTest::addColumn<int>("target");
        // Worked cases: "ftp" alone picks plain FTP, "ftp" with "true" or "1" picks SFTP, and
        // "FTP" in capitals falls back to the service, so the type match is case-sensitive.
        QTest::newRow("pryx") << QVariant("pryx") << QVariant() << int(HandlerUpload::TargetService);
        QTest::newRow("ftp") << QVariant("ftp") << QVariant("false") << int(HandlerUpload::TargetFtp);
        QTest::newRow("ftp sftp") << QVariant("ftp") << QVariant("true") << int(HandlerUpload::TargetSftp);
        QTest::newRow("ftp sftp 1") << QVariant("ftp") << QVariant("1") << int(HandlerUpload::TargetSftp);
        QTest::newRow("FTP") << QVariant("FTP") << QVariant("true") << int(HandlerUpload::TargetService);
        QTest::newRow("dropbox") << QVariant("dropbox") << QVariant() << int(HandlerUpload::TargetDropbox);
        QTest::newRow("google") << QVariant("google") << QVariant() << int(HandlerUpload::TargetGoogle);
        QTest::newRow("other") << QVariant("box") << QVariant() << int(HandlerUpload::TargetService);
        // An unset type, like an unknown one such as "box", also sends uploads to the service.
        QTest::newRow("unset") << QVariant() << QVariant() << int(HandlerUpload::TargetService);
    }
    void target()
    {
        QFETCH(QVariant, type);
        QFETCH(QVariant, sftp);
        QFETCH(int, target);
        // Both settings are written before the exchange is built and asked for its target.
        Setting::instance()->setValue("type_upload", type);
        Setting::instance()->setValue("is_sftp", sftp);
        NetworkExchange ex;
        QCOMPARE(int(ex.typeUpload()), target);
    }

    void sizeCheck_data()
    {
        QTest::addColumn<QVariant>("limit");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<QString>("text");
        // Not known yet (no user info) or no usable size in it: the service decides.
        QTest::newRow("unset") << QVariant() << true << "";
        QTest::newRow("empty") << QVariant("") << true << "";
        QTest::newRow("no size in the reply") << QVariant("0") << true << "";
        // The folder holds 1000 + 2000 = 3000 bytes, so a limit of 3000 passes and 2999 fails.
        QTest::newRow("exact") << QVariant("3000") << true << "";
        // 2999 bytes is under one megabyte of 1048576 bytes, so the whole-megabyte message reads
        // "0mb".
        QTest::newRow("one byte less") << QVariant("2999") << false << "Max upload total size 0mb";
        // 1572864 bytes is 1.5 megabytes, far above the 3000 bytes here.
        QTest::newRow("1.5 mb limit") << QVariant("1572864") << true << "";
    }
    // A folder of 1000 + 2000 bytes, a subfolder and a link loop.
    void sizeCheck()
    {
        QFETCH(QVariant, limit);
        QFETCH(bool, passes);
        QFETCH(QString, text);
        const QString d = src_ + "/sized";
        // The folder is rebuilt for every data row, so earlier rows leave nothing behind.
        QDir(d).removeRecursively();
        pryx::test::makeDataFile(d + "/a.bin", 1000);
        pryx::test::makeDataFile(d + "/sub/b.bin", 2000);
        // The link points back at the folder itself; the exact-limit row passing shows the size
        // count does not follow it, or the total would exceed 3000 bytes.
        QFile::link(d, d + "/sub/loop");
        Setting::instance()->setValue("max_post_size", limit);
        NetworkExchange ex;
        QCOMPARE(ex.checkUploadSize({d}), passes);
        // A failed check shows its text exactly once through showError; a passing one shows
        // nothing.
        QCOMPARE(shownErrors_, text.isEmpty() ? QStringList() : QStringList{text});
    }

    // "pryx FILE" as its own process right after start, with a login stored
    // and the user info held by the service: the account's limit is not
    // known, and the file goes to the service. With a limit known from an
    // earlier answer, a file over it is refused and one within it (handed
    // over by a later start) goes.
    void commandLineUploadBeforeUserInfo()
    {
        Setting *s = Setting::instance();
        s->setValue("type_upload", "pryx");
        s->setValue("language", "en");
        // The limit is cleared in memory, flushed, and its database row deleted, so the child
        // process starts with no known limit at all.
        s->setValue("max_post_size", QVariant());
        QVERIFY(s->flush());
        pryx::test::sqlRows(pryx::databasePath(), "DELETE FROM Settings WHERE name = 'max_post_size'");
        QCOMPARE(pryx::test::sqlRows(pryx::databasePath(),
                                     "SELECT count(*) FROM Settings WHERE name = 'max_post_size'"),
                 QStringList{"0"});
        // The user info request is held under the label "userinfo" until released at the end, so
        // the child never learns its limit from the service.
        service_.setScript(QJsonArray{QJsonObject{
            {"method", "GET"}, {"path", "^/drive/v1/about"}, {"hold", "userinfo"}}});
        service_.clearLog();
        // Different seeds 31, 32 and 33 give the three files different SHA-256 sums, so each PUT
        // body can be matched to its file.
        const QString within = pryx::test::makeDataFile(src_ + "/cl/within.bin", 3 * 1048576, 31);
        const QString over = pryx::test::makeDataFile(src_ + "/cl/over.bin", 3 * 1048576, 32);
        const QString small = pryx::test::makeDataFile(src_ + "/cl/small.bin", 1048576, 33);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("QT_QPA_PLATFORM");   // the test's own X display
        env.insert("PRYX_API_HOST", service_.host());
        // Collects the SHA-256 sums of the PUT request bodies the service has received, in the
        // order they arrived.
        auto sentBodies = [this] {
            QStringList sums;
            for (const auto &r : service_.requests())
                if (r.method == "PUT")
                    sums << QString::fromLatin1(r.sha256);
            return sums;
        };
        {
            // The block confines this child to the first case.
            pryx::test::RunningChild pryx;
            QVERIFY(pryx.start(pryx::test::programPath(), {"-debug", within}, env));
            // On a timeout the last 3000 bytes of the child's output are printed with the failure.
            QVERIFY2(QTest::qWaitFor([&] { return sentBodies().size() == 1; }, 20000),
                     pryx.output().right(3000).constData());
            QCOMPARE(sentBodies(), QStringList{QString::fromLatin1(pryx::test::sha256Of(within))});
            // With no limit known the 3 megabyte file goes through without a size refusal.
            QVERIFY2(!pryx.output().contains("Max upload total size"), pryx.output().right(3000).constData());
        }

        service_.clearLog();
        // A 2 megabyte limit, flushed so the next child reads it: the 3 megabyte file is over it
        // and the 1 megabyte file is within it.
        s->setValue("max_post_size", QString::number(2 * 1048576));
        QVERIFY(s->flush());
        pryx::test::RunningChild pryx;
        QVERIFY(pryx.start(pryx::test::programPath(), {"-debug", over}, env));
        // 2097152 bytes is exactly 2 whole megabytes, hence "2mb" in the refusal the child logs.
        QVERIFY2(pryx.waitFor("bytes refused: \"Max upload total size 2mb\"", 20000),
                 pryx.output().right(3000).constData());
        pryx::test::RunningChild later;
        // Started without -debug; this short-lived second start must exit within 20 seconds,
        // leaving the first child to send its file.
        QVERIFY(later.start(pryx::test::programPath(), {small}, env));
        QVERIFY(later.waitForExit(20000));
        QVERIFY2(QTest::qWaitFor([&] { return sentBodies().size() == 1; }, 20000),
                 pryx.output().right(3000).constData());
        // Only the small file's body reached the service, so the over-limit file was never sent.
        QCOMPARE(sentBodies(), QStringList{QString::fromLatin1(pryx::test::sha256Of(small))});
        // The script is emptied before the held reply is released, so the released request does
        // not get held again.
        service_.setScript(QJsonArray());
        service_.release("userinfo");
    }

    void sizeMessageWholeMegabytes()
    {
        // 1572864 bytes is 1.5 megabytes; the message rounds down to "1mb", and the 2 megabyte
        // file is over it.
        Setting::instance()->setValue("max_post_size", "1572864");
        const QString f = pryx::test::makeDataFile(src_ + "/two.bin", 2 * 1048576);
        NetworkExchange ex;
        QSignalSpy errors(&ex, &NetworkExchange::error);
        ex.uploadFiles({f});
        QCOMPARE(shownErrors_, QStringList{"Max upload total size 1mb"});
        // The refusal goes through showError only: no job, no model row and no error signal.
        QVERIFY(ex.jobs().isEmpty());       // a refused batch makes no job
        QCOMPARE(model_->rowCount(), 0);
        QCOMPARE(errors.count(), 0);
    }

    void emptyFolderIsAnError()
    {
        // The folder holds only an empty subfolder, so there is nothing to send.
        QDir().mkpath(src_ + "/nothing/inside");
        Setting::instance()->setValue("type_upload", "pryx");
        NetworkExchange ex;
        QSignalSpy errors(&ex, &NetworkExchange::error);
        ex.uploadFiles({src_ + "/nothing"});
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors[0][0].toString(), QStringLiteral("There are no files to upload"));
        // Ends whatever the batch left behind, ahead of cleanup's empty-model check.
        ex.stopUploads();
    }

    void serverJob_data()
    {
        QTest::addColumn<bool>("sftp");
        QTest::addColumn<bool>("zip");
        QTest::newRow("ftp") << false << false;
        QTest::newRow("sftp") << true << false;
        QTest::newRow("ftp zip") << false << true;
        QTest::newRow("sftp zip") << true << true;
    }
    // Through the front end: link relayed before the end, bytes on the server,
    // one completion, the job freed once.
    void serverJob()
    {
        QFETCH(bool, sftp);
        QFETCH(bool, zip);
        Setting::instance()->setValue("type_upload", "ftp");
        Setting::instance()->setValue("is_sftp", sftp ? "true" : "false");
        const QString root = sftp ? sftpRoot_ : ftpRoot_;
        // Each data row gets its own folder, for example "in10" for SFTP without zip, so exactly
        // one file is found there afterwards.
        const QString folder = QStringLiteral("in%1%2").arg(sftp).arg(zip);
        QDir(root).mkpath(folder);
        Setting::instance()->setValue(sftp ? "sftp_path" : "ftp_path", folder);
        // A name with a space checks that the name reaches the server unchanged; 70000 bytes with
        // seed 7.
        const QString file = pryx::test::makeDataFile(src_ + "/job/shot one.png", 70000, 7);
        NetworkExchange ex;
        QSignalSpy links(&ex, &NetworkExchange::readyLink);
        QSignalSpy errors(&ex, &NetworkExchange::error);
        QSignalSpy complete(model_, &UploadModel::uploadComplete);
        if (zip)
            ex.uploadDataZip({file});
        else
            ex.uploadFiles({file});
        // The job exists as soon as the upload call returns, before any transfer happens.
        QCOMPARE(ex.jobs().size(), 1);
        // A QPointer turns null once the job is deleted, which lets the end of the test observe
        // that it was freed.
        QPointer<HandlerUpload> job = ex.jobs().first();
        QCOMPARE(int(job->target()), int(sftp ? HandlerUpload::TargetSftp : HandlerUpload::TargetFtp));
        // Waiting for either outcome avoids a full 30 second wait when the job fails.
        QVERIFY(QTest::qWaitFor([&] { return complete.count() + errors.count() > 0; }, 30000));
        QCOMPARE(errors.count(), 0);
        QCOMPARE(complete.count(), 1);
        QCOMPARE(links.count(), 1);
        const QStringList sent = QDir(root + "/" + folder).entryList(QDir::Files);
        QCOMPARE(sent.size(), 1);
        if (zip) {
            // "shot one <stamp>.zip", or "job_N <stamp>.zip" when the first is taken.
            QVERIFY2(sent.first().endsWith(".zip"), qPrintable(sent.first()));
            QProcess unzip;
            // -Z1 makes unzip list only the entry names, one per line.
            unzip.start("unzip", {"-Z1", root + "/" + folder + "/" + sent.first()});
            QVERIFY(unzip.waitForFinished(10000));
            QCOMPARE(QString::fromUtf8(unzip.readAllStandardOutput()).trimmed(), QStringLiteral("shot one.png"));
        } else {
            QCOMPARE(sent.first(), QStringLiteral("shot one.png"));
            QFile a(file), b(root + "/" + folder + "/" + sent.first());
            QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
            QVERIFY(a.readAll() == b.readAll());
        }
        QVERIFY(links[0][0].toString().startsWith(sftp ? "http://example.org/s/" : "http://example.org/f/"));
        // The finished job has already left the list but is only freed once deferred deletions
        // run.
        QVERIFY(ex.jobs().isEmpty());
        flushDeletes();
        QVERIFY(job.isNull());
    }

    // A worker error is relayed once; the failed job leaves the list (whose
    // end completed nothing) and is freed once its thread has ended.
    void serverJobError()
    {
        Setting::instance()->setValue("type_upload", "ftp");
        Setting::instance()->setValue("is_sftp", "false");
        // A wrong FTP password makes the worker fail at login.
        Setting::instance()->setValue("ftp_password", "wrong", true);
        NetworkExchange ex;
        QSignalSpy errors(&ex, &NetworkExchange::error);
        QSignalSpy complete(model_, &UploadModel::uploadComplete);
        ex.uploadFiles({pryx::test::makeDataFile(src_ + "/e.bin", 10)});
        QPointer<HandlerUpload> job = ex.jobs().first();
        QVERIFY(errors.wait(30000));
        // A short pause lets any duplicate error or completion arrive, so the counts below would
        // catch it.
        QTest::qWait(200);
        // Restored before the checks, because a failing QCOMPARE returns early and would otherwise
        // leave the wrong password for later tests.
        Setting::instance()->setValue("ftp_password", "secret", true);
        QCOMPARE(errors.count(), 1);
        // The model still reports one completion for the round; roundEndedWithoutCompletion tells
        // it apart from a success.
        QCOMPARE(complete.count(), 1);
        QVERIFY(model_->roundEndedWithoutCompletion());
        QCOMPARE(model_->rowCount(), 0);
        QVERIFY(ex.jobs().isEmpty());
        // Deletions are flushed inside the wait because the job is freed only after its thread has
        // ended, which may come later.
        QVERIFY(QTest::qWaitFor([&] { flushDeletes(); return job.isNull(); }, 10000));
    }

    void ftpFallback_data()
    {
        QTest::addColumn<bool>("fallback");
        QTest::newRow("fallback") << true;
        QTest::newRow("no fallback") << false;
    }
    // A failed FTP job goes to the web service when the setting asks for it:
    // the same job creates the file there and sends it; otherwise the service
    // hears nothing.
    void ftpFallback()
    {
        QFETCH(bool, fallback);
        Setting::instance()->setValue("type_upload", "ftp");
        Setting::instance()->setValue("is_sftp", "false");
        // An empty path uploads into the FTP server's root.
        Setting::instance()->setValue("ftp_path", "");
        Setting::instance()->setValue("ftp_password", "wrong", true);
        Setting::instance()->setValue("is_ftp_error_upload_pryx", fallback ? "true" : "false");
        // Service requests go to the scripted service for this test only; the override is reset
        // before any check can fail.
        pryx::setServiceHostOverride(pryx::Service::Api, service_.host());
        service_.clearLog();
        const QString file = pryx::test::makeDataFile(src_ + "/fallback.bin", 5000, 9);
        NetworkExchange ex;
        QSignalSpy errors(&ex, &NetworkExchange::error);
        QSignalSpy links(&ex, &NetworkExchange::readyLink);
        QSignalSpy complete(model_, &UploadModel::uploadComplete);
        ex.uploadFiles({file});
        QPointer<HandlerUpload> job = ex.jobs().first();
        const bool failed = errors.wait(30000);
        bool settled = true;
        if (fallback)
            settled = QTest::qWaitFor([&] { return complete.count() > 0; }, 15000);
        else
            QTest::qWait(1000);
        pryx::setServiceHostOverride(pryx::Service::Api, QStringLiteral("127.0.0.1:1"));
        Setting::instance()->setValue("ftp_password", "secret", true);
        QVERIFY(failed);
        QVERIFY(settled);
        QCOMPARE(errors.count(), 1);
        // The FTP failure is reported first in both cases, with this prefix followed by the
        // server's reason.
        QVERIFY2(errors[0][0].toString().startsWith("FTP upload failed: "),
                 qPrintable(errors[0][0].toString()));
        const auto requests = service_.requests();
        if (fallback) {
            // Fallback order: a POST that creates the file, then a PUT whose body must hash to the
            // local file's SHA-256.
            QCOMPARE(requests.size(), 2);
            QCOMPARE(requests[0].method, QStringLiteral("POST"));
            QVERIFY2(requests[0].path.startsWith("/drive/v1/files"), requests[0].path.constData());
            QCOMPARE(requests[1].method, QStringLiteral("PUT"));
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(requests[1].sha256, QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex());
            QCOMPARE(complete.count(), 1);
            // After the fallback the link comes from the service host over https, not from the FTP
            // base URL.
            QVERIFY(links.last()[0].toString().startsWith("https://" + service_.host() + "/"));
            flushDeletes();
            QVERIFY(job.isNull());
        } else {
            QVERIFY(requests.isEmpty());
            QCOMPARE(complete.count(), 1);
            QVERIFY(model_->roundEndedWithoutCompletion());
            QCOMPARE(model_->rowCount(), 0);
            QVERIFY(ex.jobs().isEmpty());
        }
    }

    // Cancel while the worker thread runs: freed only after the thread ended.
    void cancelServerJob()
    {
        Setting::instance()->setValue("type_upload", "ftp");
        Setting::instance()->setValue("is_sftp", "false");
        Setting::instance()->setValue("ftp_path", "");
        NetworkExchange ex;
        QSignalSpy links(&ex, &NetworkExchange::readyLink);
        QSignalSpy errors(&ex, &NetworkExchange::error);
        // 30 << 20 is 31457280 bytes, large enough that the zipped job is still running when it is
        // stopped.
        ex.uploadDataZip({pryx::test::makeDataFile(src_ + "/big.bin", 30 << 20)});
        QPointer<HandlerUpload> job = ex.jobs().first();
        QSignalSpy stopped(job.data(), &HandlerUpload::uploadStoped);
        // The link is relayed before the end, so its arrival shows the worker is already running.
        QVERIFY(links.wait(10000));
        ex.stopUploads();
        // Deletions are flushed repeatedly because the job may be freed only once its worker
        // thread has ended.
        QVERIFY(QTest::qWaitFor([&] { flushDeletes(); return job.isNull(); }, 20000));
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(errors.count(), 0);
    }

    void dropboxIsAnError_data()
    {
        QTest::addColumn<bool>("fallback");
        QTest::newRow("no fallback") << false;
        QTest::newRow("fallback") << true;
    }
    // A Dropbox job without a Dropbox account: an error, never a success;
    // with the fallback setting the job goes to the service (refused here).
    void dropboxIsAnError()
    {
        QFETCH(bool, fallback);
        // The lookup yields no Dropbox account for every job created after this point.
        HandleDropboxUpload::setAccountLookup([] { return static_cast<DropboxAuth *>(nullptr); });
        Setting::instance()->setValue("type_upload", "dropbox");
        Setting::instance()->setValue("is_dropbox_error_upload_pryx", fallback ? "true" : "false");
        NetworkExchange ex;
        QSignalSpy errors(&ex, &NetworkExchange::error);
        QSignalSpy links(&ex, &NetworkExchange::readyLink);
        QSignalSpy complete(model_, &UploadModel::uploadComplete);
        ex.uploadFiles({pryx::test::makeDataFile(src_ + "/d.bin", 10)});
        QTRY_VERIFY(errors.count() >= 1);
        QCOMPARE(errors[0][0].toString(), QStringLiteral("Dropbox account is not auth"));
        if (fallback) {
            // With the fallback on, the service request to port 1 is refused and reported as a
            // second error.
            QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 2, 10000);
            QCOMPARE(errors[1][0].toString(), QStringLiteral("Connection refused"));
        }
        // A short wait gives any late link time to arrive before it is counted.
        QTest::qWait(100);
        QCOMPARE(links.count(), 0);
        // Over, and nothing completed.
        QCOMPARE(complete.count(), 1);
        QVERIFY(model_->roundEndedWithoutCompletion());
        QVERIFY(ex.jobs().isEmpty());
    }

    // Rows and role names as a QML delegate reads them.
    void modelInQml()
    {
        UploadModel model;
        // Two handlers built on the stack with no parent; the model only refers to them.
        HandlerUpload a(HandlerUpload::TargetService, nullptr), b(HandlerUpload::TargetService, nullptr);
        QSignalSpy count(&model, &UploadModel::countItemChanged);
        QSignalSpy done(&model, &UploadModel::uploadComplete);
        model.addItem(&a);
        model.addItem(&b);
        // Row a reports 40 and 100 as download and total with the archive flag set; row b reports
        // its upload progress, 7 and 9.
        a.setArchiveProgress(40, 100);
        b.uploadProg(7, 9);
        a.setArchiveChange(true);
        QQmlEngine engine;
        engine.rootContext()->setContextProperty("upModel", &model);
        QQmlComponent c(&engine);
        // Each delegate records the four roles in row order as it is created; uploader !== null
        // checks that the handler object reaches QML.
        c.setData("import QtQuick 2.0\nItem { property var rows: []\n"
                  "Repeater { model: upModel; Item { Component.onCompleted: rows.push([download, total, archive, uploader !== null]) } } }",
                  QUrl());
        QScopedPointer<QObject> root(c.create());
        QVERIFY2(root, qPrintable(c.errorString()));
        const QVariantList rows = root->property("rows").toList();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].toList(), (QVariantList{40, 100, true, true}));
        QCOMPARE(rows[1].toList(), (QVariantList{7, 9, false, true}));
        QCOMPARE(model.data(model.index(1), UploadModel::UploaderRole).value<HandlerUpload *>(), &b);
        // Index 2 is past the last row and role 4 is not a known role; both give an invalid
        // QVariant.
        QVERIFY(!model.data(model.index(2), UploadModel::DownloadRole).isValid());
        QVERIFY(!model.data(model.index(0), 4).isValid());
        // One change per added row.
        QCOMPARE(count.count(), 2);
        model.removeItem(&a);
        QCOMPARE(count.count(), 3);
        QCOMPARE(done.count(), 0);
        model.removeItem(&a);          // not listed: nothing changes
        QCOMPARE(count.count(), 3);
        model.removeItem(&b);
        // uploadComplete fires only when the last row leaves, not on the earlier removal of a.
        QCOMPARE(done.count(), 1);
        QCOMPARE(model.rowCount(), 0);
        // The stack objects are not freed by the deferred deletions asked for.
        QCoreApplication::removePostedEvents(&a, QEvent::DeferredDelete);
        QCoreApplication::removePostedEvents(&b, QEvent::DeferredDelete);
        // They are removed from the shared model as well and any deletion this posts is dropped
        // too, so cleanup finds it empty and neither stack object receives a deferred delete.
        model_->removeItem(&a);
        model_->removeItem(&b);
        QCoreApplication::removePostedEvents(&a, QEvent::DeferredDelete);
        QCoreApplication::removePostedEvents(&b, QEvent::DeferredDelete);
    }

    void archiveNames()
    {
        const QString tmp = src_ + "/tmpzip";
        const QString shots = src_ + "/Shots";
        const QString f = pryx::test::makeDataFile(shots + "/report.final.txt", 10);
        const QString g = pryx::test::makeDataFile(shots + "/other.txt", 10);
        // A fixed time gives fixed names to compare against.
        const QDateTime t(QDate(2024, 3, 5), QTime(14, 7, 9));
        // One file: its name without the last suffix, so "report.final" keeps its inner dot,
        // followed by the date and time.
        QCOMPARE(archiveFileNameIn({f}, tmp, t), tmp + "/report.final 2024-03-05 at 14.07.09.zip");
        // The same call again no longer gets the first name; it gets the parent folder's name with
        // "_1", so a name counts as taken once it has been handed out.
        QCOMPARE(archiveFileNameIn({f}, tmp, t), tmp + "/Shots_1 2024-03-05 at 14.07.09.zip");
        QCOMPARE(archiveFileNameIn({f, g}, tmp, t), tmp + "/Shots 2024-03-05 at 14.07.09.zip");
        // Several files take the folder's name, and a repeat gets "_2": the numbering continues
        // instead of restarting at 1.
        QCOMPARE(archiveFileNameIn({f, g}, tmp, t), tmp + "/Shots_2 2024-03-05 at 14.07.09.zip");
    }

    // A backslash in a Linux name is kept; a failing archive reports an error.
    void zipWriter()
    {
        const QString d = src_ + "/Back";
        // On Linux the backslash is an ordinary character in the file name, not a path separator.
        pryx::test::makeDataFile(d + "/a\\b.txt", 20);
        const QString zip = src_ + "/w.zip";
        QString err;
        QVERIFY2(writeZipArchive(zip, {d}, {}, {}, &err), qPrintable(err));
        QProcess unzip;
        unzip.start("unzip", {"-Z1", zip});
        QVERIFY(unzip.waitForFinished(10000));
        // The listing holds the folder entry and then the file, with the backslash kept in its
        // name.
        QCOMPARE(QString::fromUtf8(unzip.readAllStandardOutput()).trimmed(), QStringLiteral("Back/\nBack/a\\b.txt"));
        QVERIFY(!writeZipArchive(zip, {src_ + "/missing.txt"}, {}, {}, &err));
        QVERIFY(!err.isEmpty());
        // After the failure nothing is left at that path, not even the archive written there just
        // before.
        QVERIFY(!QFile::exists(zip));
    }
};

// Creates the application object and runs the private slots in declaration order, each test once
// per row of its _data table.
QTEST_MAIN(TestUploadDispatch)
#include "tst_uploaddispatch.moc"
