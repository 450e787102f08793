// Upload jobs against the HTTPS stand-in: the capture exchange, several files,
// folders and archives, the error table, cancellation and the share step.
#include "core/base/paths.h"
#include "core/base/servicehosts.h"
#include "core/base/setting.h"
#include "network/handlerupload.h"
#include "network/networkexchange.h"
#include "network/serviceputworker.h"
#include "network/uploadmodel.h"
#include "network/uploadservices.h"
#include "support/standin.h"
#include "support/testsupport.h"
#include "support/urlrecorder.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

using pryx::test::flushDeletes;
using pryx::test::StandIn;
using pryx::test::StandInRequest;
using pryx::test::TinyProxy;

// Counts deletions of every job made while it lives.
struct JobWatch {
    // Maps each tracked job to the number of times its destroyed signal has fired; track starts
    // every entry at 0.
    QMap<QObject *, int> freed;
    void track(QObject *job)
    {
        freed.insert(job, 0);
        // The connection has no context object, so the lambda still runs whenever the job is
        // destroyed; the watch must outlive that moment, which is why each test flushes deferred
        // deletes and checks before returning.
        QObject::connect(job, &QObject::destroyed, [this](QObject *o) { freed[o]++; });
    }
    // True only when every tracked job was destroyed exactly once: 0 means still alive and 2 means
    // a double delete, and both fail. An empty map gives true.
    bool allFreedOnce() const
    {
        for (int n : freed)
            if (n != 1)
                return false;
        return true;
    }
};

// Drives upload jobs through NetworkExchange and HandlerUpload against the local HTTPS server
// standIn, then checks both the server's request log and the signals the exchange emits.
class TestHandlerUpload : public QObject
{
    Q_OBJECT
    StandIn standIn;
    // Receives the URLs handed to QDesktopServices for https and mailto (registered in
    // initTestCase), so a share step is recorded instead of opened.
    pryx::test::UrlRecorder catcher;
    // Created once and parented to the test object, shared by every test through
    // services().uploadModel; cleanup requires it to hold no rows after each test.
    UploadModel *model = nullptr;
    // Scratch folder under the system temp path, wiped and recreated before each test.
    QString dir;

