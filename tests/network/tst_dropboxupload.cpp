// The Dropbox upload thread against the Dropbox stand-in: single files,
// archives, name clashes, awkward names, the error table, the share step,
// logout and deletion while a transfer runs.

#include "core/base/setting.h"
#include "network/dropboxapi.h"
#include "network/dropboxauth.h"
#include "network/handledropboxupload.h"
#include "network/uploadservices.h"
#include "support/dropboxstandin.h"
#include "support/systemservers.h"
#include "support/testsupport.h"
#include "support/unprivileged.h"
#include "support/uploadservers.h"
#include "support/urlrecorder.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

using pryx::test::readFile;

// Records what one upload thread emits, in order.
struct Run : QObject {
    // Created with the Run as parent, so deleting a Run deletes the job too; deletedWhileRunning
    // relies on this.
    HandleDropboxUpload *job;
    // Names of emitted signals in arrival order. A run of consecutive "progress" entries is kept
    // as one.
    QStringList events;
    // Links from readyLinkAfterUpload.
    QStringList links;
    QStringList errors;
    // Bytes sent, as reported by each uploadProgress.
    QList<qint64> sent;
    // Set if any handler runs outside the GUI thread. The handlers have the Run as context, so
    // capture expects them to arrive in the GUI thread.
    bool offGui = false;

    explicit Run(DropboxAuth *account) : job(new HandleDropboxUpload(this))
    {
        job->setAccount(account);
        auto note = [this](const QString &e) {
            if (QThread::currentThread() != qApp->thread())
                offGui = true;
            // Adds e unless it repeats the last entry and is "progress". So start, progress,
            // progress is kept as start, progress, while a second "error" is still added.
            if (events.isEmpty() || events.last() != e || e != "progress")
                events << e;
        };
        connect(job, &HandleDropboxUpload::startUpload, this, [=] { note("start"); });
        connect(job, &HandleDropboxUpload::readyLink, this, [=](QString) { note("readyLink"); });
        connect(job, &HandleDropboxUpload::readyLinkAfterUpload, this, [=](QString l) {
            links << l;
            note("link");
        });
        connect(job, &HandleDropboxUpload::error, this, [=](QString e) {
            errors << e;
            note("error");
        });
        connect(job, &HandleDropboxUpload::uploadProgress, this, [=](qlonglong s, qlonglong) {
            sent << s;
            note("progress");
        });
        connect(job, &HandleDropboxUpload::archiveChange, this,
                [=](bool on) { note(on ? "archive on" : "archive off"); });
        // The job is a QThread, and "finished" marks its end; waitFinished looks for that entry.
        connect(job, &QThread::finished, this, [=] { note("finished"); });
    }
    // Starts the upload, then waits. logoutDuringUpload calls it with an empty list while a job
    // already runs, only to wait.
    bool go(const QStringList &files, bool archive = false, int after = 0, int ms = 20000)
    {
        job->upload(files, archive, after);
        return waitFinished(ms);
    }
    // Polls every 20 ms for up to ms until "finished" is seen. It then waits 50 ms more so signals
    // still queued behind it are recorded. Returns whether the job finished.
    bool waitFinished(int ms = 20000)
    {
        QElapsedTimer t;
        t.start();
        while (!events.contains("finished") && t.elapsed() < ms)
            QTest::qWait(20);
        QTest::qWait(50);
        return events.contains("finished");
    }
};

class TestDropboxUpload : public QObject
{
    Q_OBJECT

private:
    pryx::test::DropboxStandin standin_;
    pryx::test::UrlRecorder browser_;
    DropboxAuth *account_ = nullptr;
    QString src_;

