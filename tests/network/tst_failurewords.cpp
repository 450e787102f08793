// Failures that name their cause: a server whose certificate is not
// trusted (self-signed, expired, for another name), a proxy that refuses the
// connection and a server that never answers give the same words to the
// login, to a capture's upload and to the update check, each talking to
// the real HTTPS stand-in, proxy port or silent server.
#include "core/base/paths.h"
#include "core/base/setting.h"
#include "network/autorization.h"
#include "network/networkexchange.h"
#include "network/updater.h"
#include "network/uploadmodel.h"
#include "network/uploadservices.h"
#include "support/mutetcp.h"
#include "support/standin.h"
#include "support/testsupport.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

#include <memory>

using pryx::test::StandIn;

class TestFailureWords : public QObject
{
    Q_OBJECT
    UploadModel *model_ = nullptr;

    // Gives the three PRYX_*_HOST variables the same value, so the login, the upload and the
    // update check in one row all aim at the one server that row started; the host text is stored
    // as Latin-1.
    static void pointAt(const QString &host)
    {
        for (const char *v : {"PRYX_AUTH_HOST", "PRYX_API_HOST", "PRYX_UPDATE_HOST"})
            qputenv(v, host.toLatin1());
    }
    static void useProxy(bool on, int port)
    {
        Setting *s = Setting::instance();
        s->setValue("useProxy", on ? "true" : "false");
        s->setValue("proxy_host", "127.0.0.1");
        s->setValue("proxy_port", QString::number(port));
    }

    // What the login page is told.
    static QString loginWords()
    {
        // Spies on authError, asks for an e-mail check and waits up to 20 s; on timeout it returns
        // "<no error>" so QCOMPARE shows a readable mismatch instead of failing on an empty spy.
        Autorization account;
        QSignalSpy errors(&account, &Autorization::authError);
        account.checkEmail("maria@mail.test");
        if (!errors.wait(20000))
            return "<no error>";
        return errors.first().at(0).toString() + ": " + errors.first().at(1).toString();
    }
    // What a capture's failed upload offers to save with.
    QString uploadWords()
    {
        // A 2000-byte capture stays far below the max_post_size set in initTestCase, so the size
        // limit is not what stops the upload.
        const QString capture = pryx::test::testRoot() + "/capture.png";
        pryx::test::writeFile(capture, QByteArray(2000, 'p'));
        NetworkExchange exchange;
        QSignalSpy failed(&exchange, &NetworkExchange::captureNotUploaded);
        QSignalSpy offline(&exchange, &NetworkExchange::internetNotAvailable);
        exchange.uploadFile(capture, QString(), HandlerUpload::AfterNone);
        // Waits for either outcome; internetNotAvailable yields "<offline offer>", so taking the
        // offline path can be told apart from getting no signal at all.
        if (!QTest::qWaitFor([&] { return failed.count() + offline.count() > 0; }, 20000))
            return "<no error>";
        if (failed.isEmpty())
            return "<offline offer>";
        pryx::test::flushDeletes(2);
        return failed.first().at(0).toString();
    }
    static QString updateWords()
    {
        Updater updater;
        QSignalSpy errors(&updater, &Updater::error);
        updater.startUpdate();
        if (!errors.wait(20000))
            return "<no error>";
        return errors.first().at(0).toString();
    }

private slots:
    // Stubs the services hooks to report a signed-in user with token "tok-1" and to hand out this
    // test's model, and selects the "pryx" upload type, so each row reaches the network rather
    // than stopping at a sign-in or size check.
    void initTestCase()
    {
        model_ = new UploadModel(this);
        pryx::net::services().isAuth = [] { return true; };
        pryx::net::services().token = [] { return QStringLiteral("tok-1"); };
        pryx::net::services().uploadModel = [this] { return model_; };
        Setting::instance()->setValue("type_upload", "pryx");
        Setting::instance()->setValue("max_post_size", "1000000000");
    }
    // Fails the run if the settings written by the rows cannot be flushed.
    void cleanupTestCase() { QVERIFY(Setting::instance()->flush()); }

    void sameWords_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("words");   // %1: the server, %2: the proxy
        QTest::newRow("self-signed certificate")
            << "self-signed" << "The certificate of %1 is not trusted: it is self-signed";
        QTest::newRow("expired certificate") << "expired" << "The certificate of %1 is not trusted: it has expired";
        QTest::newRow("certificate for another name")
            << "other name" << "The certificate of %1 is not trusted: it was issued for another name (other.example)";
        QTest::newRow("proxy refuses the connection")
            << "refusing proxy" << "The proxy %2 refused the connection";
        QTest::newRow("server never answers") << "silent" << "%1 did not answer within 2 s";
    }
    void sameWords()
    {
        QFETCH(QString, kind);
        QFETCH(QString, words);
        StandIn server;
        pryx::test::MuteServer silent;
        if (kind == "silent") {
            QVERIFY(silent.listen());
            pointAt(silent.host());
        } else {
            server.setCertificate(kind == "self-signed" ? StandIn::Certificate::SelfSigned
                                  : kind == "expired"   ? StandIn::Certificate::Expired
                                  : kind == "other name" ? StandIn::Certificate::OtherName
                                                         : StandIn::Certificate::Trusted);
            QVERIFY2(server.start(), qPrintable(server.error()));
            pointAt(server.host());
        }
        // The probe takes a free port from the system and is destroyed at the end of the block,
        // leaving that port with no listener to use as the refusing proxy.
        int closedPort = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            closedPort = probe.serverPort();
        }
        // The proxy is switched on only in the "refusing proxy" row; the other rows also store the
        // closed port, but with the switch off.
        useProxy(kind == "refusing proxy", closedPort);
        const int timeout = pryx::net::services().transferTimeoutMs;
        pryx::net::services().transferTimeoutMs = 1500;
        const QString host = kind == "silent" ? QString(silent.host()) : server.host();
        const QString expected =
            QString(words).replace("%1", host).replace("%2", "127.0.0.1:" + QString::number(closedPort));

        // Only the login text carries the "internet: " category from the signal's first argument;
        // the upload and the update check must give the bare words.
        QCOMPARE(loginWords(), "internet: " + expected);
        QCOMPARE(uploadWords(), expected);
        QCOMPARE(updateWords(), expected);
        pryx::net::services().transferTimeoutMs = timeout;
        useProxy(false, closedPort);
        // Nothing reached the server's handlers.
        if (kind != "silent")
            QCOMPARE(server.requests().size(), 0);
    }
};

QTEST_MAIN(TestFailureWords)
#include "tst_failurewords.moc"