    // An empty in means dir. Parent folders are created first, so names with slashes such as
    // "2023/a.jpg" land in subfolders.
    QString makeFile(const QString &name, int size, const QString &in = QString())
    {
        const QString path = (in.isEmpty() ? dir : in) + '/' + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        // Random bytes give each file a distinct SHA-256, which tests use to match a file to the
        // body the server received.
        QByteArray data(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            data[i] = char(QRandomGenerator::global()->bounded(256));
        f.write(data);
        return path;
    }
    static QByteArray sha(const QByteArray &b)
    {
        return QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex();
    }
    static QByteArray fileSha(const QString &path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return sha(f.readAll());
    }
    // Filters the server log by method and path prefix. "/upload/drive/..." does not start with
    // "/drive/", so "POST" plus "/drive/v1/files" picks only the creation request and never a
    // transfer.
    QVector<StandInRequest> requestsOf(const QString &method, const QByteArray &prefix)
    {
        QVector<StandInRequest> out;
        for (const auto &r : standIn.requests())
            if (r.method == method && r.path.startsWith(prefix))
                out.append(r);
        return out;
    }
    // Waits until the model has no job (all completed or stopped) or the job failed.
    static bool waitEnd(QSignalSpy &complete, QSignalSpy &errors, QSignalSpy &offline, int ms = 15000)
    {
        // Returns as soon as any of the three spies fired; complete is the model-wide signal, so
        // it also fires when a list ends in failure.
        return QTest::qWaitFor([&] { return complete.count() + errors.count() + offline.count() > 0; }, ms);
    }

private slots:
    // Settings writes are done before the application object goes.
    void cleanupTestCase() { QVERIFY(Setting::instance()->flush()); }
    // Runs once: points the Api service at the local server and installs the services() hooks that
    // supply the User-agent title, the authorisation state, the "tok-1" bearer token and the
    // shared model.
    void initTestCase()
    {
        QVERIFY2(standIn.start(), qPrintable(standIn.error()));
        model = new UploadModel(this);
        pryx::setServiceHostOverride(pryx::Service::Api, standIn.host());
        pryx::net::services().appTitle = [] { return QStringLiteral("Pryx 3.0.48"); };
        pryx::net::services().isAuth = [] { return true; };
        pryx::net::services().token = [] { return QStringLiteral("tok-1"); };
        pryx::net::services().uploadModel = [this] { return model; };
        // Slot "open" on catcher gets every https and mailto URL passed to
        // QDesktopServices::openUrl.
        QDesktopServices::setUrlHandler("https", &catcher, "open");
        QDesktopServices::setUrlHandler("mailto", &catcher, "open");
        dir = QDir::tempPath() + "/up";
        QDir().mkpath(dir);
    }
    // Resets per-test state: no server script, an empty log, a 60 s transfer timeout, no proxy, no
    // short link and a fresh scratch folder. The clipboard is cleared so captureUpload sees only
    // its own link.
    void init()
    {
        standIn.setScript({});
        standIn.clearLog();
        catcher.urls.clear();
        pryx::net::services().transferTimeoutMs = 60000;
        Setting::instance()->setValue("useProxy", "false");
        Setting::instance()->setValue("shortLink", "false");
        Setting::instance()->setValue("type_upload", "pryx");
        Setting::instance()->setValue("max_post_size", "1000000000");
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        QGuiApplication::clipboard()->clear();
    }
    // Deferred deletes run first, so jobs removed on their last signal are gone before the model
    // is checked for leftover rows.
    void cleanup()
    {
        flushDeletes();
        QCOMPARE(model->rowCount(), 0);
    }

    // One capture, exchange by exchange.
    void captureUpload()
    {
        // 300000 bytes and a name with a space, which must appear as %20 in the extended
        // Content-Disposition form checked below.
        const QString path = makeFile("capture shot.png", 300000);
        NetworkExchange ex;
        JobWatch watch;
        QStringList seenAtLink;
        QString clipboardAtLink;
        // Runs at readyLink: it puts the link on the clipboard and snapshots the methods the
        // server has logged so far, proving the link exists before the PUT starts.
        connect(&ex, &NetworkExchange::readyLink, this, [&](const QString &link) {
            QGuiApplication::clipboard()->setText(link);
            clipboardAtLink = QGuiApplication::clipboard()->text();
            for (const auto &r : standIn.requests())
                seenAtLink << r.method;
        });
        QSignalSpy links(&ex, &NetworkExchange::readyLink);
        QSignalSpy errors(&ex, &NetworkExchange::error);
        QSignalSpy offline(&ex, &NetworkExchange::internetNotAvailable);
        QSignalSpy complete(model, &UploadModel::uploadComplete);
        Setting::instance()->setValue("shortLink", "true");
        // The quotes in the description must come out JSON-escaped in the create body;
        // AfterTwitter makes the finished job open a share URL that catcher records.
        ex.uploadFile(path, "My \"shot\"", HandlerUpload::AfterTwitter);
        // The job is in the exchange's list right after the call returns, before any network
        // activity.
        QCOMPARE(ex.jobs().size(), 1);
        HandlerUpload *job = ex.jobs().first();
        watch.track(job);
        QSignalSpy progress(job, &HandlerUpload::uploadProgress);
        QVERIFY(waitEnd(complete, errors, offline));
        QCOMPARE(errors.count(), 0);
        QCOMPARE(offline.count(), 0);
        QCOMPARE(complete.count(), 1);

        const auto reqs = standIn.requests();
        // Exactly two requests: the create POST that yields the id and link, then one PUT with the
        // bytes.
        QCOMPARE(reqs.size(), 2);
        const StandInRequest &create = reqs[0];
        QCOMPARE(create.method, QStringLiteral("POST"));
        QCOMPARE(create.path, QByteArray("/drive/v1/files?fields=id,alternateLink,selfLink&direct=1"));
        QCOMPARE(create.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(create.header("User-agent"), QByteArray("Pryx 3.0.48"));
        QCOMPARE(create.header("Authorization"), QByteArray("Bearer tok-1"));
        QCOMPARE(create.body, QByteArray("{\"description\":\"My \\\"shot\\\"\",\"mimeType\":\"image/vnd.pryx.screenshot\"}"));

        QCOMPARE(links.count(), 1);
        const QString link = links[0][0].toString();
        // created is the id the server assigned to the POST; the link is built from the server
        // host and that id.
        QCOMPARE(link, QStringLiteral("https://%1/s/%2").arg(standIn.host(), create.created));
        QCOMPARE(clipboardAtLink, link);
        QCOMPARE(seenAtLink, QStringList{"POST"});   // link known before any byte is sent

        const StandInRequest &put = reqs[1];
        QCOMPARE(put.method, QStringLiteral("PUT"));
        // The PUT targets the id from the create reply, so the two requests must run in that
        // order.
        QCOMPARE(put.path, "/upload/drive/v1/files/" + create.created.toUtf8() + "?fields=id");
        QCOMPARE(put.header("Content-Disposition"), QByteArray("attachment; filename*=UTF-8'ru'capture%20shot.png"));
        QCOMPARE(put.header("Authorization"), QByteArray("Bearer tok-1"));
        // Size and hash of the received body match the file byte for byte.
        QCOMPARE(put.size, qint64(300000));
        QCOMPARE(put.sha256, fileSha(path));

        QVERIFY(progress.count() >= 1);
        // The last progress report is 300000 of 300000, the whole file.
        QCOMPARE(progress.last()[0].toLongLong(), 300000ll);
        QCOMPARE(progress.last()[1].toLongLong(), 300000ll);

        QCOMPARE(catcher.urls.size(), 1);
        QCOMPARE(catcher.urls[0].toEncoded(),
                 "https://twitter.com/intent/tweet?url=" + QUrl::toPercentEncoding(link));

        // The job leaves the exchange's list on completion, but its deletion is deferred;
        // flushDeletes runs it so the watch can count one destruction.
        QVERIFY(ex.jobs().isEmpty());
        flushDeletes();
        QVERIFY(watch.allFreedOnce());
    }

    // Seven files: five transfers at once, then one more per finished one.
    void sevenFiles()
    {
        // Sizes 20001 to 20007, so every file differs.
        QStringList files;
        for (int i = 1; i <= 7; ++i)
            files << makeFile(QStringLiteral("file %1.txt").arg(i), 20000 + i);
        // Each upload POST is delayed 0.4 s, so transfers overlap long enough for the server to
        // see the concurrency limit.
        standIn.setScript(QJsonArray{QJsonObject{{"method", "POST"}, {"path", "^/upload/"}, {"delay", 0.4}}});
        NetworkExchange ex;
        JobWatch watch;
        QSignalSpy errors(&ex, &NetworkExchange::error);
        QSignalSpy offline(&ex, &NetworkExchange::internetNotAvailable);
        QSignalSpy complete(model, &UploadModel::uploadComplete);
        ex.uploadFiles(files);
        HandlerUpload *job = ex.jobs().first();
        watch.track(job);
        // One job carries all seven files and reports completion once for the whole set.
        QSignalSpy jobComplete(job, qOverload<HandlerUpload *>(&HandlerUpload::uploadComplete));
        QVERIFY(waitEnd(complete, errors, offline));
        QCOMPARE(errors.count() + offline.count(), 0);
        QCOMPARE(jobComplete.count(), 1);

        const auto create = requestsOf("POST", "/drive/v1/files");
        QCOMPARE(create.size(), 1);
        // Several files first create a folder with the folder mime type; each file is then POSTed
        // into it with parent=<folder id>.
        QCOMPARE(create[0].body, QByteArray("{\"mimeType\":\"application/vnd.pryx.folder\"}"));
        const auto posts = requestsOf("POST", "/upload/");
        QCOMPARE(posts.size(), 7);
        int maxInFlight = 0;
        QSet<QByteArray> got;
        for (const auto &p : posts) {
            // inflight is the server's count of concurrent requests when this one arrived. With
            // seven delayed files the first five overlap, giving 5, and files six and seven start
            // only as slots free.
            maxInFlight = qMax(maxInFlight, p.inflight);
            QCOMPARE(p.path, "/upload/drive/v1/files?fields=id&parent=" + create[0].created.toUtf8());
            QCOMPARE(p.header("Content-Type"), QByteArray("application/octet-stream"));
            // Name and hash are joined so each file's disposition and content must match together;
            // the several-files form keeps the plain filename= text, spaces included.
            got.insert(p.header("Content-Disposition") + " " + p.sha256);
        }
        QCOMPARE(maxInFlight, 5);
        for (const QString &f : files)
            QVERIFY(got.contains("attachment; filename=" + QFileInfo(f).fileName().toUtf8() + " " + fileSha(f)));
        flushDeletes();
        QVERIFY(watch.allFreedOnce());
    }

    // A folder is sent file by file; with "-z" as one archive with relative names.
    void folderAndZip()
    {
        // A nested file, a top-level file and an empty subfolder test how folder structure is
        // handled.
        const QString photos = dir + "/Photos";
        const QString a = makeFile("2023/a.jpg", 5000, photos);
        const QString b = makeFile("b.txt", 3000, photos);
        QDir().mkpath(photos + "/empty");
        NetworkExchange ex;
        JobWatch watch;
        QSignalSpy errors(&ex, &NetworkExchange::error);
        QSignalSpy offline(&ex, &NetworkExchange::internetNotAvailable);
        QSignalSpy complete(model, &UploadModel::uploadComplete);

        // A plain folder upload sends only its two files, and the empty folder sends nothing.
        // Hashes are compared as a set because the order of parallel transfers is not fixed.
        ex.uploadFiles({photos});
        watch.track(ex.jobs().first());
        QVERIFY(waitEnd(complete, errors, offline));
        QCOMPARE(errors.count() + offline.count(), 0);
        auto posts = requestsOf("POST", "/upload/");
        QCOMPARE(posts.size(), 2);
        QSet<QByteArray> shas{posts[0].sha256, posts[1].sha256};
        QCOMPARE(shas, (QSet<QByteArray>{fileSha(a), fileSha(b)}));

        // The exchange is reused, so the log and the completion spy are reset between the two
        // rounds.
        standIn.clearLog();
        complete.clear();
        ex.uploadDataZip({photos});
        HandlerUpload *job = ex.jobs().first();
        watch.track(job);
        // The archive is built only after the create request returned a link (cancelDuringArchive
        // waits for readyLink before seeing isArchiving true), so straight after the call it is
        // not archiving.
        QVERIFY(job->isArchiving() == false);
        QVERIFY(waitEnd(complete, errors, offline));
        QCOMPARE(errors.count() + offline.count(), 0);
        const auto create = requestsOf("POST", "/drive/v1/files");
        QCOMPARE(create.size(), 1);
        // An archive goes up as one file, so the create body is empty, like a single user file.
        QCOMPARE(create[0].body, QByteArray());   // an archive: no members
        const auto puts = requestsOf("PUT", "/upload/");
        QCOMPARE(puts.size(), 1);
        // Only the start ("Photos" plus a space) and the ".zip" end are fixed; the part between is
        // not checked.
        QVERIFY2(puts[0].header("Content-Disposition").startsWith("attachment; filename*=UTF-8'ru'Photos%20"),
                 puts[0].header("Content-Disposition").constData());
        QVERIFY(puts[0].header("Content-Disposition").endsWith(".zip"));

        // The received PUT body is written to disk so QuaZip can open it as an archive.
        const QString got = dir + "/got.zip";
        QFile out(got);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(puts[0].body);
        out.close();
        QuaZip zip(got);
        QVERIFY(zip.open(QuaZip::mdUnzip));
        QStringList names = zip.getFileNameList();
        names.sort();
        // Entries are relative to the folder's parent, folders appear as entries ending in "/",
        // and the empty folder is kept.
        QCOMPARE(names, (QStringList{"Photos/", "Photos/2023/", "Photos/2023/a.jpg", "Photos/b.txt", "Photos/empty/"}));
        QVERIFY(zip.setCurrentFile("Photos/2023/a.jpg"));
        QuaZipFile entry(&zip);
        QVERIFY(entry.open(QIODevice::ReadOnly));
        QCOMPARE(sha(entry.readAll()), fileSha(a));
        entry.close();
        zip.close();
        // An external "unzip -t" checks the archive is valid for another tool; the test needs
        // unzip on PATH.
        QProcess unzip;
        unzip.start("unzip", {"-t", got});
        QVERIFY(unzip.waitForFinished(10000));
        QCOMPARE(unzip.exitCode(), 0);
        flushDeletes();
        QVERIFY(watch.allFreedOnce());
    }

    // Loose files are zipped under a name beginning with their folder's name ("up", the last part
    // of dir) followed by a space. Entries sit at the archive root with no folder prefix.
    void zipOfFiles()
    {
        const QString a = makeFile("one.txt", 100);
        const QString b = makeFile("two.bin", 200);
        NetworkExchange ex;
        QSignalSpy errors(&ex, &NetworkExchange::error);
        QSignalSpy offline(&ex, &NetworkExchange::internetNotAvailable);
        QSignalSpy complete(model, &UploadModel::uploadComplete);
        ex.uploadDataZip({a, b});
        QVERIFY(waitEnd(complete, errors, offline));
        QCOMPARE(errors.count() + offline.count(), 0);
        const auto puts = requestsOf("PUT", "/upload/");
        QCOMPARE(puts.size(), 1);
        QVERIFY(puts[0].header("Content-Disposition").startsWith("attachment; filename*=UTF-8'ru'up%20"));
        const QString got = dir + "/got.zip";
        QFile out(got);
        out.open(QIODevice::WriteOnly);
        out.write(puts[0].body);
        out.close();
        QuaZip zip(got);
        QVERIFY(zip.open(QuaZip::mdUnzip));
        QStringList names = zip.getFileNameList();
        names.sort();
        QCOMPARE(names, (QStringList{"one.txt", "two.bin"}));
    }

    // Every failure gives its text (a capture's with its file, so that it can
    // be saved) or the offline signal; nothing completes. The failed job
    // leaves the list and is freed; the list's end says nothing completed.
    void errorTable_data()
    {
        // type picks the route (capture or files), text is the expected message, and linked says
        // whether the create step succeeded and a link was emitted before the failure.
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");      // empty: internetNotAvailable
        QTest::addColumn<bool>("linked");
        // Helpers that bind a rule to the create POST or to the transfer PUT.
        auto create = [](QJsonObject o) { o["method"] = "POST"; o["path"] = "^/drive/v1/files"; return o; };
        auto put = [](QJsonObject o) { o["method"] = "PUT"; o["path"] = "^/upload/"; return o; };
        // Rows alternate between the two types so both signal routes are covered:
        // captureNotUploaded for a capture, error for files.
        const int screen = HandlerUpload::UploadScreen, files = HandlerUpload::UploadFiles;
        QTest::newRow("create 400") << create({{"status", 400}}) << files << "Protocol invalid operation" << false;
        QTest::newRow("create 401") << create({{"status", 401}}) << screen << "Authentication required" << false;
        QTest::newRow("create 403") << create({{"status", 403}}) << files << "Content access denied" << false;
        QTest::newRow("create 404") << create({{"status", 404}}) << files << "Content not found" << false;
        QTest::newRow("create 500") << create({{"status", 500}}) << files << "Uncknown error" << false;
        QTest::newRow("create 503") << create({{"status", 503}}) << screen << "Uncknown error" << false;
        // A closed connection yields no text: it is reported through internetNotAvailable.
        QTest::newRow("create closed") << create({{"close", true}}) << files << "" << false;
        // A time-out is named (the quiet time of 700 ms counts as 1 s).
        const QString timedOut = standIn.host() + " did not answer within 1 s";
        // "never" holds the request with no answer, so only the job's timeout ends it.
        QTest::newRow("create timeout") << create({{"hold", "never"}}) << screen << timedOut << false;
        QTest::newRow("create empty") << create({{"status", 200}, {"body", ""}}) << screen
                                      << "The server sent an invalid reply" << false;
        QTest::newRow("create not json") << create({{"status", 200}, {"body", "<html/>"}}) << files
                                         << "The server sent an invalid reply" << false;
        QTest::newRow("create no id") << create({{"status", 200}, {"body", "{\"alternateLink\":\"https://l\"}"}})
                                      << files << "The server sent an invalid reply" << false;
        QTest::newRow("create no link") << create({{"status", 200}, {"body", "{\"id\":\"x\"}"}})
                                        << files << "The server sent an invalid reply" << false;
        // A redirect is not followed and counts as an invalid reply like the malformed bodies
        // above.
        QTest::newRow("create redirect") << create({{"redirect", "https://127.0.0.1:1/elsewhere"}, {"body", ""}})
                                         << files << "The server sent an invalid reply" << false;
        // PUT rows are linked because the create step succeeded and readyLink fired before the
        // transfer failed.
        QTest::newRow("put 500") << put({{"status", 500}}) << files << "Uncknown error" << true;
        QTest::newRow("put 413") << put({{"status", 413}}) << screen << "Unknown content" << true;
        QTest::newRow("put closed") << put({{"close", true}}) << files << "" << true;
        QTest::newRow("put timeout") << put({{"hold", "never"}}) << files << timedOut << true;
    }
    void errorTable()
    {
        QFETCH(QJsonObject, rule);
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(bool, linked);
        // 700 ms keeps the hold-never rows short; the existing comment explains the "1 s" in their
        // text.
        pryx::net::services().transferTimeoutMs = 700;
        standIn.setScript(QJsonArray{rule});
        const QString path = makeFile("f.png", 1000);
        const bool screen = type == HandlerUpload::UploadScreen;
        NetworkExchange ex;
        JobWatch watch;
        QSignalSpy errors(&ex, &NetworkExchange::error);
        QSignalSpy offline(&ex, &NetworkExchange::internetNotAvailable);
        QSignalSpy notUploaded(&ex, &NetworkExchange::captureNotUploaded);
        QSignalSpy links(&ex, &NetworkExchange::readyLink);
        QSignalSpy dropped(&ex, &NetworkExchange::linkDropped);
        QSignalSpy complete(model, &UploadModel::uploadComplete);
        // Capture rows ask for a mail share, so the failure must also suppress the share step
        // (catcher stays empty).
        if (screen)
            ex.uploadFile(path, QString(), HandlerUpload::AfterMail);
        else
            ex.uploadFiles({path});
        HandlerUpload *job = ex.jobs().first();
        watch.track(job);
        QSignalSpy jobComplete(job, qOverload<HandlerUpload *>(&HandlerUpload::uploadComplete));
        QSignalSpy jobFailed(job, &HandlerUpload::uploadFailed);
        // The wait is on the model's end-of-list signal, which comes even when the job fails.
        QVERIFY(QTest::qWaitFor([&] { return complete.count() > 0; }, 15000));
        // A short grace period lets any late, unwanted signal arrive before the counts are
        // checked.
        QTest::qWait(200);
        QCOMPARE(jobComplete.count(), 0);
        QCOMPARE(jobFailed.count(), 1);
        if (text.isEmpty()) {
            QCOMPARE(offline.count(), 1);
            // The offline signal carries the capture's path for a capture and an empty string for
            // files.
            QCOMPARE(offline[0][0].toString(), screen ? path : QString());
            QCOMPARE(errors.count() + notUploaded.count(), 0);
        } else if (screen) {
            QCOMPARE(notUploaded.count(), 1);
            // captureNotUploaded carries the text and the capture's path, so the file can be
            // offered for saving.
            QCOMPARE(notUploaded[0][0].toString(), text);
            QCOMPARE(notUploaded[0][1].toString(), path);
            QCOMPARE(errors.count() + offline.count(), 0);
        } else {
            QCOMPARE(errors.count(), 1);
            QCOMPARE(errors[0][0].toString(), text);
            QCOMPARE(offline.count() + notUploaded.count(), 0);
        }
        QCOMPARE(links.count(), linked ? 1 : 0);
        for (const auto &l : links)
            QVERIFY(!l[0].toString().isEmpty());
        // The link of the failed job is withdrawn.
        QCOMPARE(dropped.count(), linked ? 1 : 0);
        // The dropped link is the same one readyLink announced.
        if (linked)
            QCOMPARE(dropped[0][0].toString(), links[0][0].toString());
        // A failure at the create step must stop the job before any PUT is sent.
        if (!linked)
            QVERIFY(requestsOf("PUT", "/upload/").isEmpty());
        QVERIFY(catcher.urls.isEmpty());
        // Gone from both lists, freed once, without a Cancel; the list's end
        // completed nothing.
        QCOMPARE(complete.count(), 1);
        QVERIFY(model->roundEndedWithoutCompletion());
        QCOMPARE(model->rowCount(), 0);
        QVERIFY(ex.jobs().isEmpty());
        flushDeletes();
        QVERIFY(watch.allFreedOnce());
        // Lets the held request go so it cannot answer into the next row, then clears the script.
        standIn.release("never");
        standIn.setScript({});
    }

    void connectionRefused()
    {
        // freePort gives a local port with nothing listening, so the create request is refused.
        const QString closed = QStringLiteral("127.0.0.1:%1").arg(pryx::test::freePort());
        pryx::setServiceHostOverride(pryx::Service::Api, closed);
        NetworkExchange ex;
        QSignalSpy errors(&ex, &NetworkExchange::error);
        QSignalSpy offline(&ex, &NetworkExchange::internetNotAvailable);
        QSignalSpy complete(model, &UploadModel::uploadComplete);
        ex.uploadFiles({makeFile("f.txt", 10)});
        QVERIFY(waitEnd(complete, errors, offline));
        // The override is restored before the first QCOMPARE, because a failing check returns
        // early and would leave later tests pointed at a closed port.
        pryx::setServiceHostOverride(pryx::Service::Api, standIn.host());
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors[0][0].toString(), QStringLiteral("Connection refused"));
        QCOMPARE(offline.count(), 0);
        // QTRY waits, since the end-of-list signal may come after the error.
        QTRY_COMPARE(complete.count(), 1);
        QVERIFY(ex.jobs().isEmpty());
    }

    // One file of several fails: one error, no completion, no more transfers.
    void severalFilesOneFails()
    {
        QStringList files;
        for (int i = 0; i < 7; ++i)
            files << makeFile(QStringLiteral("m%1.txt").arg(i), 1000);
        // Rules apply in order: the first upload POST gets 500 once ("times" 1), and every later
        // one is delayed 0.3 s.
        standIn.setScript(QJsonArray{
            QJsonObject{{"method", "POST"}, {"path", "^/upload/"}, {"status", 500}, {"times", 1}},
            QJsonObject{{"method", "POST"}, {"path", "^/upload/"}, {"delay", 0.3}}});
        NetworkExchange ex;
        QSignalSpy errors(&ex, &NetworkExchange::error);
        QSignalSpy offline(&ex, &NetworkExchange::internetNotAvailable);
        QSignalSpy complete(model, &UploadModel::uploadComplete);
        ex.uploadFiles(files);
        HandlerUpload *job = ex.jobs().first();
        QSignalSpy jobComplete(job, qOverload<HandlerUpload *>(&HandlerUpload::uploadComplete));
        QVERIFY(waitEnd(complete, errors, offline));
        // 800 ms is longer than the 0.3 s delay, so any transfer wrongly started after the failure
        // would show in the log.
        QTest::qWait(800);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(jobComplete.count(), 0);
        // The list's end comes once, and completed nothing.
        QCOMPARE(complete.count(), 1);
        QVERIFY(model->roundEndedWithoutCompletion());
        // With seven files and five slots, only the first batch can have started; more than 5
        // would mean transfers went on after the error.
        QVERIFY(requestsOf("POST", "/upload/").size() <= 5);   // nothing started after the failure
    }

    // Cancel while the transfer waits on the server, over libcurl (no proxy)
    // and over Qt's stack (behind a proxy): the same stop either way, with no
    // error and no share step after it.
    // A capture the program wrote to its temporary folder leaves it once it
    // went up or its upload was stopped; after a failure it stays for the
    // save question. A file elsewhere is never removed.
    void captureFileAfterItsUpload_data()
    {
        // end is how the upload finishes, temporary puts the capture in pryx::tmpPath() instead of
        // dir, and kept is whether the file must still exist afterwards.
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("temporary");
        QTest::addColumn<bool>("kept");
        QTest::newRow("uploaded") << "uploaded" << true << false;
        QTest::newRow("stopped") << "stopped" << true << false;
        QTest::newRow("refused by the server") << "refused" << true << true;
        QTest::newRow("uploaded from elsewhere") << "uploaded" << false << true;
    }
    void captureFileAfterItsUpload()
    {
        QFETCH(QString, end);
        QFETCH(bool, temporary);
        QFETCH(bool, kept);
        // "refused" fails the PUT with 500; "stopped" holds the PUT until it is released.
        if (end == "refused")
            standIn.setScript(QJsonArray{QJsonObject{{"method", "PUT"}, {"status", 500}}});
        else if (end == "stopped")
            standIn.setScript(QJsonArray{QJsonObject{{"method", "PUT"}, {"hold", "cancel"}}});
        const QString path = makeFile(QStringLiteral("1700000000000.png"), 5000, temporary ? pryx::tmpPath() : dir);
        NetworkExchange ex;
        QSignalSpy links(&ex, &NetworkExchange::readyLink);
        QSignalSpy complete(model, &UploadModel::uploadComplete);
        ex.uploadFile(path, QString(), HandlerUpload::AfterNone);
        // The capture must still exist while its PUT is held; only then is the upload stopped and
        // the held request released.
        if (end == "stopped") {
            QVERIFY(links.wait(10000));
            QTest::qWait(200);
            QVERIFY(QFile::exists(path));
            ex.stopUploads();
            standIn.release("cancel");
        }
        QVERIFY(QTest::qWaitFor([&] { return complete.count() > 0; }, 15000));
        flushDeletes();
        // Existence after the end must match the row: removed only for a temporary capture that
        // went up or was stopped.
        QCOMPARE(QFile::exists(path), kept);
        // Removed anyway so the next row starts without it.
        QFile::remove(path);
        standIn.setScript({});
    }

    void cancelDuringTransfer_data()
    {
        QTest::addColumn<bool>("viaProxy");
        QTest::newRow("libcurl") << false;
        QTest::newRow("behind a proxy") << true;
    }
    // The same cancel runs without a proxy and through TinyProxy; only the proxy settings differ
    // between rows.
    void cancelDuringTransfer()
    {
        QFETCH(bool, viaProxy);
        TinyProxy proxy;
        if (viaProxy) {
            QVERIFY2(proxy.start(), qPrintable(proxy.error()));
            Setting::instance()->setValue("useProxy", "true");
            Setting::instance()->setValue("proxy_host", "127.0.0.1");
            Setting::instance()->setValue("proxy_port", QString::number(proxy.port()));
        }
        // The PUT is held until released, so the stop always lands mid-transfer.
        standIn.setScript(QJsonArray{QJsonObject{{"method", "PUT"}, {"hold", "cancel"}}});
        NetworkExchange ex;
        JobWatch watch;
        QSignalSpy complete(model, &UploadModel::uploadComplete);
        QSignalSpy links(&ex, &NetworkExchange::readyLink);
        QSignalSpy errors(&ex, &NetworkExchange::error);
        QSignalSpy offline(&ex, &NetworkExchange::internetNotAvailable);
        // AfterFacebook would open a share URL on success, so an empty catcher shows that the stop
        // skipped the share step.
        ex.uploadFile(makeFile("c.png", 200000), "d", HandlerUpload::AfterFacebook);
        HandlerUpload *job = ex.jobs().first();
        watch.track(job);
        QSignalSpy stopped(job, &HandlerUpload::uploadStoped);
        // Waiting for the link and another 200 ms gives the PUT time to reach the server and be
        // held.
        QVERIFY(links.wait(10000));
        QTest::qWait(200);
        ex.stopUploads();
        // uploadStoped fires inside stopUploads, and the job leaves the list at once, before the
        // server lets the request go.
        QCOMPARE(stopped.count(), 1);
        QVERIFY(ex.jobs().isEmpty());
        standIn.release("cancel");
        QTest::qWait(300);
        flushDeletes();
        QVERIFY(watch.allFreedOnce());
        // Removing the last job ends the list, so the model signals its end once.
        QCOMPARE(complete.count(), 1);   // the last job gone: the list is over
        QVERIFY(catcher.urls.isEmpty());
        QCOMPARE(errors.count(), 0);
        QCOMPARE(offline.count(), 0);
    }

    // Cancel while the archive task runs: the job is freed after the task ended.
    void cancelDuringArchive()
    {
        // 40 << 20 is 41943040 bytes, large enough that archiving still runs when the stop
        // arrives.
        const QString big = makeFile("big.bin", 40 << 20);
        NetworkExchange ex;
        JobWatch watch;
        QSignalSpy links(&ex, &NetworkExchange::readyLink);
        ex.uploadDataZip({big, makeFile("small.txt", 10)});
        HandlerUpload *job = ex.jobs().first();
        watch.track(job);
        QSignalSpy stopped(job, &HandlerUpload::uploadStoped);
        QVERIFY(links.wait(10000));
        QVERIFY(job->isArchiving());
        ex.stopUploads();
        // uploadStoped may come during stopUploads or only once the archive task ends; it must not
        // come twice.
        QVERIFY(stopped.count() == 0 || stopped.count() == 1);
        // Flushes deferred deletes until the job is freed, for up to 10 s, because the job may be
        // deleted only after the task ended.
        QVERIFY(QTest::qWaitFor([&] { flushDeletes(); return watch.freed.value(job) == 1; }, 10000));
        QCOMPARE(stopped.count(), 1);
        QVERIFY(requestsOf("PUT", "/upload/").isEmpty());
        // The unfinished archive must not be left in the temporary folder.
        QVERIFY(QDir(pryx::tmpPath()).entryList({"*.zip"}).isEmpty());
        QVERIFY(watch.allFreedOnce());
    }

    void archiveFailure_data()
    {
        QTest::addColumn<bool>("blockTmp");   // a file where the temporary folder goes
        // Two ways to make archiving fail: the temporary folder cannot be created, or a listed
        // file does not exist.
        QTest::newRow("no temporary folder") << true;
        QTest::newRow("entry gone") << false;
    }
    // An archive that cannot be written: one error, no transfer, no archive
    // left; the job leaves the list and is freed.
    void archiveFailure()
    {
        // With blockTmp the temporary folder is removed and a plain file named "tmp" is created
        // under dataPath(), and it stays until removed after the wait.
        QFETCH(bool, blockTmp);
        QStringList files{makeFile("a.txt", 1000)};
        if (blockTmp) {
            QDir(pryx::tmpPath()).removeRecursively();
            QFile blocker(pryx::dataPath() + "tmp");
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        } else {
            // The second entry names a file that was never created.
            files << dir + "/gone.txt";
        }
        NetworkExchange ex;
        JobWatch watch;
        QSignalSpy errors(&ex, &NetworkExchange::error);
        QSignalSpy offline(&ex, &NetworkExchange::internetNotAvailable);
        QSignalSpy complete(model, &UploadModel::uploadComplete);
        ex.uploadDataZip(files);
        QCOMPARE(ex.jobs().size(), 1);
        HandlerUpload *job = ex.jobs().first();
        watch.track(job);
        // archivingAtError records isArchiving at the moment error fires; it must be false, so the
        // archive state ends before the error is reported.
        bool archivingAtError = true;
        connect(job, &HandlerUpload::error, this, [&] { archivingAtError = job->isArchiving(); });
        const bool ended = waitEnd(complete, errors, offline);
        QTest::qWait(300);
        // The blocking file is removed before any QVERIFY, because a failing check returns early
        // and would leave later tests unable to use the temporary folder.
        if (blockTmp)
            QFile::remove(pryx::dataPath() + "tmp");
        QVERIFY(ended);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors[0][0].toString(), QStringLiteral("Could not create the archive"));
        QCOMPARE(offline.count(), 0);
        QVERIFY(!archivingAtError);
        QVERIFY(requestsOf("PUT", "/upload/").isEmpty());
        // Neither transfer form (PUT for one file, POST for several) may reach the server.
        QVERIFY(requestsOf("POST", "/upload/").isEmpty());
        QVERIFY(QDir(pryx::tmpPath()).entryList({"*.zip"}).isEmpty());
        QCOMPARE(model->rowCount(), 0);
        QVERIFY(ex.jobs().isEmpty());
        flushDeletes();
        QVERIFY(watch.allFreedOnce());
    }

