// The Dropbox client and account object against the Dropbox stand-in: the
// loopback listener, the authorisation chain through a captured browser URL,
// the stored token, the account figures and logout.

#include "core/base/crypto.h"
#include "core/base/paths.h"
#include "core/base/setting.h"
#include "network/dropboxapi.h"
#include "network/dropboxauth.h"
#include "support/dropboxstandin.h"
#include "support/systemservers.h"
#include "support/testsupport.h"
#include "support/unprivileged.h"
#include "support/urlrecorder.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

// The test class routes every https URL opened through QDesktopServices to browser_ instead of a
// browser, so each test clears browser_.urls before an authorisation and counts the entries
// afterwards. The network side is standin_, whose recorded requests are counted before and after
// an action.
class TestDropboxApi : public QObject
{
    Q_OBJECT

private:
    // standin_ records requests by path, and tests compare requests(path).size() before and after
    // an action. setControl changes what it replies, and the tests reset it with an empty object
    // once they have finished waiting.
    pryx::test::DropboxStandin standin_;
    pryx::test::UrlRecorder browser_;
    // Written to the "token" setting in initTestCase. accountChild writes the same literal, so the
    // child process started by authorisationChain reads the settings with the same value.
    const QString accountToken_ = QStringLiteral("service-account-token");

    // Sends one raw request to a listener, in pieces split at \x01 with a
    // pause between them, and returns the whole answer.
    static QByteArray ask(quint16 port, const QByteArray &request, int *codesBeforeLast = nullptr,
                          QSignalSpy *codes = nullptr)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        // A failed connection within 5 s returns an empty answer, which makes every contains()
        // check in the caller fail.
        if (!socket.waitForConnected(5000))
            return QByteArray();
        // For example, "GET /?code=p1&state=S1\x01 HTTP/1.1…" gives two pieces. A request without
        // \x01 is one piece, written at once with no pause and without touching codesBeforeLast.
        const QList<QByteArray> pieces = request.split('\x01');
        for (int i = 0; i < pieces.size(); ++i) {
            if (i > 0) {
                // The pause gives the listener time to process the earlier piece. The spy count is
                // then taken just before the next piece is written, so after the loop it holds the
                // count before the last piece.
                QTest::qWait(100);
                if (codesBeforeLast && codes)
                    *codesBeforeLast = codes->count();
            }
            socket.write(pieces[i]);
            socket.flush();
        }
        QByteArray answer;
        QElapsedTimer t;
        t.start();
        // Reading ends when the listener closes the connection or after 5 s. A listener that keeps
        // the connection open therefore costs the full 5 s.
        while (socket.state() == QAbstractSocket::ConnectedState && t.elapsed() < 5000) {
            QTest::qWait(10);
            answer += socket.readAll();
        }
        // The final readAll picks up bytes that arrived together with the close.
        return answer + socket.readAll();
    }

    // Runs an authorisation of the account through the captured URL.
    QByteArray authorise(DropboxAuth &account, QUrl *captured = nullptr)
    {
        // Clearing first means the size() == 1 check proves that this one authorization() call
        // opened exactly one URL.
        browser_.urls.clear();
        account.authorization();
        // If no URL was opened, or more than one, an empty result is returned, which fails the
        // caller's comparison with the page text.
        if (browser_.urls.size() != 1)
            return QByteArray();
        if (captured)
            *captured = browser_.urls.first();
        // Returns the body of the page the redirect leads to, for example "drpbox auth complete"
        // in authorisationChain.
        return pryx::test::followAuthorizeUrl(browser_.urls.first());
    }

