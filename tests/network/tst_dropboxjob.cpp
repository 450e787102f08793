// Dropbox upload jobs from Core's upload front end to the Dropbox stand-in:
// the shared link reaches the clipboard after the transfer, archives, errors
// that end the job, the fallback to the service, logout and stop
// while the transfer runs.

#include "core/base/setting.h"
#include "core/core.h"
#include "network/dropboxapi.h"
#include "network/dropboxauth.h"
#include "network/handledropboxupload.h"
#include "network/handlerupload.h"
#include "network/networkexchange.h"
#include "network/uploadmodel.h"
#include "support/dropboxstandin.h"
#include "support/testsupport.h"
#include "support/topwindows.h"
#include "windows/errorwidget.h"
#include "windows/messagedialog.h"
#include "support/uploadservers.h"
#include "support/urlrecorder.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

using pryx::test::flushDeletes;
using pryx::test::readFile;

class TestDropboxJob : public QObject
{
    Q_OBJECT

    pryx::test::DropboxStandin standin_;
    // Receives every https and mailto URL handed to QDesktopServices, so a test can check that no
    // share page or mail was opened.
    pryx::test::UrlRecorder browser_;
    // Read by the account lookup through this, so the account built again in logoutDuringUpload is
    // the one later uploads use.
    DropboxAuth *account_ = nullptr;
    NetworkExchange *exchange_ = nullptr;
    // Directory for generated source files; it lives under the test root.
    QString src_;