    // Cancel just as the worker thread ends (an FTP job without a host ends at
    // once): every job still ends with uploadStoped and is freed. The moment
    // of the cancel is swept across the thread's short life.
    void cancelAsWorkerEnds()
    {
        // An empty FTP host makes the job end at once, so the stop races the end of the worker
        // thread.
        Setting::instance()->setValue("ftp_host", "");
        Setting::instance()->setValue("is_ftp_error_upload_pryx", "false");
        const QString file = makeFile("w.txt", 10);
        JobWatch watch;
        int stopped = 0;
        QElapsedTimer spin;
        for (int i = 0; i < 3000; ++i) {
            // No parent: each job owns itself and must be freed by its own end path.
            auto *job = new HandlerUpload(HandlerUpload::TargetFtp, nullptr);
            watch.track(job);
            connect(job, &HandlerUpload::uploadStoped, this, [&stopped] { ++stopped; });
            job->uploadData({file}, HandlerUpload::AfterNone, HandlerUpload::UploadFiles);
            // Wait = (i % 300) × 500 ns; i = 0 gives 0, i = 299 gives 149500 ns, and each value
            // recurs 10 times over the 3000 rounds.
            const qint64 waitNs = (i % 300) * 500;   // 0 to 150 us
            spin.start();
            // A busy wait holds the delay at this fine scale without running the event loop in
            // between.
            while (spin.nsecsElapsed() < waitNs) {
            }
            job->stopUpload();
            QDeadlineTimer deadline(5000);
            // Polls for up to 5 s, running deferred deletes between 20 µs sleeps, until this job
            // has been freed.
            while (watch.freed.value(job) == 0 && !deadline.hasExpired()) {
                flushDeletes();
                QThread::usleep(20);
            }
            QVERIFY2(watch.freed.value(job) == 1, qPrintable(QStringLiteral("job %1 never ended").arg(i)));
        }
        // Together with the freed counts, every one of the 3000 jobs emitted uploadStoped and was
        // destroyed exactly once.
        QCOMPARE(stopped, 3000);
        QVERIFY(watch.allFreedOnce());
    }