private slots:
    void initTestCase()
    {
        QString error;
        // If standin_ cannot start, the whole test case fails and its error text is reported.
        QVERIFY2(standin_.start(&error), qPrintable(error));
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser_, "open");
        // The same value is written by accountChild, which does not run initTestCase.
        Setting::instance()->setValue(QStringLiteral("token"), accountToken_);
    }

    // noBrowserGivesTheAddress also unsets this handler, but it restores it itself before it ends.
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

    void asciiHeaderJson()
    {
        QJsonObject o;
        o.insert("path", QStringLiteral("/shot \"Привет\" 'x' \\ 😀.png"));
        o.insert("autorename", true);
        const QByteArray text = pryx::asciiJson(o);
        for (const char c : text)
            QVERIFY2(uchar(c) < 0x80, text.constData());
        QVERIFY(text.contains("\\u041f"));
        QCOMPARE(QJsonDocument::fromJson(text).object(), o);
    }

    void listener_data()
    {
        // An empty redirect means none is configured, and an empty code means no codeComplete
        // signal is expected. answerHas is text the raw answer must contain.
        QTest::addColumn<QString>("redirect");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QByteArray>("answerHas");

        // Completes each request head with a Host line and the blank line that ends the head.
        const QByteArray tail = " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        // The page text follows the blank line directly, so the body here is exactly that text.
        QTest::newRow("code and state") << "" << "GET /?code=abc&state=S1" + tail << "abc"
                                        << QByteArray("\r\n\r\ndrpbox auth complete");
        QTest::newRow("state first, more items")
            << "" << "GET /?state=S1&code=abc&x=1" + tail << "abc" << QByteArray("200 OK");
        // listener() creates the socket with the state S1, so S2, a missing state or a missing
        // code are still answered with a page, but no code is emitted.
        QTest::newRow("wrong state") << "" << "GET /?code=abc&state=S2" + tail << ""
                                     << QByteArray("drpbox auth complete");
        QTest::newRow("no state") << "" << "GET /?code=abc" + tail << "" << QByteArray("200 OK");
        QTest::newRow("no code") << "" << "GET /favicon.ico" + tail << ""
                                 << QByteArray("drpbox auth complete");
        // With a redirect configured, the answer is a 303 whose Location header equals the
        // redirect; listener() checks that header separately.
        QTest::newRow("redirect after auth")
            << "https://127.0.0.1/done" << "GET /?code=xyz&state=S1" + tail << "xyz"
            << QByteArray("HTTP/1.1 303 OK\r\n");
        // The \x01 makes ask send the request line first and the rest 100 ms later. early must
        // stay 0, meaning no code is emitted before the head is complete.
        QTest::newRow("head in pieces")
            << "" << QByteArray("GET /?code=p1&state=S1") + "\x01" + tail << "p1"
            << QByteArray("200 OK");
    }

    void listener()
    {
        QFETCH(QString, redirect);
        QFETCH(QByteArray, request);
        QFETCH(QString, code);
        QFETCH(QByteArray, answerHas);

        QDropboxAuthSocket socket(redirect, QStringLiteral("S1"));
        // Port 0 lets the system pick a free port, so these tests do not compete for 6609, which
        // DropboxAuth binds.
        QVERIFY(socket.listen(QHostAddress::LocalHost, 0));
        QSignalSpy codes(&socket, &QDropboxAuthSocket::codeComplete);
        int early = 0;
        const QByteArray answer = ask(socket.serverPort(), request, &early, &codes);
        // For single-piece rows, early stays at its initial 0 because ask only writes it between
        // pieces.
        QCOMPARE(early, 0);
        QVERIFY2(answer.contains(answerHas), answer.constData());
        if (!redirect.isEmpty())
            QVERIFY(answer.contains("Location: " + redirect.toUtf8() + "\r\n"));
        // Expects exactly one codeComplete, carrying the row's code as its first argument, or none
        // at all.
        QCOMPARE(codes.count(), code.isEmpty() ? 0 : 1);
        if (!code.isEmpty())
            QCOMPARE(codes.first().first().toString(), code);
    }

    // Clients that connect and say nothing are dropped after the client
    // time-out (10 s by default), however many there are.
    void idleClientsDropped()
    {
        // Checks the default on a temporary object before the real one is configured.
        QCOMPARE(QDropboxAuthSocket(QString(), "S1").clientTimeout(), 10000);
        QDropboxAuthSocket socket(QString(), QStringLiteral("S1"));
        // 1.5 s keeps the drops well inside the 10 s QTRY timeouts below.
        socket.setClientTimeout(1500);
        QVERIFY(socket.listen(QHostAddress::LocalHost, 0));
        QList<QTcpSocket *> idle;
        QSignalSpy accepted(&socket, &QTcpServer::newConnection);
        // In groups that fit the listen queue, each taken in before the next.
        for (int group = 0; group < 10; ++group) {
            for (int i = 0; i < 30; ++i) {
                auto *c = new QTcpSocket(this);
                c->connectToHost(QHostAddress::LocalHost, socket.serverPort());
                idle.append(c);
            }
            QTRY_COMPARE_WITH_TIMEOUT(accepted.count(), int(idle.size()), 10000);
        }
        // A partial head must not keep this client alive past the timeout.
        idle.first()->write("GET /?code=abc&st");   // a head that never ends
        QElapsedTimer clock;
        clock.start();
        // Counts the clients the listener has not yet closed.
        const auto open = [&] {
            int n = 0;
            for (QTcpSocket *c : idle)
                n += c->state() != QAbstractSocket::UnconnectedState;
            return n;
        };
        QTRY_COMPARE_WITH_TIMEOUT(open(), 0, 10000);
        // The clock starts only after every group was accepted, and earlier groups may be closer
        // to their timeout. The 500 ms bound still shows the drops came from the timeout and not
        // from the accept itself.
        QVERIFY2(clock.elapsed() >= 500, qPrintable(QString::number(clock.elapsed())));
        // The listener still serves a browser afterwards.
        QSignalSpy codes(&socket, &QDropboxAuthSocket::codeComplete);
        // After all the drops, a complete request with state S1 is still answered and emits
        // exactly one code.
        QVERIFY(ask(socket.serverPort(), "GET /?code=abc&state=S1 HTTP/1.1\r\n\r\n").contains("200 OK"));
        QCOMPARE(codes.count(), 1);
        // The sockets are also children of the test object. Deleting them here frees them at the
        // end of this test.
        qDeleteAll(idle);
    }

    // A reload of the page, or a browser that sends the redirect again,
    // brings the same code twice: it is handed on once, since a second
    // exchange of a spent code fails with invalid_grant.
    void sameRedirectTwiceGivesOneCode()
    {
        QDropboxAuthSocket socket(QString(), QStringLiteral("S1"));
        QVERIFY(socket.listen(QHostAddress::LocalHost, 0));
        QSignalSpy codes(&socket, &QDropboxAuthSocket::codeComplete);
        // The same request goes out on two separate connections. Both get the page, but only the
        // first emits C1.
        const QByteArray request = "GET /?code=C1&state=S1 HTTP/1.1\r\nHost: x\r\n\r\n";
        QVERIFY(ask(socket.serverPort(), request).contains("drpbox auth complete"));
        QVERIFY(ask(socket.serverPort(), request).contains("drpbox auth complete"));
        QCOMPARE(codes.count(), 1);
        QCOMPARE(codes.first().first().toString(), QStringLiteral("C1"));
    }

    // Two redirects with the right state, both before the first exchange is
    // answered, reach the Dropbox service as one token exchange.
    void twoRedirectsOneExchange()
    {
        DropboxAuth account;
        // logout clears any token a previous test left in the settings, so authorization() starts
        // a fresh listener.
        account.logout();
        QSignalSpy errors(&account, &DropboxAuth::error);
        browser_.urls.clear();
        account.authorization();
        QCOMPARE(browser_.urls.size(), 1);
        // The state is taken from the captured URL and must be 32 characters long, as in
        // authorisationChain.
        const QString state = QUrlQuery(browser_.urls.first()).queryItemValue("state");
        QCOMPARE(state.size(), 32);
        // The count before the redirects, so only exchanges started by this test are counted.
        const int tokenCalls = standin_.requests("/oauth2/token/").size();
        // Both arrive before the first exchange is answered.
        QTcpSocket first;
        QTcpSocket second;
        for (QTcpSocket *c : {&first, &second}) {
            // 6609 is the port in the redirect_uri that authorisationChain checks.
            c->connectToHost(QHostAddress::LocalHost, 6609);
            QVERIFY(c->waitForConnected(5000));
        }
        first.write("GET /?code=c1&state=" + state.toLatin1() + " HTTP/1.1\r\n\r\n");
        second.write("GET /?code=c2&state=" + state.toLatin1() + " HTTP/1.1\r\n\r\n");
        first.flush();
        second.flush();
        // Both connections being closed by the listener shows that both requests were read and
        // answered.
        QTRY_VERIFY_WITH_TIMEOUT(first.state() == QAbstractSocket::UnconnectedState
                                     && second.state() == QAbstractSocket::UnconnectedState,
                                 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 10000);   // the stand-in never issued c1
        // An extra 300 ms lets a second exchange, if one were started, reach standin_ before the
        // count is taken.
        QTest::qWait(300);
        QCOMPARE(standin_.requests("/oauth2/token/").size(), tokenCalls + 1);
        // The single exchange carries the first code, so its body starts with "code=c1&".
        QVERIFY(standin_.requests("/oauth2/token/").last().value("body").toString().startsWith("code=c1&"));
    }

    void emptyKeyOrSecret_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("text");
        QTest::newRow("key") << "" << "s" << "App key can`t be empty";
        QTest::newRow("secret") << "k" << "" << "App secret can`t be empty";
        // With both values empty, the key message is expected.
        QTest::newRow("both") << "" << "" << "App key can`t be empty";
    }

    void emptyKeyOrSecret()
    {
        QFETCH(QString, key);
        QFETCH(QString, secret);
        QFETCH(QString, text);
        QDropbox client(key, secret);
        QSignalSpy errors(&client, &QDropbox::error);
        browser_.urls.clear();
        // With an empty key or secret, auth() must emit one error, create no QDropboxAuth and open
        // no URL.
        client.auth();
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.first().first().toString(), text);
        QVERIFY(!client.dropboxAuth());
        QVERIFY(browser_.urls.isEmpty());

        // With no auth object, updateInfo reports the empty auth through the same error signal.
        client.updateInfo();
        QCOMPARE(errors.last().first().toString(), QStringLiteral("Can`t update info user, auth is empty"));
    }

    void authorisationChain()
    {
        Setting *s = Setting::instance();
        // Clearing the stored token makes the new account start unauthorised.
        s->setValue("drop_box_token_apiv2", QString());
        DropboxAuth account;
        QVERIFY(!account.isAuth());
        QSignalSpy changed(&account, &DropboxAuth::isAuthChanged);
        QSignalSpy errors(&account, &DropboxAuth::error);

        QUrl url;
        QCOMPARE(authorise(account, &url), QByteArray("drpbox auth complete"));
        // The authorisation URL must point at standin_'s web port on 127.0.0.1.
        QCOMPARE(url.host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(url.port(), standin_.webPort());
        QCOMPARE(url.path(), QStringLiteral("/oauth2/authorize"));
        const QUrlQuery query(url);
        QCOMPARE(query.queryItemValue("client_id"), QStringLiteral("raqopvnhsyfmke3"));
        // The listener address that all the later tests connect to on port 6609.
        QCOMPARE(query.queryItemValue("redirect_uri"), QStringLiteral("http://127.0.0.1:6609"));
        QCOMPARE(query.queryItemValue("response_type"), QStringLiteral("code"));
        const QString state = query.queryItemValue("state");
        QCOMPARE(state.size(), 32);

        // Waits for two or more isAuthChanged signals and a positive total, that is, until both
        // the token and the space figures have arrived.
        QTRY_VERIFY_WITH_TIMEOUT(changed.count() >= 2 && account.total() > 0, 10000);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.value(0).value(0).toString()));
        QVERIFY(account.isAuth());
        QCOMPARE(account.accessToken(), standin_.token());
        QCOMPARE(account.name(), QStringLiteral("Иван Петров"));
        QCOMPARE(account.email(), QStringLiteral("ivan@example.test"));
        QCOMPARE(account.total(), Q_INT64_C(2199023255552));
        QCOMPARE(account.usage(), Q_INT64_C(123456789));
        // The listener has stopped once the token is held.
        QVERIFY(!account.client()->dropboxAuth()->isListening());

        // What went over the wire.
        const QJsonObject tokenCall = standin_.requests("/oauth2/token/").last();
        // Standard HTTP Basic credentials: the Base64 of "key:secret", using the same pair the
        // client was built with.
        QCOMPARE(tokenCall.value("headers").toObject().value("Authorization").toString(),
                 QStringLiteral("Basic ")
                     + QByteArray("raqopvnhsyfmke3:okbewm4716t9zqh").toBase64());
        QVERIFY(tokenCall.value("body").toString().endsWith(
            "&redirect_uri=http://127.0.0.1:6609&grant_type=authorization_code"));
        // Both account calls must send the Bearer token, a Content-Type header that is present but
        // blank, and an empty body (size 0).
        for (const QString path : {"/2/users/get_current_account", "/2/users/get_space_usage"}) {
            const QList<QJsonObject> calls = standin_.requests(path);
            QVERIFY(!calls.isEmpty());
            const QJsonObject headers = calls.last().value("headers").toObject();
            QCOMPARE(headers.value("Authorization").toString(), "Bearer " + standin_.token());
            QVERIFY(headers.contains("Content-Type"));
            QCOMPARE(headers.value("Content-Type").toString().trimmed(), QString());
            QCOMPARE(calls.last().value("size").toInt(), 0);
        }

        // Kept in the settings, the token only as ciphertext in the database.
        QVERIFY(s->flush());
        QCOMPARE(s->getValue("drop_box_display_name").toString(), QStringLiteral("Иван Петров"));
        QCOMPARE(s->getValue("drop_box_email").toString(), QStringLiteral("ivan@example.test"));
        // The total is read as a double and cast back. 2199023255552 is 2^41, which a double holds
        // exactly.
        QCOMPARE(qint64(s->getValue("drop_box_total").toDouble()), Q_INT64_C(2199023255552));
        // getValueDB gives the raw stored text, which must not contain the token. Decrypting it
        // with the key file's bytes must give the token, and getValue with true must return the
        // token in plain form.
        const QString stored = s->getValueDB("drop_box_token_apiv2").toString();
        QVERIFY(!stored.isEmpty());
        QVERIFY(!stored.contains(standin_.token()));
        QFile key(pryx::valueKeyPath());
        QVERIFY(key.open(QIODevice::ReadOnly));
        QCOMPARE(pryx::decryptWithKey(stored, key.readAll()), standin_.token());
        QCOMPARE(s->getValue("drop_box_token_apiv2", true).toString(), standin_.token());

        // A new instance (as after a restart) is authorised without a browser.
        browser_.urls.clear();
        // The constructor alone restores the authorised state and the figures from the settings;
        // no URL is opened.
        DropboxAuth again;
        QVERIFY(again.isAuth());
        QCOMPARE(again.name(), QStringLiteral("Иван Петров"));
        QCOMPARE(again.email(), QStringLiteral("ivan@example.test"));
        QCOMPARE(again.total(), Q_INT64_C(2199023255552));
        QCOMPARE(again.usage(), Q_INT64_C(123456789));
        QVERIFY(browser_.urls.isEmpty());

        // And a new process on the same settings file.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // main sees this variable and runs accountChild instead of the tests. The child's last
        // stdout line must show isAuth, name, email, total and usage in that order.
        env.insert("DROPBOX_ACCOUNT_CHILD", "1");
        const pryx::test::ChildResult child =
            pryx::test::runChild(QCoreApplication::applicationFilePath(), {}, 30000, env);
        QCOMPARE(child.exitCode, 0);
        QCOMPARE(QString::fromUtf8(child.out).trimmed().split('\n').last(),
                 QStringLiteral("1|Иван Петров|ivan@example.test|2199023255552|123456789"));
    }

    void forgedRedirectIgnored()
    {
        DropboxAuth account;
        // The account starts unauthorised, so a real listener is waiting on 6609 with a fresh
        // 32-character state.
        account.logout();
        const int tokenCalls = standin_.requests("/oauth2/token/").size();
        browser_.urls.clear();
        account.authorization();
        QCOMPARE(browser_.urls.size(), 1);
        // Another page sends a code of its own with a guessed state.
        const QByteArray answer =
            ask(6609, "GET /?code=evil&state=guess HTTP/1.1\r\nHost: x\r\n\r\n");
        QVERIFY(answer.contains("200 OK"));
        QTest::qWait(200);
        QCOMPARE(standin_.requests("/oauth2/token/").size(), tokenCalls);
        QVERIFY(!account.isAuth());
        QVERIFY(account.client()->dropboxAuth()->isListening());
    }

    void refusedCodeKeepsToken()
    {
        // Calling codeComplete directly skips the listener and goes straight to the token
        // exchange.
        QDropboxAuth auth("raqopvnhsyfmke3", "okbewm4716t9zqh");
        auth.setAccessToken("old-token");
        QSignalSpy errors(&auth, &QDropboxAuth::error);
        QSignalSpy complete(&auth, &QDropboxAuth::authComplete);
        auth.codeComplete("never-issued");
        // standin_ refuses the unknown code with invalid_grant. The old token must survive and
        // authComplete must not fire.
        QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 10000);
        QVERIFY(errors.first().first().toString().startsWith("Auth error: "));
        QVERIFY(errors.first().first().toString().contains("invalid_grant"));
        QCOMPARE(auth.accessToken(), QStringLiteral("old-token"));
        QCOMPARE(complete.count(), 0);
    }

    void tokenReplyWithoutToken_data()
    {
        // Object rows are replies in JSON form. The string row is sent as a body that is not JSON.
        QTest::addColumn<QJsonValue>("reply");
        QTest::newRow("no access_token") << QJsonValue(QJsonObject{{"token_type", "bearer"}, {"uid", "1"}});
        QTest::newRow("empty access_token") << QJsonValue(QJsonObject{{"access_token", ""}});
        QTest::newRow("not JSON") << QJsonValue(QStringLiteral("<html>welcome</html>"));
    }
    // A 200 reply that carries no token is an error; the account keeps the
    // token it had, in memory and in the settings.
    void tokenReplyWithoutToken()
    {
        QFETCH(QJsonValue, reply);
        Setting *s = Setting::instance();
        // The third argument true stores the value in the same form that getValue(..., true) reads
        // back at the end of this test.
        s->setValue("drop_box_token_apiv2", "old-token", true);
        DropboxAuth account;
        QVERIFY(account.isAuth());
        QSignalSpy errors(&account, &DropboxAuth::error);
        QSignalSpy complete(account.client()->dropboxAuth(), &QDropboxAuth::authComplete);
        // Makes the token endpoint return this row's reply. Only the exchange triggered by
        // codeComplete below is affected, and the control is reset right after the wait.
        standin_.setControl(QJsonObject{{"token_reply", reply}});
        const int calls = standin_.requests("/oauth2/token/").size();
        account.client()->dropboxAuth()->codeComplete("some-code");
        // The wait result is kept instead of asserted at once, so the reset on the next line
        // always runs, even when the wait fails.
        const bool failed = QTest::qWaitFor([&] { return errors.count() > 0; }, 10000);
        standin_.setControl({});
        QVERIFY(failed);
        QCOMPARE(standin_.requests("/oauth2/token/").size(), calls + 1);
        QCOMPARE(errors.count(), 1);
        QVERIFY2(errors.first().first().toString().startsWith("Auth error: "),
                 qPrintable(errors.first().first().toString()));
        QCOMPARE(complete.count(), 0);
        QVERIFY(account.isAuth());
        QCOMPARE(account.accessToken(), QStringLiteral("old-token"));
        QCOMPARE(s->getValue("drop_box_token_apiv2", true).toString(), QStringLiteral("old-token"));
    }

    void unreadableUpload_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("no read permission") << "chmod 000";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("missing") << "missing";
    }
    // A path that cannot be read gives an error and sends nothing: never an
    // empty file reported as uploaded.
    void unreadableUpload()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        // For the "missing" row nothing is created at this path.
        QString path = dir.path() + "/shot.png";
        if (kind == "chmod 000") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(QByteArray(1000, 'x')) == 1000);
            f.close();
            // Empty permissions mean mode 000, so no one can read the file.
            QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
            // The folders may be passed, the file may not be read.
            pryx::test::openPathForOthers(dir.path());
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(path));
        }
        QDropboxAuth auth("raqopvnhsyfmke3", "okbewm4716t9zqh");
        auth.setAccessToken(standin_.token());
        QDropboxFile file(&auth);
        QSignalSpy errors(&file, &QDropboxFile::error);
        QSignalSpy links(&file, &QDropboxFile::shareLinkComplete);
        const int uploads = standin_.requests("/2/files/upload").size();
        {
            // Root reads any file: the upload runs as a user that may not.
            pryx::test::UnprivilegedScope user;
            QVERIFY(user.active());
            // Confirms each row's setup: the path exists unless it is missing, and a file with
            // mode 000 cannot be opened.
            QCOMPARE(QFileInfo::exists(path), kind != "missing");
            if (kind == "chmod 000")
                QVERIFY(!QFile(path).open(QIODevice::ReadOnly));
            file.upload(path, true);
        }
        // The 300 ms wait gives any asynchronous send time to happen. Then exactly one error
        // naming the path is expected, with no share link and no new upload request.
        QTest::qWait(300);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.first().first().toString(), "DropboxFile: cannot read " + path);
        QCOMPARE(links.count(), 0);
        QCOMPARE(standin_.requests("/2/files/upload").size(), uploads);
    }

    void sameTokenEmitsNothing()
    {
        QDropboxAuth auth("k", "s");
        QSignalSpy complete(&auth, &QDropboxAuth::authComplete);
        auth.setAccessToken("t");
        // Setting an equal token a second time emits nothing, so authComplete fires only once.
        auth.setAccessToken("t");
        QCOMPARE(complete.count(), 1);
    }

    void portTaken()
    {
        QTcpServer squatter;
        QVERIFY(squatter.listen(QHostAddress::LocalHost, 6609));
        DropboxAuth account;
        QSignalSpy errors(&account, &DropboxAuth::error);
        browser_.urls.clear();
        account.authorization();
        QCOMPARE(errors.count(), 1);
        QVERIFY2(errors.first().first().toString().contains("127.0.0.1:6609"),
                 qPrintable(errors.first().first().toString()));
        QVERIFY(browser_.urls.isEmpty());
    }

    // Without a browser the user is told the address, and the listener
    // still takes the redirect.
    void noBrowserGivesTheAddress()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        const QByteArray path = qgetenv("PATH");
        const QByteArray browser = qgetenv("BROWSER");
        QTemporaryDir empty;
        // An empty PATH and no BROWSER leave no program that can open the URL. Both are restored
        // right after authorization(), before any assertion can end the test early.
        qputenv("PATH", QFile::encodeName(empty.path()));
        qunsetenv("BROWSER");
        DropboxAuth account;
        QSignalSpy errors(&account, &DropboxAuth::error);
        account.authorization();
        qputenv("PATH", path);
        if (!browser.isEmpty())
            qputenv("BROWSER", browser);
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser_, "open");
        QCOMPARE(errors.count(), 1);
        const QString text = errors.first().first().toString();
        // The error carries the authorisation URL with client_id, so the user can open it by hand.
        QVERIFY2(text.contains("/oauth2/authorize?client_id=raqopvnhsyfmke3"), qPrintable(text));
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, 6609);
        // The listener is bound on 6609 even though no browser was opened.
        QVERIFY(probe.waitForConnected(3000));
    }

    void badTokenInfoError()
    {
        QDropbox client("raqopvnhsyfmke3", "okbewm4716t9zqh");
        auto *auth = new QDropboxAuth("raqopvnhsyfmke3", "okbewm4716t9zqh");
        auth->setAccessToken("wrong");
        // The client gets an auth object holding a token that standin_ does not accept.
        client.setDropboxAuth(auth);
        QSignalSpy errors(&client, &QDropbox::error);
        QSignalSpy all(&client, &QDropbox::loadAllInfo);
        client.updateInfo();
        // A refused token gives one error starting with "Dropbox info " and no loadAllInfo.
        QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 10000);
        QVERIFY(errors.first().first().toString().startsWith("Dropbox info "));
        QCOMPARE(all.count(), 0);
        // A new authorisation frees the old object; the info object follows.
        auto *fresh = new QDropboxAuth("raqopvnhsyfmke3", "okbewm4716t9zqh");
        fresh->setAccessToken(standin_.token());
        // updateInfo now runs with the token standin_ issued, so loadAllInfo fires once and the
        // info object shows the account name.
        client.setDropboxAuth(fresh);
        client.updateInfo();
        QTRY_COMPARE_WITH_TIMEOUT(all.count(), 1, 10000);
        QCOMPARE(client.info()->displayName(), QStringLiteral("Иван Петров"));
    }

    // Space figures beyond what 64 bits hold read as the largest figure.
    void spaceBeyondRange()
    {
        QFile found(PRYX_SOURCE_DIR "/fuzz/found/dropbox_replies/space-allocated-beyond-64-bits");
        QVERIFY(found.open(QIODevice::ReadOnly));
        QDropbox client("raqopvnhsyfmke3", "okbewm4716t9zqh");
        auto *auth = new QDropboxAuth("raqopvnhsyfmke3", "okbewm4716t9zqh");
        auth->setAccessToken(standin_.token());
        client.setDropboxAuth(auth);
        QSignalSpy all(&client, &QDropbox::loadAllInfo);
        // The stored reply, read from the source tree, is served as the space-usage answer for
        // this one update.
        standin_.setControl(QJsonObject{{"space_reply", QString::fromUtf8(found.readAll())}});
        client.updateInfo();
        const bool loaded = QTest::qWaitFor([&] { return all.count() > 0; }, 10000);
        standin_.setControl({});
        QVERIFY(loaded);
        QCOMPARE(client.info()->used(), qulonglong(123456789));
        // An allocation too large for 64 bits reads as the largest qulonglong,
        // 18446744073709551615, while used keeps its normal value.
        QCOMPARE(client.info()->allocated(), std::numeric_limits<qulonglong>::max());
    }

    void logoutKeepsServerSettings()
    {
        Setting *s = Setting::instance();
        // The token is stored the same way as the other token settings, next to settings of other
        // services that logout must leave untouched.
        s->setValue("drop_box_token_apiv2", standin_.token(), true);
        s->setValue("drop_box_display_name", "Someone");
        s->setValue("ftp_host", "ftp.example.test");
        s->setValue("ftp_user", "tester");
        s->setValue("sftp_path", "/upload");
        DropboxAuth account;
        QVERIFY(account.isAuth());
        QSignalSpy changed(&account, &DropboxAuth::isAuthChanged);
        // logout emits isAuthChanged once and clears the token and the display name in the
        // settings. The object's name() still returns the value it read at construction.
        account.logout();
        QCOMPARE(changed.count(), 1);
        QVERIFY(!account.isAuth());
        QCOMPARE(account.name(), QStringLiteral("Someone"));
        QCOMPARE(s->getValue("drop_box_token_apiv2", true).toString(), QString());
        QCOMPARE(s->getValue("drop_box_display_name").toString(), QString());
        QCOMPARE(s->getValue("ftp_host").toString(), QStringLiteral("ftp.example.test"));
        QCOMPARE(s->getValue("ftp_user").toString(), QStringLiteral("tester"));
        QCOMPARE(s->getValue("sftp_path").toString(), QStringLiteral("/upload"));
        // A fresh account built after logout finds no token, so it is not authorised.
        DropboxAuth after;
        QVERIFY(!after.isAuth());
    }

    void authoriseAgainAfterLogout()
    {
        DropboxAuth account;
        QSignalSpy errors(&account, &DropboxAuth::error);
        browser_.urls.clear();
        account.authorization();
        account.logout();
        // A logout between two authorisations lets the second one open a new URL without errors,
        // so 6609 is free again.
        account.authorization();
        QCOMPARE(browser_.urls.size(), 2);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.value(0).value(0).toString()));
        QCOMPARE(pryx::test::followAuthorizeUrl(browser_.urls.last()),
                 QByteArray("drpbox auth complete"));
        QTRY_VERIFY_WITH_TIMEOUT(account.isAuth(), 10000);
        // The listener closed once the token arrived.
        QVERIFY(pryx::test::followAuthorizeUrl(browser_.urls.first()).isEmpty());
    }
};

// As a child: prints what a fresh account object reads from the settings.
static int accountChild()
{
    // Same literal as accountToken_, because the child process does not run initTestCase.
    Setting::instance()->setValue(QStringLiteral("token"), QStringLiteral("service-account-token"));
    DropboxAuth account;
    // arg(name, email) fills %2 and %3 in one call, and the next two calls fill %4 and %5.
    const QString line = QStringLiteral("%1|%2|%3|%4|%5\n")
                             .arg(int(account.isAuth()))
                             .arg(account.name(), account.email())
                             .arg(account.total())
                             .arg(account.usage());
    // The parent compares only the last output line, so any earlier output from the child does not
    // affect the result.
    fputs(line.toUtf8().constData(), stdout);
    return 0;
}

int main(int argc, char **argv)
{
    // Created before the branch, so both the child and the test run have an application object.
    QApplication app(argc, argv);
    // Set only in the environment given to the child by authorisationChain; the child exits with
    // 0.
    if (qEnvironmentVariableIsSet("DROPBOX_ACCOUNT_CHILD"))
        return accountChild();
    TestDropboxApi test;
    // Lets QFINDTESTDATA resolve paths relative to this source file.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_dropboxapi.moc"