    // Writes a generated file of size bytes under src_ and returns its path; seed goes to
    // makeDataFile along with the size.
    QString source(const QString &name, qint64 size, quint32 seed = 5)
    {
        return pryx::test::makeDataFile(src_ + "/" + name, size, seed);
    }
    // init sets the clipboard to "before", so a test can tell whether a job copied a link.
    static QString clipboard() { return QGuiApplication::clipboard()->text(); }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(standin_.start(&error), qPrintable(error));
        // Port 1 on loopback refuses connections, so a fallback to the service fails with
        // "Connection refused", as errorEndsTheJob expects.
        qputenv("PRYX_API_HOST", "127.0.0.1:1");   // the service: refused
        QDesktopServices::setUrlHandler("https", &browser_, "open");
        QDesktopServices::setUrlHandler("mailto", &browser_, "open");
        Setting *s = Setting::instance();
        s->setValue("token", "service-account-token");
        s->setValue("drop_box_token_apiv2", standin_.token(), true);
        s->setValue("type_upload", "dropbox");
        s->setValue("max_post_size", "1000000000");
        account_ = new DropboxAuth(this);
        QVERIFY(account_->isAuth());
        // Every slot starts and stops uploads through this one exchange.
        exchange_ = Core::instance()->networkExchange();
        QVERIFY(exchange_);
        // After Core, which installs the lookup of its own account.
        HandleDropboxUpload::setAccountLookup([this] { return account_; });
        src_ = pryx::test::testRoot() + "/src";
        QDir().mkpath(src_);
    }

    void init()
    {
        // An empty control means no injected status, delay or hang.
        standin_.setControl({});
        browser_.urls.clear();
        // Slots may shorten the timeout, so each slot starts from 60000 ms.
        pryx::setDropboxTimeout(60000);
        // The fallback to the service is off unless a row of errorEndsTheJob turns it on.
        Setting::instance()->setValue("is_dropbox_error_upload_pryx", "false");
        QGuiApplication::clipboard()->setText("before");
    }

    void cleanup()
    {
        // Stops any job still running. Then, for up to 20 s, it flushes deferred deletes on each
        // poll until the model has no rows, so the next slot starts with an empty list.
        exchange_->stopUploads();
        QVERIFY(QTest::qWaitFor([] { flushDeletes(); return Core::instance()->uploadModel()->rowCount() == 0; }, 20000));
    }

    void captureLinkOnClipboard()
    {
        const QString file = source("capture.png", 250000);
        QSignalSpy links(exchange_, &NetworkExchange::readyLink);
        QSignalSpy after(exchange_, &NetworkExchange::readyLinkAfterUpload);
        QSignalSpy started(exchange_, &NetworkExchange::startUpload);
        QSignalSpy done(Core::instance()->uploadModel(), &UploadModel::uploadComplete);
        exchange_->uploadFile(file, QString(), HandlerUpload::AfterNone);
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 20000);
        QCOMPARE(after.count(), 1);
        QCOMPARE(started.count(), 1);
        // readyLink must stay silent: for this upload the link comes only after the transfer.
        QCOMPARE(links.count(), 0);
        QCOMPARE(after.first().first().toString(), QStringLiteral("https://db.tt/capture.png"));
        QCOMPARE(clipboard(), QStringLiteral("https://db.tt/capture.png"));
        QCOMPARE(Core::instance()->lastLink(), QStringLiteral("https://db.tt/capture.png"));
        QCOMPARE(readFile(standin_.root() + "/capture.png", "<unreadable>"), readFile(file, "<unreadable>"));
    }

    void zippedBatches_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("zip");
        // Both rows must reach Dropbox as one .zip: two files without asking, or a single file
        // with the archive asked for.
        QTest::newRow("several files") << QStringList{"one.txt", "two.txt"} << false;
        QTest::newRow("zip asked") << QStringList{"only.txt"} << true;
    }

    void zippedBatches()
    {
        QFETCH(QStringList, names);
        QFETCH(bool, zip);
        QStringList files;
        for (const QString &n : names)
            files << source("batch/" + n, 3000 + n.size(), quint32(n.size()));
        QSignalSpy done(Core::instance()->uploadModel(), &UploadModel::uploadComplete);
        if (zip)
            exchange_->uploadDataZip(files);
        else
            exchange_->uploadFiles(files);
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 20000);
        const QString link = clipboard();
        QVERIFY2(link.startsWith("https://db.tt/") && link.endsWith(".zip"), qPrintable(link));
        QuaZip archive(standin_.root() + "/" + QUrl::fromPercentEncoding(link.mid(14).toUtf8()));
        QVERIFY(archive.open(QuaZip::mdUnzip));
        // The archive holds one entry per source, named by its base name, and each entry's bytes
        // must equal its source file.
        QCOMPARE(archive.getEntriesCount(), names.size());
        for (int i = 0; i < names.size(); ++i) {
            QVERIFY(archive.setCurrentFile(names[i]));
            QuaZipFile entry(&archive);
            QVERIFY(entry.open(QIODevice::ReadOnly));
            QCOMPARE(entry.readAll(), readFile(files[i], "<unreadable>"));
        }
    }

    void errorEndsTheJob_data()
    {
        QTest::addColumn<bool>("fallback");
        QTest::newRow("no fallback") << false;
        QTest::newRow("fallback to the service") << true;
    }

    // The capture's failure comes with its file (to be saved); a Dropbox
    // error followed by the fallback is told first. The job then leaves the
    // list, and the list's end completed nothing.
    void errorEndsTheJob()
    {
        QFETCH(bool, fallback);
        Setting::instance()->setValue("is_dropbox_error_upload_pryx", fallback ? "true" : "false");
        standin_.setControl({{"upload_status", 409}});
        QSignalSpy errors(exchange_, &NetworkExchange::error);
        QSignalSpy notUploaded(exchange_, &NetworkExchange::captureNotUploaded);
        UploadModel *model = Core::instance()->uploadModel();
        QSignalSpy done(model, &UploadModel::uploadComplete);
        const QString file = source("conflict.png", 100);
        // AfterMail is asked for, yet browser_ must stay empty: a failed job opens no mail.
        exchange_->uploadFile(file, QString(), HandlerUpload::AfterMail);
        QTRY_COMPARE_WITH_TIMEOUT(notUploaded.count(), 1, 20000);
        // Without the fallback, Dropbox's error is the captureNotUploaded message. With the
        // fallback, it comes first through error, and captureNotUploaded then carries the refused
        // connection to the service.
        const QString dropboxError = fallback ? errors.value(0).value(0).toString()
                                              : notUploaded[0][0].toString();
        QVERIFY2(dropboxError.startsWith("DropboxFile: "), qPrintable(dropboxError));
        QCOMPARE(errors.count(), fallback ? 1 : 0);
        if (fallback)
            QCOMPARE(notUploaded[0][0].toString(), QStringLiteral("Connection refused"));
        // The second argument is the source path, so the capture can still be saved.
        QCOMPARE(notUploaded[0][1].toString(), file);
        QTRY_COMPARE(done.count(), 1);
        // The list emptied but the round ended with nothing completed, and the clipboard keeps
        // "before".
        QVERIFY(model->roundEndedWithoutCompletion());
        QCOMPARE(model->rowCount(), 0);
        QCOMPARE(clipboard(), QStringLiteral("before"));
        QVERIFY(browser_.urls.isEmpty());
    }

    // The capture reached Dropbox, its shared link did not: the error window
    // says so, no question offers to save the capture, and the job ends as
    // done (with no link on the clipboard).
    void storedWithoutLink()
    {
        // Storing succeeds, but the shared-link request gets HTTP 500.
        standin_.setControl({{"share_status", 500}});
        QSignalSpy errors(exchange_, &NetworkExchange::error);
        QSignalSpy notUploaded(exchange_, &NetworkExchange::captureNotUploaded);
        QSignalSpy offline(exchange_, &NetworkExchange::internetNotAvailable);
        QSignalSpy done(Core::instance()->uploadModel(), &UploadModel::uploadComplete);
        const QString file = source("linkless.png", 3000);
        // Dialogs already open are recorded, so only a question raised by this job would change
        // the list.
        const QList<MessageDialog *> questionsBefore = pryx::test::shownWindowsOf<MessageDialog>();
        exchange_->uploadFile(file, QString(), HandlerUpload::AfterNone);
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 20000);
        const QString said = QStringLiteral("The file \"linkless.png\" is stored in your Dropbox, "
                                            "but its link could not be made: HTTP 500 Internal "
                                            "Server Error. No link was copied.");
        ErrorWidget *shown = nullptr;
        // Polls until some shown ErrorWidget carries exactly the expected text, and keeps it so it
        // can be closed.
        QTRY_VERIFY([&] {
            for (ErrorWidget *w : pryx::test::shownWindowsOf<ErrorWidget>())
                if (w->errorText() == said)
                    shown = w;
            return shown != nullptr;
        }());
        // Gives a late question dialog time to appear before the list of dialogs is compared.
        QTest::qWait(200);
        QCOMPARE(pryx::test::shownWindowsOf<MessageDialog>(), questionsBefore);
        QCOMPARE(notUploaded.count(), 0);
        QCOMPARE(errors.count(), 0);
        QCOMPARE(offline.count(), 0);
        QVERIFY(!Core::instance()->uploadModel()->roundEndedWithoutCompletion());
        QCOMPARE(clipboard(), QStringLiteral("before"));
        QCOMPARE(readFile(standin_.root() + "/linkless.png", "<missing>"), readFile(file, "<missing>"));
        // Closed so the window does not remain among the windows later slots look through.
        shown->close();
    }

    void notAuthorised()
    {
        Setting *s = Setting::instance();
        // The token is emptied only while none is built, so none is unauthorised. The token is
        // stored again at once, so other accounts are not affected.
        s->setValue("drop_box_token_apiv2", QString());
        DropboxAuth none;
        s->setValue("drop_box_token_apiv2", standin_.token(), true);
        // Jobs now get the unauthorised account. The lookup is reset to account_ once the error
        // arrives.
        HandleDropboxUpload::setAccountLookup([&none] { return &none; });
        QSignalSpy notUploaded(exchange_, &NetworkExchange::captureNotUploaded);
        const int uploads = standin_.requests("/2/files/upload").size();
        exchange_->uploadFile(source("na.png", 10), QString(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(notUploaded.count(), 1, 10000);
        HandleDropboxUpload::setAccountLookup([this] { return account_; });
        QCOMPARE(notUploaded.first().first().toString(), QStringLiteral("Dropbox account is not auth"));
        QCOMPARE(standin_.requests("/2/files/upload").size(), uploads);
    }

    void logoutDuringUpload()
    {
        Setting *s = Setting::instance();
        // Settings of another upload type. Logging out of Dropbox must leave them unchanged.
        s->setValue("ftp_host", "ftp.example.test");
        s->setValue("ftp_password", "secret");
        standin_.setControl({{"delay", 1}});
        QSignalSpy started(exchange_, &NetworkExchange::startUpload);
        QSignalSpy errors(exchange_, &NetworkExchange::error);
        QSignalSpy done(Core::instance()->uploadModel(), &UploadModel::uploadComplete);
        exchange_->uploadFile(source("logout.bin", 100000), QString(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 10000);
        QTest::qWait(200);
        account_->logout();
        // Either ending is accepted: the job completes or it reports an error.
        QTRY_VERIFY_WITH_TIMEOUT(done.count() + errors.count() >= 1, 20000);
        QCOMPARE(s->getValue("ftp_host").toString(), QStringLiteral("ftp.example.test"));
        QCOMPARE(s->getValue("ftp_password").toString(), QStringLiteral("secret"));
        QVERIFY(!account_->isAuth());
        // Authorised again for the rest.
        s->setValue("drop_box_token_apiv2", standin_.token(), true);
        delete account_;
        account_ = new DropboxAuth(this);
    }

    void stopWhileHanging()
    {
        standin_.setControl({{"hang", 20}});
        QSignalSpy started(exchange_, &NetworkExchange::startUpload);
        QSignalSpy errors(exchange_, &NetworkExchange::error);
        // A QPointer becomes null when the job is deleted, which is what the wait below checks.
        QPointer<HandlerUpload> job;
        exchange_->uploadFile(source("hang.bin", 1000), QString(), 0);
        job = exchange_->jobs().value(0);
        QVERIFY(job);
        QSignalSpy stopped(job.data(), &HandlerUpload::uploadStoped);
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 10000);
        // Lets the transfer get under way before stopping.
        QTest::qWait(200);
        QElapsedTimer t;
        t.start();
        exchange_->stopUploads();
        QVERIFY(QTest::qWaitFor([&] { flushDeletes(); return job.isNull(); }, 10000));
        // Stopping must not wait out the hang or the 60000 ms timeout. The job is gone in under 5
        // s, with one uploadStoped and no error.
        QVERIFY(t.elapsed() < 5000);
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(errors.count(), 0);
    }
};

QTEST_MAIN(TestDropboxJob)
#include "tst_dropboxjob.moc"