    // The owner going away while an archive is written waits for the task.
    void destroyDuringArchive()
    {
        // 30 << 20 is 31457280 bytes, so the archive task still runs when the exchange is deleted.
        const QString big = makeFile("big2.bin", 30 << 20);
        auto *ex = new NetworkExchange;
        QSignalSpy links(ex, &NetworkExchange::readyLink);
        ex->uploadDataZip({big});
        QVERIFY(links.wait(10000));
        HandlerUpload *job = ex->jobs().first();
        QVERIFY(job->isArchiving());
        delete ex;   // must not leave the task writing into a freed job
        // Runs any queued events left by the deletion before the model entry is removed.
        QCoreApplication::processEvents();
        // Removes the leftover row so cleanup's empty-model check holds.
        model->removeItem(job);   // the model's entry of the freed job (pointer only)
    }

    void shareUrls_data()
    {
        // action is the share choice and url the encoded URL expected; an empty url means no share
        // URL.
        QTest::addColumn<int>("action");
        QTest::addColumn<QByteArray>("url");
        const QByteArray l = "https%3A%2F%2Fx.io%2Fs%2Fa%3Fb%3D1%26c%3D2";
        QTest::newRow("facebook") << 1 << "https://www.facebook.com/sharer/sharer.php?src=pluso&u=" + l;
        QTest::newRow("ok") << 2 << "https://connect.ok.ru/dk?st.cmd=addShare&st._surl=" + l;
        QTest::newRow("vk") << 3 << "https://vk.com/share.php?url=" + l;
        QTest::newRow("twitter") << 4 << "https://twitter.com/intent/tweet?url=" + l;
        QTest::newRow("mail") << 5 << "mailto:?body=" + l;
        // Action 0 and an unknown action such as 9 both give an empty URL.
        QTest::newRow("none") << 0 << QByteArray();
        QTest::newRow("other") << 9 << QByteArray();
    }
    void shareUrls()
    {
        QFETCH(int, action);
        QFETCH(QByteArray, url);
        QCOMPARE(HandlerUpload::shareUrl(action, "https://x.io/s/a?b=1&c=2").toEncoded(), url);
    }

