// Reply readers: JSON create reply and user info, XML update and account replies.
#include "core/base/setting.h"
#include "network/networkreadreply.h"
#include "network/session.h"

#include <QSignalSpy>
#include <QtTest>

using Map = QMap<QString, QString>;

// Feeds fixed reply bodies to a fresh NetworkReadReply in each test and checks the returned maps,
// the emitted signals, or the values left in the Session and Setting singletons.
class TestNetworkReadReply : public QObject
{
    Q_OBJECT
private slots:
    // Settings writes are done before the application object goes.
    void cleanupTestCase() { QVERIFY(Setting::instance()->flush()); }
    // Only the "full" row is a JSON object with string fields. The empty, non-JSON and top-level
    // array rows expect both id and link to read as empty strings.
    void readInit_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("link");
        QTest::newRow("full") << QByteArray("{\"id\":\"a1\",\"alternateLink\":\"https://x/s/a1\",\"selfLink\":\"\"}")
                              << "a1" << "https://x/s/a1";
        QTest::newRow("empty") << QByteArray() << "" << "";
        QTest::newRow("not json") << QByteArray("<html>moved</html>") << "" << "";
        QTest::newRow("array") << QByteArray("[\"id\"]") << "" << "";
        // A numeric id reads as empty while the string link next to it still reads, so readInit
        // takes a field only when its JSON value is a string.
        QTest::newRow("number id") << QByteArray("{\"id\":5,\"alternateLink\":\"l\"}") << "" << "l";
    }
    void readInit()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, id);
        QFETCH(QString, link);
        NetworkReadReply r;
        const Map m = r.readInit(body);
        QCOMPARE(m.value("id"), id);
        QCOMPARE(m.value("alternateLink"), link);
        // Checked on every row, including the empty body, so readInit is expected to put the
        // "selfLink" key into the map even when nothing could be parsed.
        QVERIFY(m.contains("selfLink"));
    }

    // Each quota spelling must come back as a plain integer with no exponent or fraction. For
    // example, 1.5e12 gives "1500000000000" and 1073741824.0 gives "1073741824". A quoted number
    // is taken as it is, and a JSON boolean gives an empty string.
    void readUserInfo_data()
    {
        QTest::addColumn<QByteArray>("quota");
        QTest::addColumn<QString>("expected");
        QTest::newRow("integer") << QByteArray("1073741824") << "1073741824";
        QTest::newRow("exponent") << QByteArray("1.5e12") << "1500000000000";
        QTest::newRow("fraction zero") << QByteArray("1073741824.0") << "1073741824";
        QTest::newRow("string") << QByteArray("\"5368709120\"") << "5368709120";
        QTest::newRow("large") << QByteArray("1e15") << "1000000000000000";
        QTest::newRow("bool") << QByteArray("true") << "";
    }
    void readUserInfo()
    {
        QFETCH(QByteArray, quota);
        QFETCH(QString, expected);
        // The quota bytes are spliced raw into an otherwise fixed body, so each row changes only
        // the value of quotaBytesTotal.
        const QByteArray body = "{\"quotaBytesTotal\":" + quota + ",\"quotaBytesUsed\":2048,"
            "\"maxUploadSizes\":[{\"size\":\"104857600\"}],\"user\":{\"displayName\":\"Ann\","
            "\"emailAddress\":\"a@b.c\",\"isAuthenticatedUser\":\"true\",\"picture\":{\"url\":\"u\"}}}";
        NetworkReadReply r;
        const Map m = r.readUserInfo(body);
        QCOMPARE(m.value("quotaBytesTotal"), expected);
        QCOMPARE(m.value("quotaBytesUsed"), QStringLiteral("2048"));
        // The expected value comes from the "size" string of the first object in the
        // maxUploadSizes array, and picture from the nested "url".
        QCOMPARE(m.value("maxUploadSizes"), QStringLiteral("104857600"));
        QCOMPARE(m.value("displayName"), QStringLiteral("Ann"));
        QCOMPARE(m.value("emailAddress"), QStringLiteral("a@b.c"));
        QCOMPARE(m.value("isAuthenticatedUser"), QStringLiteral("true"));
        QCOMPARE(m.value("picture"), QStringLiteral("u"));
    }
    // Here size is a JSON number and isAuthenticatedUser a JSON boolean, and both must read as
    // empty, while quotaBytesUsed above accepts a number. An absent quotaBytesTotal also reads as
    // empty.
    void readUserInfoWrongTypes()
    {
        NetworkReadReply r;
        const Map m = r.readUserInfo("{\"maxUploadSizes\":[{\"size\":100}],\"user\":{\"isAuthenticatedUser\":true}}");
        QCOMPARE(m.value("maxUploadSizes"), QString());
        QCOMPARE(m.value("isAuthenticatedUser"), QString());
        QCOMPARE(m.value("quotaBytesTotal"), QString());
    }

    // A name given twice in one object, first with an array or an object,
    // would cost memory for good in Qt's parser: such a reply reads as none.
    void repeatedContainerName_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("quota");
        // If the file cannot be opened, readAll returns an empty array, which the isEmpty check in
        // the test function then rejects.
        QFile found(PRYX_SOURCE_DIR "/fuzz/found/reply_json/repeated-name-with-array");
        found.open(QIODevice::ReadOnly);
        QTest::newRow("found") << found.readAll() << "";
        // A repeated object name discards the whole reply, so even the quota given before it reads
        // as empty.
        QTest::newRow("object twice") << QByteArray("{\"quotaBytesTotal\":5,\"user\":{},\"user\":{}}") << "";
        // The second name is a JSON escape that spells "u", so the repeat must be caught after
        // unescaping.
        QTest::newRow("escaped name") << QByteArray("{\"quotaBytesTotal\":5,\"u\":[],\"\\u0075\":1}") << "";
        // A repeated number is not a container: the last value, 7, wins.
        QTest::newRow("number twice") << QByteArray("{\"quotaBytesTotal\":5,\"quotaBytesTotal\":7}") << "7";
        // The same name "x" in two different objects is not a repeat, so the quota of 5 survives.
        QTest::newRow("same name, other objects")
            << QByteArray("{\"quotaBytesTotal\":5,\"a\":{\"x\":[]},\"b\":{\"x\":[]}}") << "5";
        // The brace inside the string value must not be taken as the start of an object.
        QTest::newRow("brace in a string") << QByteArray("{\"quotaBytesTotal\":5,\"s\":\"{\\\"\",\"t\":[]}") << "5";
    }
    void repeatedContainerName()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, quota);
        // Guards the "found" row, whose body comes from a file read.
        QVERIFY(!body.isEmpty());
        NetworkReadReply r;
        QCOMPARE(r.readUserInfo(body).value("quotaBytesTotal"), quota);
    }

    // An error attribute of "1" suppresses updateVersionReady, while "0" or no attribute lets it
    // through. The critical and license attributes read "1" and "true" as true, and "0" and
    // "false" as false.
    void update_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("emitted");
        QTest::addColumn<bool>("critical");
        QTest::addColumn<bool>("license");
        QTest::newRow("error 1") << QByteArray("<server><update error=\"1\"><version critical=\"1\">3.1</version></update></server>")
                                 << false << false << false;
        QTest::newRow("error 0") << QByteArray("<server><update error=\"0\"><version critical=\"1\" license=\"true\">3.1</version><link>L</link><md5>M</md5></update></server>")
                                 << true << true << true;
        QTest::newRow("no error attr") << QByteArray("<server><update><version critical=\"true\" license=\"0\">3.1</version><link>L</link><md5>M</md5></update></server>")
                                       << true << true << false;
        QTest::newRow("false") << QByteArray("<server><update><version critical=\"false\">3.1</version><link>L</link><md5>M</md5></update></server>")
                               << true << false << false;
    }
    void update()
    {
        QFETCH(QByteArray, xml);
        QFETCH(bool, emitted);
        QFETCH(bool, critical);
        QFETCH(bool, license);
        NetworkReadReply r;
        QSignalSpy spy(&r, &NetworkReadReply::updateVersionReady);
        QSignalSpy ready(&r, &NetworkReadReply::readReady);
        r.readReply(xml);
        // readReady is expected exactly once per readReply call, whether or not the update signal
        // fired.
        QCOMPARE(ready.count(), 1);
        QCOMPARE(spy.count(), emitted ? 1 : 0);
        if (emitted) {
            // The argument order of updateVersionReady is version, critical, license, link, md5.
            QCOMPARE(spy[0][0].toString(), QStringLiteral("3.1"));
            QCOMPARE(spy[0][1].toBool(), critical);
            QCOMPARE(spy[0][2].toBool(), license);
            QCOMPARE(spy[0][3].toString(), QStringLiteral("L"));
            QCOMPARE(spy[0][4].toString(), QStringLiteral("M"));
        }
    }

    // The version and session attributes of the server element land in the Session singleton, and
    // all url elements of getHistory arrive together as one list in a single signal.
    void serverSessionAndHistory()
    {
        NetworkReadReply r;
        QSignalSpy hist(&r, &NetworkReadReply::historyLinkReady);
        r.readReply("<server version=\"7\" session=\"s1\"><getHistory><url>a</url><url>b</url></getHistory></server>");
        QCOMPARE(Session::instance()->version(), QStringLiteral("7"));
        QCOMPARE(Session::instance()->session(), QStringLiteral("s1"));
        QCOMPARE(hist.count(), 1);
        QCOMPARE(hist[0][0].value<QList<QString>>(), (QList<QString>{"a", "b"}));
    }

    // The disk attributes and user fields go into the Setting singleton under the names checked
    // below. The quota "x12" is not a number and is expected to be stored so that it reads back as
    // 0.
    void response()
    {
        Setting *s = Setting::instance();
        NetworkReadReply r;
        r.readReply("<response><disk quota=\"x12\" usage=\"300\" max_post_size=\"1048576\"/>"
                    "<user><name>Ann</name><email>a@b.c</email><avatar>av</avatar></user></response>");
        QCOMPARE(s->getValue("quota").toULongLong(), 0ull);
        QCOMPARE(s->getValue("usage").toULongLong(), 300ull);
        QCOMPARE(s->getValue("max_post_size").toULongLong(), 1048576ull);
        QCOMPARE(s->getValue("username").toString(), QStringLiteral("Ann"));
        QCOMPARE(s->getValue("usermail").toString(), QStringLiteral("a@b.c"));
        QCOMPARE(s->getValue("useravatar").toString(), QStringLiteral("av"));
    }

    void notXmlStillReady()
    {
        NetworkReadReply r;
        QSignalSpy ready(&r, &NetworkReadReply::readReady);
        r.readReply("{not xml");
        r.readReply(QByteArray());
        // Both the non-XML body and the empty body still emit readReady, once each.
        QCOMPARE(ready.count(), 2);
    }
};

// Runs without a GUI application. cleanupTestCase flushes the settings written by the response
// test.
QTEST_GUILESS_MAIN(TestNetworkReadReply)
#include "tst_networkreadreply.moc"
