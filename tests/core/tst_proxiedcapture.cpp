// Quick captures of a real pryx behind proxies that ask for a login. In a
// network namespace of the test's own, a firewall rule lets only the
// proxies' users reach the service stand-in, so the program's uploads go
// through its proxy or nowhere. The proxy the program is given is a small one
// of the test's (challengeproxy.py), which either hands each connection to a
// real proxy (squid, which keeps its connection open after a 407; tinyproxy,
// which closes it) or itself asks for a login and closes the connection
// without saying so. A refused login ends the capture's upload with an error
// naming the proxy, after one request to it, and the program goes on: once
// the proxy lets it through, the next capture reaches the service.
#include "core/base/setting.h"

#include "support/proxyservers.h"
#include "support/pryxchild.h"
#include "support/standin.h"
#include "support/testsupport.h"

#include <QTcpSocket>
#include <QtTest>

#include <pwd.h>

#include <memory>

using pryx::test::RunningChild;
using pryx::test::refusedDirectly;

namespace {
const QByteArray kLoop = "About to start main event loop";
const QByteArray kQuick = "Core::screenUpload(int, bool, QPixmap) 0 true";
const QByteArray kNotUploaded = "Core::captureNotUploaded(QString, QString)";
const QString kRefused = QStringLiteral("The proxy %1 refused the login: check the proxy user and password");
} // namespace

class TstProxiedCapture : public QObject
{
    Q_OBJECT
    pryx::test::StandIn service_;
    pryx::test::ChallengeProxy front_;   // the program's proxy
    pryx::test::TinyProxy open_;         // asks for no login: the healed proxy
    std::unique_ptr<RunningChild> pryx_;

    int uploads() const
    {
        int n = 0;
        for (const auto &r : service_.requests())
            n += r.method == QLatin1String("PUT") && r.path.startsWith("/upload/") ? 1 : 0;
        return n;
    }
    bool startPryx(const QString &password)
    {
        Setting *s = Setting::instance();
        const QList<QPair<QString, QString>> values{
            {"token", "test-token"}, {"username", "tester"}, {"language", "en"}, {"type_upload", "pryx"},
            {"max_post_size", "104857600"}, {"useSaveScreen", "0"}, {"useProxy", "true"},
            {"proxy_host", "127.0.0.1"}, {"proxy_port", QString::number(front_.port())},
            {"proxy_user", "maria"}, {"proxy_password", password}};
        for (const auto &kv : values)
            s->setValue(kv.first, kv.second);
        if (!s->flush())
            return false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PRYX_API_HOST", service_.host());
        pryx_ = std::make_unique<RunningChild>();
        return pryx_->start(pryx::test::programPath(), {"-debug"}, env) && pryx_->waitFor(kLoop, 15000);
    }
    QString ended()
    {
        if (!pryx_->waitForExit(100))
            return QStringLiteral("pryx runs");
        return pryx_->process().exitStatus() == QProcess::CrashExit
                   ? QStringLiteral("pryx crashed")
                   : QStringLiteral("pryx ended with %1").arg(pryx_->process().exitCode());
    }
    // A quick capture asked for by a later start, as from a launcher.
    bool quickCapture()
    {
        if (pryx_->waitForExit(100))
            return false;
        const int before = pryx_->count(kQuick);
        RunningChild later;
        return later.start(pryx::test::programPath(), {"-quick-screen"}) && later.waitForExit(20000)
            && later.process().exitCode() == 0 && pryx_->waitFor(kQuick, 10000, before + 1);
    }

private slots:
    void initTestCase()
    {
        const struct passwd *tinyproxy = ::getpwnam("tinyproxy");
        QVERIFY2(tinyproxy, "no user \"tinyproxy\" for tinyproxy to run as");
        const uint tinyproxyUid = tinyproxy->pw_uid;   // getpwnam reuses its answer
        const struct passwd *squid = ::getpwnam("proxy");
        QVERIFY2(squid, "no user \"proxy\" for squid to run as");
        QVERIFY2(service_.start(), qPrintable(service_.error()));
        QString err;
        QVERIFY2(pryx::test::onlyUsersReach({tinyproxyUid, squid->pw_uid}, {service_.port()}, &err),
                 qPrintable(err));
        QVERIFY(refusedDirectly(service_.port()));
        open_.setRunAs(QStringLiteral("tinyproxy"));
        QVERIFY2(open_.start(), qPrintable(open_.error()));
        QVERIFY2(front_.start(), qPrintable(front_.error()));
    }
    void cleanup()
    {
        if (QTest::currentTestFailed() && pryx_)
            fprintf(stderr, "--- pryx output (last part) ---\n%s\n---\n",
                    pryx_->output().right(6000).constData());
        pryx_.reset();
    }
    void cleanupTestCase() { QVERIFY(Setting::instance()->flush()); }

