// The service requests' manager: proxy from the settings, its log lines,
// identity and token headers, TLS verification against the stand-in.
#include "core/base/paths.h"
#include "core/base/setting.h"
#include "network/networkaccessmanager.h"
#include "network/uploadservices.h"
#include "network/quietreply.h"
#include "support/proxyservers.h"
#include "support/standin.h"
#include "support/testsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QEventLoop>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QtTest>

using pryx::test::StandIn;
using pryx::test::TinyProxy;

class TestNetworkAccessManager : public QObject
{
    Q_OBJECT
    StandIn standIn;
    QString token;

    QByteArray proxyLogText()
    {
        QFile f(pryx::proxyLogPath());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    void setProxy(const QVariant &use, const QVariant &host, const QVariant &port)
    {
        Setting::instance()->setValue("useProxy", use);
        Setting::instance()->setValue("proxy_host", host);
        Setting::instance()->setValue("proxy_port", port);
    }
    QNetworkReply *getAbout(NetworkAccessManager &m)
    {
        QNetworkRequest r(QUrl("https://" + standIn.host() + "/drive/v1/about"));
        NetworkAccessManager::getAuthRequest(r);
        QNetworkReply *reply = m.get(r);
        QSignalSpy done(reply, &QNetworkReply::finished);
        done.wait(10000);
        return reply;
    }

private slots:
    // Settings writes are done before the application object goes.
    void cleanupTestCase() { QVERIFY(Setting::instance()->flush()); }
    void initTestCase()
    {
        QVERIFY2(standIn.start(), qPrintable(standIn.error()));
        pryx::net::services().appTitle = [] { return QStringLiteral("Pryx 3.0.48"); };
        pryx::net::services().isAuth = [this] { return !token.isEmpty(); };
        pryx::net::services().token = [this] { return token; };
    }
    void init()
    {
        token.clear();
        setProxy(QVariant(), QVariant(), QVariant());
        QFile::remove(pryx::proxyLogPath());
        standIn.clearLog();
        qputenv("PRYX_EXTRA_CA_FILE", standIn.caFile().toLocal8Bit());
    }

    void proxyLog_data()
    {
        QTest::addColumn<QVariant>("use");
        QTest::addColumn<QVariant>("host");
        QTest::addColumn<QVariant>("port");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<bool>("error");
        QTest::newRow("off") << QVariant("false") << QVariant("127.0.0.1") << QVariant("3128") << false << false;
        QTest::newRow("on") << QVariant("true") << QVariant("127.0.0.1") << QVariant("3128") << true << false;
        QTest::newRow("empty host") << QVariant("true") << QVariant("") << QVariant("3128") << false << false;
        QTest::newRow("port unset") << QVariant("true") << QVariant("127.0.0.1") << QVariant() << false << false;
        QTest::newRow("port 0") << QVariant("1") << QVariant("127.0.0.1") << QVariant("0") << false << false;
        QTest::newRow("port 65535") << QVariant("1") << QVariant("127.0.0.1") << QVariant("65535") << true << false;
        QTest::newRow("port 65536") << QVariant("1") << QVariant("127.0.0.1") << QVariant("65536") << false << true;
        QTest::newRow("port -1") << QVariant("1") << QVariant("127.0.0.1") << QVariant("-1") << false << true;
        QTest::newRow("port text") << QVariant("1") << QVariant("127.0.0.1") << QVariant("80a") << false << true;
    }
    void proxyLog()
    {
        QFETCH(QVariant, use);
        QFETCH(QVariant, host);
        QFETCH(QVariant, port);
        QFETCH(bool, applied);
        QFETCH(bool, error);
        setProxy(use, host, port);
        QByteArray expected = "use proxy = " + use.toString().toUtf8() + "\nproxy_host = "
            + host.toString().toUtf8() + "\nproxy_port = " + port.toString().toUtf8() + "\n";
        if (applied)
            expected += "*** set proxy settings ***\n";
        {
            NetworkAccessManager m;
            QCOMPARE(m.proxy().type() == QNetworkProxy::HttpProxy && m.proxyError().isEmpty(), applied);
            if (applied) {
                QCOMPARE(m.proxy().hostName(), host.toString());
                QCOMPARE(int(m.proxy().port()), port.toInt());
                QVERIFY(m.proxy().user().isEmpty());
            }
            QCOMPARE(!m.proxyError().isEmpty(), error);
        }
        QCOMPARE(proxyLogText(), expected);
        NetworkAccessManager again;   // appended, never truncated
        QCOMPARE(proxyLogText(), expected + expected);
    }

    void authHeaders()
    {
        NetworkAccessManager m;
        QScopedPointer<QNetworkReply> out(getAbout(m));
        QCOMPARE(out->error(), QNetworkReply::NoError);
        token = QStringLiteral("tok-123");
        QScopedPointer<QNetworkReply> in(getAbout(m));
        QCOMPARE(in->error(), QNetworkReply::NoError);
        const auto reqs = standIn.requests();
        QCOMPARE(reqs.size(), 2);
        QCOMPARE(reqs[0].header("User-agent"), QByteArray("Pryx 3.0.48"));
        QVERIFY(!reqs[0].hasHeader("Authorization"));
        QCOMPARE(reqs[1].header("Authorization"), QByteArray("Bearer tok-123"));
        QNetworkRequest r;
        QCOMPARE(NetworkAccessManager::getAuthRequest(r).sslConfiguration().peerVerifyMode(),
                 QSslSocket::VerifyPeer);
    }

    // Without the stand-in's CA the certificate is refused and the token
    // never reaches the server.
    void untrustedCertificateRefused()
    {
        qunsetenv("PRYX_EXTRA_CA_FILE");
        token = QStringLiteral("secret");
        NetworkAccessManager m;
        QScopedPointer<QNetworkReply> reply(getAbout(m));
        QCOMPARE(reply->error(), QNetworkReply::SslHandshakeFailedError);
        QTest::qWait(200);
        QVERIFY(standIn.requests().isEmpty());
    }

    void throughProxy()
    {
        TinyProxy proxy;
        QVERIFY2(proxy.start(), qPrintable(proxy.error()));
        setProxy("true", "127.0.0.1", QString::number(proxy.port()));
        NetworkAccessManager m;
        QScopedPointer<QNetworkReply> reply(getAbout(m));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(standIn.requests().size(), 1);
        QVERIFY2(proxy.logText().contains("CONNECT") && proxy.logText().contains(QString::number(standIn.port())),
                 qPrintable(proxy.logText()));
        QVERIFY(proxyLogText().endsWith("*** set proxy settings ***\n"));
    }

    // A manager made before the proxy was saved sends its next request
    // through it, and directly again once the proxy is off.
    void proxyReadForEveryRequest()
    {
        TinyProxy proxy;
        QVERIFY2(proxy.start(), qPrintable(proxy.error()));
        NetworkAccessManager m;
        // Its request lines (each client connection also logs a "CONNECT" line).
        const QString tunnel = "CONNECT " + standIn.host();
        auto connects = [&] { return proxy.logText().count(tunnel); };
        QScopedPointer<QNetworkReply> direct(getAbout(m));
        QCOMPARE(direct->error(), QNetworkReply::NoError);
        QVERIFY2(connects() == 0, qPrintable(proxy.logText()));
        setProxy("true", "127.0.0.1", QString::number(proxy.port()));
        QScopedPointer<QNetworkReply> proxied(getAbout(m));
        QCOMPARE(proxied->error(), QNetworkReply::NoError);
        // The program's own CONNECT that learns what the proxy asks for, then Qt's.
        QTRY_COMPARE(connects(), 2);
        setProxy("false", "127.0.0.1", QString::number(proxy.port()));
        QScopedPointer<QNetworkReply> again(getAbout(m));
        QCOMPARE(again->error(), QNetworkReply::NoError);
        QCOMPARE(standIn.requests().size(), 3);
        QTest::qWait(100);
        QCOMPARE(connects(), 2);
    }

    // A manager on a worker thread (the Dropbox upload's) takes the proxy
    // saved on the GUI thread just before.
    void workerThreadTakesTheSavedProxy()
    {
        TinyProxy proxy;
        QVERIFY2(proxy.start(), qPrintable(proxy.error()));
        pryx::net::proxyChoice();   // the program reads the settings at start
        setProxy("true", "127.0.0.1", QString::number(proxy.port()));
        const QUrl url("https://" + standIn.host() + "/drive/v1/about");
        QNetworkReply::NetworkError error = QNetworkReply::UnknownNetworkError;
        QScopedPointer<QThread> worker(QThread::create([&] {
            pryx::net::ProxiedAccessManager m;
            QNetworkRequest request(url);
            request.setSslConfiguration(NetworkAccessManager::sslConfiguration());
            QScopedPointer<QNetworkReply> reply(m.get(request));
            QEventLoop loop;
            QObject::connect(reply.data(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
            QTimer::singleShot(10000, &loop, &QEventLoop::quit);
            loop.exec();
            error = reply->error();
        }));
        worker->start();
        QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 15000);
        QCOMPARE(error, QNetworkReply::NoError);
        QCOMPARE(standIn.requests().size(), 1);
        QVERIFY2(proxy.logText().contains("CONNECT " + standIn.host()), qPrintable(proxy.logText()));
    }

    void proxyCredentials()
    {
        TinyProxy proxy;
        QVERIFY2(proxy.start("puser", "ppass"), qPrintable(proxy.error()));
        setProxy("true", "127.0.0.1", QString::number(proxy.port()));
        Setting::instance()->setValue("proxy_user", "puser");
        Setting::instance()->setValue("proxy_password", "wrong");
        {
            NetworkAccessManager m;
            QScopedPointer<QNetworkReply> reply(getAbout(m));
            QVERIFY(reply->error() != QNetworkReply::NoError);
            QVERIFY(standIn.requests().isEmpty());
        }
        Setting::instance()->setValue("proxy_password", "ppass");
        NetworkAccessManager m;
        QScopedPointer<QNetworkReply> reply(getAbout(m));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(standIn.requests().size(), 1);
    }

    // A route file given to the stand-in answers before its built-in routes.
    void standInRouteFile()
    {
        const QString routes = QDir::tempPath() + "/extra_routes.py";
        QFile f(routes);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("def route(handler, entry, state):\n"
                "    if handler.command == 'GET' and handler.path.startswith('/extra'):\n"
                "        handler.send(201, b'extra', {'Content-Type': 'text/plain'}, entry)\n"
                "        return True\n"
                "    return False\n");
        f.close();
        StandIn other;
        other.addRouteFile(routes);
        QVERIFY2(other.start(), qPrintable(other.error()));
        NetworkAccessManager m;
        QNetworkRequest r(QUrl("https://" + other.host() + "/extra?x=1"));
        NetworkAccessManager::getAuthRequest(r);
        QScopedPointer<QNetworkReply> reply(m.get(r));
        QSignalSpy done(reply.data(), &QNetworkReply::finished);
        QVERIFY(done.wait(10000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
        QCOMPARE(reply->readAll(), QByteArray("extra"));
        QCOMPARE(other.requests().size(), 1);
        QCOMPARE(other.requests()[0].path, QByteArray("/extra?x=1"));
        qputenv("PRYX_EXTRA_CA_FILE", standIn.caFile().toLocal8Bit());
    }

    // A proxy that asks for a login: one that keeps the connection open
    // after its 407 (squid, with Basic, Digest, NTLM or Negotiate logins),
    // one that closes it (tinyproxy, and one of the test's) and one that
    // closes it without saying so. The stored login goes once per request:
    // with it, or as the answer to a Digest challenge. A refused or missing
    // one ends the request at once with an error naming the proxy, never a
    // second try, and nothing crashes. The first request with a login asks
    // the proxy itself what it answers (one CONNECT, its one attempt when
    // that answer refuses it); a proxy that asks for NTLM or Negotiate,
    // which Qt would try again and again, is not asked again for that login.
    void proxyLogin_data()
    {
        QTest::addColumn<QString>("proxy");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("first");        // requests to the proxy for the first request
        QTest::addColumn<int>("later");        // and for each later one
        QTest::addColumn<QString>("failure");  // empty: it goes through
        const QString refused = "The proxy %1 refused the login: check the proxy user and password";
        const QString asks = "The proxy %1 asks for a login: enter the proxy user and password";
        const QString cannot = "The proxy %1 failed: it asks for a login by %2, which this program cannot give";
        for (bool squid : {true, false}) {
            const QString name = squid ? "keep-alive proxy, " : "closing proxy, ";
            const QString proxy = squid ? "squid" : "tinyproxy";
            QTest::newRow(qPrintable(name + "right login")) << proxy << "puser" << "pa55-word" << 2 << 1
                                                            << QString();
            // tinyproxy answers a wrong login with 401, squid with 407 again.
            QTest::newRow(qPrintable(name + "wrong password"))
                << proxy << "puser" << "wrong" << 1 << 1
                << (squid ? refused
                          : "The proxy %1 refused the request with the stored login: check the proxy user "
                            "and password (Error communicating with HTTP proxy)");
            QTest::newRow(qPrintable(name + "no login stored")) << proxy << "" << "" << 1 << 1 << asks;
        }
        // A Digest challenge comes first, the login answers it.
        QTest::newRow("keep-alive Digest proxy, right login") << "squid digest" << "puser" << "pa55-word" << 3
                                                              << 2 << QString();
        QTest::newRow("keep-alive Digest proxy, wrong password") << "squid digest" << "puser" << "wrong" << 3
                                                                 << 2 << refused;
        QTest::newRow("keep-alive Digest proxy, no login stored") << "squid digest" << "" << "" << 1 << 1 << asks;
        QTest::newRow("NTLM proxy, login stored") << "squid ntlm" << "puser" << "pa55-word" << 1 << 0
                                                  << cannot.arg("%1", "NTLM");
        QTest::newRow("NTLM proxy, no login stored") << "squid ntlm" << "" << "" << 1 << 0
                                                     << cannot.arg("%1", "NTLM");
        // The Basic login goes through, NTLM is never tried.
        QTest::newRow("NTLM or Basic proxy, right login") << "squid ntlm basic" << "puser" << "pa55-word" << 2
                                                          << 1 << QString();
        QTest::newRow("NTLM or Basic proxy, wrong password") << "squid ntlm basic" << "puser" << "wrong" << 1
                                                             << 0 << refused;
        QTest::newRow("NTLM or Basic proxy, no login stored") << "squid ntlm basic" << "" << "" << 1 << 0 << asks;
        QTest::newRow("Negotiate proxy, login stored") << "squid negotiate" << "puser" << "pa55-word" << 1 << 0
                                                       << cannot.arg("%1", "Negotiate");
        QTest::newRow("proxy closing unannounced, Basic") << "closing Basic" << "puser" << "pa55-word" << 1 << 1
                                                          << refused;
        QTest::newRow("proxy closing unannounced, Digest") << "closing Digest" << "puser" << "pa55-word" << 2
                                                           << 1 << refused;
        // The answer goes on a new connection.
        QTest::newRow("proxy closing after saying so, Digest") << "closing Digest says" << "puser" << "pa55-word"
                                                               << 3 << 2 << refused;
    }
    void proxyLogin()
    {
        QFETCH(QString, proxy);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, first);
        QFETCH(int, later);
        QFETCH(QString, failure);
        pryx::test::SquidProxy keepAlive;
        TinyProxy closing;
        pryx::test::ChallengeProxy unannounced;
        int port = 0;
        if (proxy.startsWith("squid")) {
            using Scheme = pryx::test::SquidProxy::Scheme;
            const QMap<QString, Scheme> schemes{{"squid", Scheme::Basic}, {"squid digest", Scheme::Digest},
                                                {"squid ntlm", Scheme::Ntlm},
                                                {"squid ntlm basic", Scheme::NtlmBasic},
                                                {"squid negotiate", Scheme::Negotiate}};
            const Scheme scheme = schemes.value(proxy);
            QVERIFY2(keepAlive.start("puser", "pa55-word", scheme), qPrintable(keepAlive.error()));
            port = keepAlive.port();
        } else if (proxy == "tinyproxy") {
            QVERIFY2(closing.start("puser", "pa55-word"), qPrintable(closing.error()));
            port = closing.port();
        } else {
            QVERIFY2(unannounced.start(proxy.section(' ', 1, 1), proxy.endsWith(" says")),
                     qPrintable(unannounced.error()));
            port = unannounced.port();
        }
        setProxy("true", "127.0.0.1", QString::number(port));
        Setting::instance()->setValue("proxy_user", user);
        Setting::instance()->setValue("proxy_password", password);
        auto requests = [&] {
            if (proxy.startsWith("closing"))
                return unannounced.requests(standIn.host());
            return pryx::test::connectRequests(proxy == "tinyproxy" ? closing.logText() : keepAlive.logText(),
                                               standIn.host());
        };
        for (int attempt = 1; attempt <= 2; ++attempt) {
            {
                NetworkAccessManager m;
                QSignalSpy managerDone(&m, &QNetworkAccessManager::finished);
                QElapsedTimer t;
                t.start();
                QScopedPointer<QNetworkReply> reply(getAbout(m));
                QVERIFY(reply->isFinished());
                QCOMPARE(managerDone.count(), 1);
                QVERIFY2(t.elapsed() < 5000, qPrintable(QString::number(t.elapsed())));
                QCOMPARE(pryx::net::failureText(reply.data()),
                         failure.isEmpty() ? QString() : failure.arg("127.0.0.1:" + QString::number(port)));
                QCOMPARE(reply->error() == QNetworkReply::NoError, failure.isEmpty());
                QCOMPARE(standIn.requests().size(), failure.isEmpty() ? attempt : 0);
            }
            // The requests to the proxy of each attempt (squid logs a tunnel
            // once it is closed, with its manager).
            QTRY_COMPARE(requests(), first + (attempt - 1) * later);
            QTest::qWait(100);
            QCOMPARE(requests(), first + (attempt - 1) * later);
        }
    }

    // A proxy given by name is asked as one given by address: an NTLM one
    // ends the request at once.
    void ntlmProxyByName()
    {
        pryx::test::SquidProxy squid;
        QVERIFY2(squid.start("puser", "pa55-word", pryx::test::SquidProxy::Scheme::Ntlm),
                 qPrintable(squid.error()));
        setProxy("true", "localhost", QString::number(squid.port()));
        Setting::instance()->setValue("proxy_user", "puser");
        Setting::instance()->setValue("proxy_password", "pa55-word");
        NetworkAccessManager m;
        QScopedPointer<QNetworkReply> reply(getAbout(m));
        QCOMPARE(pryx::net::failureText(reply.data()),
                 QString("The proxy localhost:%1 failed: it asks for a login by NTLM, which this program "
                         "cannot give").arg(squid.port()));
        QTRY_COMPARE(pryx::test::connectRequests(squid.logText(), standIn.host()), 1);
        QTest::qWait(100);
        QCOMPARE(pryx::test::connectRequests(squid.logText(), standIn.host()), 1);
    }

    // A manager kept between requests (the account's): when the service has
    // closed the former connection, a Digest login still goes once per
    // request, without the Basic header beside it.
    void digestLoginOnAKeptManager()
    {
        pryx::test::SquidProxy squid;
        QVERIFY2(squid.start("puser", "pa55-word", pryx::test::SquidProxy::Scheme::Digest),
                 qPrintable(squid.error()));
        setProxy("true", "127.0.0.1", QString::number(squid.port()));
        Setting::instance()->setValue("proxy_user", "puser");
        Setting::instance()->setValue("proxy_password", "pa55-word");
        standIn.setScript(QJsonArray{QJsonObject{{"path", "^/drive/v1/about"}, {"body", "{}"},
                                                 {"headers", QJsonObject{{"Connection", "close"}}}}});
        NetworkAccessManager m;
        for (int i = 1; i <= 3; ++i) {
            QScopedPointer<QNetworkReply> reply(getAbout(m));
            QCOMPARE(pryx::net::failureText(reply.data()), QString());
            QCOMPARE(reply->error(), QNetworkReply::NoError);
        }
        QCOMPARE(standIn.requests().size(), 3);
        // Each one challenged and answered once, after the program's own
        // CONNECT that found the proxy asking for Digest.
        QTRY_COMPARE(pryx::test::connectRequests(squid.logText(), standIn.host()), 7);
        standIn.setScript({});
    }

    // The diagnostic file is appended to, and cut to its newest part once it
    // passes 256 KiB.
    void proxyLogStaysBounded()
    {
        QByteArray old;
        for (int i = 0; old.size() < 300 * 1024; ++i)
            old += "use proxy = old " + QByteArray::number(i) + "\n";
        QVERIFY(pryx::test::writeFile(pryx::proxyLogPath(), old));
        setProxy("true", "127.0.0.1", "3128");
        { NetworkAccessManager m; }
        const QByteArray text = proxyLogText();
        QVERIFY2(text.size() <= 256 * 1024 && text.size() >= 100 * 1024, qPrintable(QString::number(text.size())));
        const QByteArray added = "use proxy = true\nproxy_host = 127.0.0.1\nproxy_port = 3128\n"
                                 "*** set proxy settings ***\n";
        QVERIFY(text.endsWith(added));
        // Whole lines, the newest of the old ones kept.
        QVERIFY(text.startsWith("use proxy = old "));
        QVERIFY(old.endsWith(text.left(text.size() - added.size())));
        // Below the limit it only grows.
        { NetworkAccessManager m; }
        QCOMPARE(proxyLogText(), text + added);
    }
};

QTEST_GUILESS_MAIN(TestNetworkAccessManager)
#include "tst_networkaccessmanager.moc"