    QString source(const QString &name, qint64 size, quint32 seed = 7)
    {
        return pryx::test::makeDataFile(src_ + "/" + name, size, seed);
    }
    QString stored(const QString &name) const { return standin_.root() + "/" + name; }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(standin_.start(&error), qPrintable(error));
        // https and mailto URLs go to browser_ until cleanupTestCase unsets the handlers.
        QDesktopServices::setUrlHandler("https", &browser_, "open");
        QDesktopServices::setUrlHandler("mailto", &browser_, "open");
        Setting *s = Setting::instance();
        s->setValue("token", "service-account-token");
        // Stored before DropboxAuth is built, so account_ starts authorised.
        s->setValue("drop_box_token_apiv2", standin_.token(), true);
        account_ = new DropboxAuth(this);
        QVERIFY(account_->isAuth());
        src_ = pryx::test::testRoot() + "/src";
        QDir().mkpath(src_);
    }

    void init()
    {
        // No injected status, delay or hang, and the full 60000 ms timeout.
        standin_.setControl({});
        browser_.urls.clear();
        pryx::setDropboxTimeout(60000);
    }

    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler("https");
        QDesktopServices::unsetUrlHandler("mailto");
    }

    void capture()
    {
        // The space checks both forms of the name: kept in the Dropbox path, encoded as %20 in the
        // link.
        const QString file = source("capture 1.png", 300000);
        Run run(account_);
        QVERIFY(run.go({file}));
        QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join("; ")));
        QCOMPARE(readFile(stored("capture 1.png"), "<unreadable>"), readFile(file, "<unreadable>"));
        QCOMPARE(run.links, QStringList{"https://db.tt/capture%201.png"});
        QVERIFY(!run.events.contains("readyLink"));
        QVERIFY(!run.events.contains("archive on"));
        // "start" comes first and "link" comes before "finished".
        QCOMPARE(run.events.first(), QStringLiteral("start"));
        QVERIFY(run.events.indexOf("link") < run.events.indexOf("finished"));
        QVERIFY(!run.offGui);
        QVERIFY(!run.sent.isEmpty());
        // The last progress report covers all 300000 bytes.
        QCOMPARE(run.sent.last(), qint64(300000));
        QCOMPARE(run.job->link(), run.links.first());

        const QJsonObject upload = standin_.requests("/2/files/upload").last();
        const QJsonObject headers = upload.value("headers").toObject();
        QCOMPARE(headers.value("Authorization").toString(), "Bearer " + standin_.token());
        const QJsonObject arg =
            QJsonDocument::fromJson(headers.value("Dropbox-API-Arg").toString().toUtf8()).object();
        QCOMPARE(arg.value("path").toString(), QStringLiteral("/capture 1.png"));
        // "add" with autorename keeps an existing file and stores the new one under another name,
        // as nameClashRenamed expects.
        QCOMPARE(arg.value("mode").toString(), QStringLiteral("add"));
        QCOMPARE(arg.value("autorename").toBool(), true);
        QCOMPARE(arg.value("mute").toBool(), true);
        const QJsonObject share = QJsonDocument::fromJson(
            standin_.requests("/2/sharing/create_shared_link").last().value("body").toString().toUtf8()).object();
        QCOMPARE(share.value("path").toString(), QStringLiteral("/capture 1.png"));
        QCOMPARE(share.value("short_url").toBool(), true);
        // after is 0, so no mail or share page opens.
        QVERIFY(browser_.urls.isEmpty());
    }

    void nameClashRenamed()
    {
        const QString file = source("clash.txt", 1000, 1);
        Run first(account_);
        QVERIFY(first.go({file}));
        // Same name, new contents (2000 bytes, seed 2). Dropbox stores it as "clash (1).txt", and
        // the link encodes " (1)" as %20%281%29.
        pryx::test::makeDataFile(file, 2000, 2);
        Run second(account_);
        QVERIFY(second.go({file}));
        QVERIFY(second.errors.isEmpty());
        QCOMPARE(second.links, QStringList{"https://db.tt/clash%20%281%29.txt"});
        QCOMPARE(readFile(stored("clash (1).txt"), "<unreadable>"), readFile(file, "<unreadable>"));
        // The first upload's 1000 bytes stay under the original name.
        QCOMPARE(readFile(stored("clash.txt"), "<unreadable>").size(), 1000);
    }

    void awkwardNames_data()
    {
        QTest::addColumn<QString>("name");
        // Each name must round-trip unchanged: quotes with Cyrillic, URL delimiters, and a percent
        // sign with a backslash.
        QTest::newRow("quotes and Cyrillic") << QStringLiteral("Снимок \"экрана\" 'новый'.png");
        QTest::newRow("hash and question mark") << QStringLiteral("shot #2 ?.jpg");
        QTest::newRow("percent and backslash") << QStringLiteral("50%41 \\ done.txt");
    }

    void awkwardNames()
    {
        QFETCH(QString, name);
        const QString file = source(name, 5000, 3);
        Run run(account_);
        QVERIFY(run.go({file}));
        QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join("; ")));
        QCOMPARE(readFile(stored(name), "<unreadable>"), readFile(file, "<unreadable>"));
        QCOMPARE(run.links.size(), 1);
        const QString header = standin_.requests("/2/files/upload").last()
                                   .value("headers").toObject().value("Dropbox-API-Arg").toString();
        // Every character of the Dropbox-API-Arg header must be ASCII, so a non-ASCII name cannot
        // reach the header raw.
        for (const QChar c : header)
            QVERIFY(c.unicode() < 0x80);
    }

    void severalFilesZipped_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("archive");
        // Both rows must yield one .zip: two files, or one file with the archive asked for.
        QTest::newRow("two files") << QStringList{"a.bin", "b.bin"} << false;
        QTest::newRow("one file, archive asked") << QStringList{"single.bin"} << true;
    }

    void severalFilesZipped()
    {
        QFETCH(QStringList, names);
        QFETCH(bool, archive);
        QStringList files;
        quint32 seed = 10;
        for (const QString &n : names) {
            // Sizes grow with the seed: a.bin gets 1500010 bytes with seed 10, b.bin 1500011 with
            // seed 11.
            files << source("zip/" + n, 1500000 + seed, seed);
            ++seed;
        }
        Run run(account_);
        QVERIFY(run.go(files, archive));
        QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors.join("; ")));
        // Archiving starts and ends before the link arrives.
        QVERIFY(run.events.indexOf("archive on") < run.events.indexOf("archive off"));
        QVERIFY(run.events.indexOf("archive off") < run.events.indexOf("link"));
        QCOMPARE(run.links.size(), 1);
        const QString remote = QUrl::fromPercentEncoding(
            run.links.first().mid(QStringLiteral("https://db.tt/").size()).toUtf8());
        QVERIFY2(remote.endsWith(".zip"), qPrintable(remote));
        QuaZip zip(stored(remote));
        QVERIFY(zip.open(QuaZip::mdUnzip));
        QCOMPARE(zip.getEntriesCount(), names.size());
        for (int i = 0; i < names.size(); ++i) {
            QVERIFY(zip.setCurrentFile(names[i]));
            QuaZipFile entry(&zip);
            QVERIFY(entry.open(QIODevice::ReadOnly));
            QCOMPARE(entry.readAll(), readFile(files[i], "<unreadable>"));
        }
    }

    void errors_data()
    {
        QTest::addColumn<QJsonObject>("control");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("errorHas");
        QTest::addColumn<bool>("uploadSent");
        QTest::newRow("bad token") << QJsonObject() << "expired" << "e1.png"
                                   << "Dropbox must be authorised again" << true;
        QTest::newRow("conflict") << QJsonObject{{"upload_status", 409}} << "" << "e2.png"
                                  << "Conflict" << true;
        QTest::newRow("server error") << QJsonObject{{"upload_status", 500}} << "" << "e3.png"
                                      << "DropboxFile: " << true;
        QTest::newRow("hang") << QJsonObject{{"hang", 20}} << "" << "e5.png"
                              << "DropboxFile: " << true;
        QTest::newRow("missing file") << QJsonObject() << "" << "gone.png"
                                      << "DropboxFile: cannot read " << false;
        QTest::newRow("unreadable file") << QJsonObject() << "" << "e6.png"
                                         << "DropboxFile: cannot read " << false;
        QTest::newRow("folder inside archive unreadable")
            << QJsonObject() << "" << "" << "Could not build the archive" << false;
    }

    void errors()
    {
        QFETCH(QJsonObject, control);
        QFETCH(QString, token);
        QFETCH(QString, file);
        QFETCH(QString, errorHas);
        QFETCH(bool, uploadSent);
        standin_.setControl(control);
        // A short timeout makes the hang row fail fast, since every row must end within 10 s.
        pryx::setDropboxTimeout(1500);

        Setting *s = Setting::instance();
        QScopedPointer<DropboxAuth> other;
        DropboxAuth *account = account_;
        if (!token.isEmpty()) {
            s->setValue("drop_box_token_apiv2", token, true);
            other.reset(new DropboxAuth);
            s->setValue("drop_box_token_apiv2", standin_.token(), true);
            account = other.data();
        }
        QStringList files;
        // "gone.png" is never created, so the job finds no file.
        if (file == "gone.png")
            files << src_ + "/gone.png";
        else if (!file.isEmpty())
            files << source(file, 4000);
        else
            files << source("ok.bin", 100) << src_ + "/not-there.bin";
        const bool unreadable = QByteArray(QTest::currentDataTag()) == "unreadable file";
        // The file gets no permissions, and src_ is opened to other users so the unprivileged user
        // can reach the directory.
        if (unreadable) {
            QVERIFY(QFile::setPermissions(files.first(), QFileDevice::Permissions()));
            pryx::test::openPathForOthers(src_);
        }

        // Counts taken before the run, so later comparisons see only this row's requests.
        const int uploads = standin_.requests("/2/files/upload").size();
        const int shares = standin_.requests("/2/sharing/create_shared_link").size();
        QElapsedTimer t;
        t.start();
        Run run(account);
        if (unreadable) {
            // Root reads any file: the upload thread runs as a user that may
            // not (it takes the user of the thread that starts it).
            pryx::test::UnprivilegedScope user;
            QVERIFY(user.active());
            // Confirms, as the unprivileged user, that the file really cannot be opened.
            QVERIFY(!QFile(files.first()).open(QIODevice::ReadOnly));
            run.job->upload(files, false, 5);
        }
        // The unreadable row has already started its job, so it only waits. The other rows start
        // with after 5, the same value shareStepWithLink uses to open a mail, which no failing row
        // may do.
        QVERIFY(unreadable ? run.waitFinished() : run.go(files, false, 5));
        QCOMPARE(run.errors.size(), 1);
        QVERIFY2(run.errors.first().contains(errorHas), qPrintable(run.errors.first()));
        QVERIFY(run.links.isEmpty());
        QCOMPARE(standin_.requests("/2/files/upload").size() > uploads, uploadSent);
        QCOMPARE(standin_.requests("/2/sharing/create_shared_link").size(), shares);
        QVERIFY(t.elapsed() < 10000);
        // No share page with an empty link.
        QTest::qWait(50);
        QVERIFY(browser_.urls.isEmpty());
        // A failed named upload leaves nothing stored under that name.
        if (!file.isEmpty() && file != "gone.png")
            QVERIFY(!QFile::exists(stored(file)));
        if (!token.isEmpty()) {
            // The refused authorisation is gone: the account must be authorised again.
            QTRY_VERIFY(!account->isAuth());
            // The stored token is cleared as well, then set back for later slots.
            QVERIFY(s->getValue("drop_box_token_apiv2", true).toString().isEmpty());
            s->setValue("drop_box_token_apiv2", standin_.token(), true);
        }
    }

    // The file reached Dropbox, the shared link did not come: that is said,
    // with the file's name, and the job completes without a link or a share
    // step; nothing is reported as lost.
    void linkFailsAfterStore()
    {
        standin_.setControl({{"share_status", 500}});
        QStringList shown;
        // Captures the error window's text instead of showing it. The services are reset right
        // after the run, before any check can fail and leave them replaced.
        pryx::net::services().showError = [&shown](const QString &text) { shown << text; };
        const QString file = source("Stored Shot.png", 4000);
        Run run(account_);
        QVERIFY(run.go({file}, false, 5));
        pryx::net::resetServices();
        QCOMPARE(run.errors, QStringList());
        QVERIFY(run.links.isEmpty());
        // The job still ends normally, with "finished" as its last event.
        QCOMPARE(run.events.last(), QString("finished"));
        QCOMPARE(readFile(stored("Stored Shot.png"), "<missing>"), readFile(file, "<missing>"));
        QCOMPARE(shown, QStringList{"The file \"Stored Shot.png\" is stored in your Dropbox, but its "
                                    "link could not be made: HTTP 500 Internal Server Error. No link "
                                    "was copied."});
        QTest::qWait(50);
        QVERIFY(browser_.urls.isEmpty());
        // A failed share step does not log the account out.
        QVERIFY(account_->isAuth());
    }

    void notAuthorised()
    {
        Setting *s = Setting::instance();
        s->setValue("drop_box_token_apiv2", QString());
        DropboxAuth none;
        s->setValue("drop_box_token_apiv2", standin_.token(), true);
        const int uploads = standin_.requests("/2/files/upload").size();
        // An unauthorised account and no account at all both fail before "start", and neither
        // sends an upload request.
        for (DropboxAuth *account : {&none, static_cast<DropboxAuth *>(nullptr)}) {
            Run run(account);
            QVERIFY(run.go({source("na.png", 10)}));
            QCOMPARE(run.errors, QStringList{"Dropbox account is not auth"});
            QVERIFY(!run.events.contains("start"));
        }
        QCOMPARE(standin_.requests("/2/files/upload").size(), uploads);
    }

    void shareStepWithLink()
    {
        Run run(account_);
        // after 5 on a successful upload opens one mailto URL whose body starts with the link.
        QVERIFY(run.go({source("mail me.png", 100)}, false, 5));
        QTRY_COMPARE(browser_.urls.size(), 1);
        // Decoded so the link inside the body can be compared as plain text.
        const QString url = QUrl::fromPercentEncoding(browser_.urls.first().toEncoded());
        QVERIFY2(url.startsWith("mailto:?body=https://db.tt/mail"), qPrintable(url));
    }

    void logoutDuringUpload()
    {
        Setting *s = Setting::instance();
        // Settings of another upload type, which the logout must leave as they were.
        s->setValue("ftp_host", "ftp.example.test");
        s->setValue("ftp_user", "tester");
        DropboxAuth account;
        QVERIFY(account.isAuth());
        standin_.setControl({{"delay", 1}});
        const QString file = source("during logout.bin", 200000);
        Run run(&account);
        run.job->upload({file}, false, 0);
        QTRY_VERIFY_WITH_TIMEOUT(run.events.contains("start"), 5000);
        QTest::qWait(200);
        account.logout();
        account.authorization();   // a new client, and its listener
        QTest::qWait(50);
        QVERIFY(run.go({}, false, 0));  // already running: only waits
        // Exactly one outcome, an error or a link, and the file is still stored whole.
        QVERIFY(run.errors.size() + run.links.size() == 1);
        QCOMPARE(readFile(stored("during logout.bin"), "<unreadable>"), readFile(file, "<unreadable>"));
        QCOMPARE(s->getValue("ftp_host").toString(), QStringLiteral("ftp.example.test"));
        QCOMPARE(s->getValue("ftp_user").toString(), QStringLiteral("tester"));
        // Logout cleared the stored token, so it is set back for later slots.
        s->setValue("drop_box_token_apiv2", standin_.token(), true);
    }

    void deletedWhileRunning()
    {
        // The held request keeps the job busy until it is deleted.
        standin_.setControl({{"hang", 20}});
        auto *run = new Run(account_);
        QSignalSpy errors(run->job, &HandleDropboxUpload::error);
        run->job->upload({source("deleted.bin", 1000)}, false, 0);
        QTRY_VERIFY_WITH_TIMEOUT(run->events.contains("start"), 5000);
        QTest::qWait(200);
        QElapsedTimer t;
        t.start();
        delete run;   // cancels and waits for the thread
        // Deleting the Run must not wait out the hang, and must not report an error.
        QVERIFY(t.elapsed() < 5000);
        QCOMPARE(errors.count(), 0);
    }
};

QTEST_MAIN(TestDropboxUpload)
#include "tst_dropboxupload.moc"