    void mailAfterUpload()
    {
        // The reply's link carries a query, so the mailto body must encode its '?', '=' and '&'.
        standIn.setScript(QJsonArray{QJsonObject{{"method", "POST"}, {"path", "^/drive/"},
            {"body", "{\"id\":\"q1\",\"alternateLink\":\"https://x.io/s?a=1&b=2\"}"}}});
        NetworkExchange ex;
        QSignalSpy complete(model, &UploadModel::uploadComplete);
        QSignalSpy errors(&ex, &NetworkExchange::error);
        QSignalSpy offline(&ex, &NetworkExchange::internetNotAvailable);
        ex.uploadFile(makeFile("m.png", 10), "", HandlerUpload::AfterMail);
        QVERIFY(waitEnd(complete, errors, offline));
        QCOMPARE(catcher.urls.size(), 1);
        QCOMPARE(catcher.urls[0].toEncoded(), QByteArray("mailto:?body=https%3A%2F%2Fx.io%2Fs%3Fa%3D1%26b%3D2"));
        // An empty description is still sent, as an empty string.
        QCOMPARE(requestsOf("POST", "/drive/")[0].body,
                 QByteArray("{\"description\":\"\",\"mimeType\":\"image/vnd.pryx.screenshot\"}"));
    }

    void createBody_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("archive");
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("body");
        // Rows with type 0 give the capture body and rows with type 1 the file bodies; a single
        // user file and an archive both send no body.
        QTest::newRow("one user file") << QString() << 1 << false << 1 << QByteArray();
        QTest::newRow("several") << QString() << 3 << false << 1 << QByteArray("{\"mimeType\":\"application/vnd.pryx.folder\"}");
        QTest::newRow("archive") << QString() << 3 << true << 1 << QByteArray();
        QTest::newRow("capture") << QString("shot") << 1 << false << 0
                                 << QByteArray("{\"description\":\"shot\",\"mimeType\":\"image/vnd.pryx.screenshot\"}");
        QTest::newRow("escaped") << QString("a\\b\n\x01") << 1 << false << 0
                                 << QByteArray("{\"description\":\"a\\\\b\\n\\u0001\",\"mimeType\":\"image/vnd.pryx.screenshot\"}");
        QTest::newRow("utf8") << QString::fromUtf8("снимок") << 1 << false << 0
                              << QByteArray("{\"description\":\"снимок\",\"mimeType\":\"image/vnd.pryx.screenshot\"}");
    }
    void createBody()
    {
        QFETCH(QString, description);
        QFETCH(int, count);
        QFETCH(bool, archive);
        QFETCH(int, type);
        QFETCH(QByteArray, body);
        const QByteArray got = HandlerUpload::createBody(description, count, archive, HandlerUpload::TypeUpload(type));
        QCOMPARE(got, body);
        // Any non-empty body must parse as a JSON object.
        if (!got.isEmpty())
            QVERIFY(QJsonDocument::fromJson(got).isObject());
    }

    void dispositions()
    {
        // Extended form: the space becomes %20, é its UTF-8 bytes %C3%A9, and ~ stays as it is.
        QCOMPARE(HandlerUpload::singleFileDisposition(QString::fromUtf8("a b~é.png")),
                 QByteArray("attachment; filename*=UTF-8'ru'a%20b~%C3%A9.png"));
        // The several-files form keeps a plain name, space included.
        QCOMPARE(HandlerUpload::severalFilesDisposition("a b.png"), QByteArray("attachment; filename=a b.png"));
        // A name with CR LF must not reach the header raw: it switches to the extended form, where
        // CR, LF, ':' and space are percent-encoded.
        const QByteArray evil = HandlerUpload::severalFilesDisposition("x\r\nX-Evil: 1.png");
        QVERIFY(!evil.contains('\r') && !evil.contains('\n'));
        QCOMPARE(evil, QByteArray("attachment; filename*=UTF-8'ru'x%0D%0AX-Evil%3A%201.png"));
    }

    void controlCharsInFileName()
    {
        // A newline in a file name, beside a plain name, in one several-files upload.
        const QString a = makeFile("new\nline.txt", 10);
        const QString b = makeFile("plain.txt", 10);
        NetworkExchange ex;
        QSignalSpy complete(model, &UploadModel::uploadComplete);
        QSignalSpy errors(&ex, &NetworkExchange::error);
        QSignalSpy offline(&ex, &NetworkExchange::internetNotAvailable);
        ex.uploadFiles({a, b});
        QVERIFY(waitEnd(complete, errors, offline));
        QCOMPARE(errors.count(), 0);
        QSet<QByteArray> cd;
        for (const auto &p : requestsOf("POST", "/upload/"))
            cd.insert(p.header("Content-Disposition"));
        // Within one upload, each name picks its own form: the extended one for the control
        // character, the plain one otherwise.
        QCOMPARE(cd, (QSet<QByteArray>{"attachment; filename*=UTF-8'ru'new%0Aline.txt", "attachment; filename=plain.txt"}));
    }

    // The one-file transfer goes through libcurl when no proxy is set and
    // through Qt's stack behind a proxy: the same request either way (method,
    // path, the program's headers, body bytes), progress up to the whole
    // file, and the same end.
    void transferSameThroughCurlAndQt()
    {
        // 3 << 20 is 3145728 bytes.
        const QString path = makeFile("same request.png", 3 << 20);
        TinyProxy proxy;
        QVERIFY2(proxy.start(), qPrintable(proxy.error()));
        QList<StandInRequest> puts;
        // First round without a proxy, second through it, so puts[0] is the direct transfer and
        // puts[1] the proxied one.
        for (const bool viaProxy : {false, true}) {
            standIn.clearLog();
            Setting::instance()->setValue("useProxy", viaProxy ? "true" : "false");
            // Proxy host and port are set in both rounds; only useProxy differs.
            Setting::instance()->setValue("proxy_host", "127.0.0.1");
            Setting::instance()->setValue("proxy_port", QString::number(proxy.port()));
            NetworkExchange ex;
            QSignalSpy complete(model, &UploadModel::uploadComplete);
            QSignalSpy errors(&ex, &NetworkExchange::error);
            QSignalSpy offline(&ex, &NetworkExchange::internetNotAvailable);
            ex.uploadFile(path, "d", HandlerUpload::AfterNone);
            HandlerUpload *job = ex.jobs().first();
            QSignalSpy progress(job, &HandlerUpload::uploadProgress);
            QVERIFY(waitEnd(complete, errors, offline, 30000));
            QCOMPARE(errors.count(), 0);
            QCOMPARE(offline.count(), 0);
            QVERIFY(progress.count() >= 1);
            qint64 last = 0;
            // Progress never goes backwards, and the total is the file size in every report.
            for (const QList<QVariant> &p : progress) {
                QVERIFY(p[0].toLongLong() >= last);
                last = p[0].toLongLong();
                QCOMPARE(p[1].toLongLong(), qint64(3 << 20));
            }
            QCOMPARE(last, qint64(3 << 20));
            const auto got = requestsOf("PUT", "/upload/");
            QCOMPARE(got.size(), 1);
            puts << got.first();
            flushDeletes();
        }
        // A CONNECT in the proxy log shows the second round really tunnelled through it.
        QVERIFY2(proxy.logText().contains("CONNECT"), qPrintable(proxy.logText()));
        const StandInRequest &curl = puts[0], &qt = puts[1];
        QCOMPARE(curl.method, qt.method);
        // The id segment may differ between rounds, so only the path's shape is compared.
        const QRegularExpression shape("^/upload/drive/v1/files/[^/?]+\\?fields=id$");
        QVERIFY2(shape.match(QString::fromLatin1(curl.path)).hasMatch(), curl.path.constData());
        QVERIFY2(shape.match(QString::fromLatin1(qt.path)).hasMatch(), qt.path.constData());
        // Presence and value are compared for each header, including framing headers such as
        // Expect and Transfer-Encoding, so any difference in how the body was sent fails.
        for (const QByteArray name : {"User-agent", "Authorization", "Content-Disposition", "Content-Type",
                                      "Content-Length", "Host", "Expect", "Transfer-Encoding"}) {
            QCOMPARE(curl.hasHeader(name), qt.hasHeader(name));
            QCOMPARE(curl.header(name), qt.header(name));
        }
        QCOMPARE(curl.header("Authorization"), QByteArray("Bearer tok-1"));
        QCOMPARE(curl.header("Content-Disposition"),
                 QByteArray("attachment; filename*=UTF-8'ru'same%20request.png"));
        QCOMPARE(curl.size, qint64(3 << 20));
        QCOMPARE(curl.sha256, fileSha(path));
        QCOMPARE(qt.sha256, fileSha(path));
    }

    // The curl transfer verifies the server: with only another authority
    // trusted the handshake fails; a closed port is a refused connection;
    // a trusted server gets the bytes.
    void curlTransferVerifiesAndReports_data()
    {
        QTest::addColumn<bool>("ownAuthority");
        QTest::addColumn<bool>("closedPort");
        QTest::addColumn<int>("code");
        QTest::newRow("trusted") << true << false << int(QNetworkReply::NoError);
        QTest::newRow("other authority") << false << false << int(QNetworkReply::SslHandshakeFailedError);
        QTest::newRow("closed port") << true << true << int(QNetworkReply::ConnectionRefusedError);
    }
    void curlTransferVerifiesAndReports()
    {
        QFETCH(bool, ownAuthority);
        QFETCH(bool, closedPort);
        QFETCH(int, code);
        // The second server is started only for "other authority", where its CA is the only one
        // trusted.
        StandIn other;
        if (!ownAuthority)
            QVERIFY2(other.start(), qPrintable(other.error()));
        QFile ca(ownAuthority ? standIn.caFile() : other.caFile());
        QVERIFY(ca.open(QIODevice::ReadOnly));
        // Binds a free local port and closes it, leaving a port with nothing listening.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 closedPortNumber = closed.serverPort();
        closed.close();
        // ServicePutWorker is driven directly, with no job or exchange, to check its own
        // verification and error codes.
        ServicePutWorker::Request r;
        r.url = closedPort ? "https://127.0.0.1:" + QByteArray::number(closedPortNumber) + "/upload/x"
                           : "https://" + standIn.host().toLatin1() + "/upload/drive/v1/files/x?fields=id";
        r.headers = {{"User-agent", "Pryx 3.0.48"}};
        r.file = makeFile("v.bin", 5000);
        r.caPem = ca.readAll();
        ServicePutWorker w(r);
        QSignalSpy ended(&w, &ServicePutWorker::transferEnded);
        w.startJob({r.file}, false, 0);
        QVERIFY(ended.wait(15000));
        // The first argument of transferEnded is a QNetworkReply error code; on success the second
        // is the HTTP status.
        QCOMPARE(ended[0][0].toInt(), code);
        const auto got = requestsOf("PUT", "/upload/");
        QCOMPARE(got.size(), code == QNetworkReply::NoError ? 1 : 0);
        if (code == QNetworkReply::NoError) {
            QCOMPARE(ended[0][1].toInt(), 200);
            QCOMPARE(got.first().sha256, fileSha(r.file));
        }
    }

    void proxyPortInvalid()
    {
        Setting::instance()->setValue("useProxy", "true");
        Setting::instance()->setValue("proxy_host", "127.0.0.1");
        // 70000 is above 65535, the largest valid port.
        Setting::instance()->setValue("proxy_port", "70000");
        NetworkExchange ex;
        QSignalSpy errors(&ex, &NetworkExchange::error);
        ex.uploadFiles({makeFile("p.txt", 10)});
        // The error comes synchronously inside uploadFiles, before any request.
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors[0][0].toString(), QStringLiteral("Proxy port must be a number from 1 to 65535"));
        QTest::qWait(200);
        QVERIFY(standIn.requests().isEmpty());
        ex.stopUploads();
    }

    void progressKeepsLargest()
    {
        HandlerUpload job(HandlerUpload::TargetService, nullptr);
        QSignalSpy p(&job, &HandlerUpload::uploadProgress);
        // The second report (20 of 80) is smaller and is ignored: uploaded stays 50 and total 100.
        job.uploadProg(50, 100);
        job.uploadProg(20, 80);
        QCOMPARE(job.uploadedSize(), 50);
        QCOMPARE(job.totalSize(), 100);
        // Archive progress replaces the uploaded size instead of keeping the larger value: 7 after
        // 50.
        job.setArchiveProgress(7, 100);
        QCOMPARE(job.uploadedSize(), 7);
        // Every call emits a signal, the ignored one included, so three calls give three signals.
        QCOMPARE(p.count(), 3);
        // The job lives on the stack: it is taken out of the model, its connections dropped, and
        // any queued deleteLater discarded so the event loop never deletes it.
        model->removeItem(&job);
        job.disconnect();
        QCoreApplication::removePostedEvents(&job, QEvent::DeferredDelete);
    }

    void errorTexts_data()
    {
        // Codes with no text of their own (8, 206, 401 here) fall back to the generic text.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << 1 << "Connection refused";
        QTest::newRow("6") << 6 << "Ssl handshake failed";
        QTest::newRow("8") << 8 << "Uncknown error";
        QTest::newRow("99") << 99 << "Unknown network";
        QTest::newRow("105") << 105 << "Proxy authentication required";
        QTest::newRow("206") << 206 << "Uncknown error";
        QTest::newRow("399") << 399 << "ProtocolFailure";
        QTest::newRow("401") << 401 << "Uncknown error";
    }
    void errorTexts()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(HandlerUpload::errorText(code), text);
    }

    void serverParams_data()
    {
        // Port is the stored setting; an invalid QVariant means it is unset.
        QTest::addColumn<int>("target");
        QTest::addColumn<QVariant>("port");
        QTest::addColumn<int>("expected");
        // An unset FTP port gives 21 and an SFTP port of "0" gives 22; any other stored number is
        // kept.
        QTest::newRow("ftp unset") << int(HandlerUpload::TargetFtp) << QVariant() << 21;
        QTest::newRow("sftp 0") << int(HandlerUpload::TargetSftp) << QVariant("0") << 22;
        QTest::newRow("sftp 2222") << int(HandlerUpload::TargetSftp) << QVariant("2222") << 2222;
        QTest::newRow("ftp 2121") << int(HandlerUpload::TargetFtp) << QVariant("2121") << 2121;
    }
    void serverParams()
    {
        QFETCH(int, target);
        QFETCH(QVariant, port);
        QFETCH(int, expected);
        // Both port settings get the same value, so the target alone decides which one is read.
        Setting::instance()->setValue("ftp_port", port);
        Setting::instance()->setValue("sftp_port", port);
        Setting::instance()->setValue("ftp_host", "h1");
        Setting::instance()->setValue("sftp_host", "h2");
        const auto p = HandlerUpload::serverParams(HandlerUpload::TargetUpload(target));
        QCOMPARE(p.port, expected);
        QCOMPARE(p.host, QString(target == HandlerUpload::TargetFtp ? "h1" : "h2"));
    }
};

// QTEST_MAIN creates a GUI application object, which the clipboard and QDesktopServices checks
// need.
QTEST_MAIN(TestHandlerUpload)
#include "tst_handlerupload.moc"