    // proxy: what stands behind the program's proxy; password: the stored
    // one (the proxies let "maria" through with "proxy-pass").
    void loginRefused_data()
    {
        QTest::addColumn<QString>("proxy");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("failure");   // empty: the capture goes through
        QTest::newRow("keep-alive proxy, wrong password") << "squid" << "wrong" << kRefused;
        QTest::newRow("closing proxy, wrong password")
            << "tinyproxy" << "wrong"
            << "The proxy %1 refused the request with the stored login: check the proxy user and password "
               "(Error communicating with HTTP proxy)";
        QTest::newRow("proxy closing unannounced, Basic") << "Basic" << "proxy-pass" << kRefused;
        QTest::newRow("proxy closing unannounced, Digest") << "Digest" << "proxy-pass" << kRefused;
        QTest::newRow("keep-alive proxy, right password") << "squid" << "proxy-pass" << QString();
    }
    void loginRefused()
    {
        QFETCH(QString, proxy);
        QFETCH(QString, password);
        QFETCH(QString, failure);
        pryx::test::SquidProxy squid;
        pryx::test::TinyProxy tinyproxy;
        tinyproxy.setRunAs(QStringLiteral("tinyproxy"));
        if (proxy == "squid") {
            QVERIFY2(squid.start("maria", "proxy-pass"), qPrintable(squid.error()));
            QVERIFY(front_.forwardTo(squid.port()));
        } else if (proxy == "tinyproxy") {
            QVERIFY2(tinyproxy.start("maria", "proxy-pass"), qPrintable(tinyproxy.error()));
            QVERIFY(front_.forwardTo(tinyproxy.port()));
        } else {
            QVERIFY(front_.challenge(proxy));
        }
        // The requests for the service that reached the proxy that decides.
        auto requests = [&] {
            if (proxy == "squid")
                return pryx::test::connectRequests(squid.logText(), service_.host());
            if (proxy == "tinyproxy")
                return pryx::test::connectRequests(tinyproxy.logText(), service_.host());
            return front_.requests(service_.host());
        };
        QVERIFY(startPryx(password));
        const int before = requests();
        const int uploadsBefore = uploads();

        QVERIFY2(quickCapture(), qPrintable(ended()));
        if (failure.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(uploads(), uploadsBefore + 1, 15000);
        } else {
            const QByteArray said = failure.arg("127.0.0.1:" + QString::number(front_.port())).toUtf8();
            const bool told = pryx_->waitFor(kNotUploaded, 15000);
            QVERIFY2(!pryx_->waitForExit(100), qPrintable(ended()));
            QVERIFY2(told, qPrintable(QStringLiteral("no error after %1 requests to the proxy")
                                          .arg(requests() - before)));
            QVERIFY2(pryx_->output().contains(kNotUploaded + " \"" + said + '"'), said.constData());
            QTRY_COMPARE(requests(), before + 1);
            QTest::qWait(300);
            QCOMPARE(requests(), before + 1);
            QCOMPARE(uploads(), uploadsBefore);
            QVERIFY2(!pryx_->waitForExit(100), qPrintable(ended()));
            // The proxy lets it through now: the same program captures again.
            QVERIFY(front_.forwardTo(open_.port()));
        }
        QVERIFY2(quickCapture(), qPrintable(ended()));
        QTRY_COMPARE_WITH_TIMEOUT(uploads(), uploadsBefore + (failure.isEmpty() ? 2 : 1), 15000);
        QCOMPARE(pryx_->count(kNotUploaded), failure.isEmpty() ? 0 : 1);
        QVERIFY2(!pryx_->waitForExit(100), qPrintable(ended()));
    }
};

int main(int argc, char **argv)
{
    // The firewall rule must not touch anyone else: run in a network
    // namespace of our own (the X server is reached by its socket file).
    if (!pryx::test::enterOwnNetworkNamespace(argc, argv))
        return 99;
    QCoreApplication app(argc, argv);
    TstProxiedCapture test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_proxiedcapture.moc"
