// A settings file whose logins were saved under a key file that is gone:
// the real Core says so once at start in its error window, naming what has
// to be typed again, and makes no key; the FTP password typed again in the
// real settings window is kept under a new key, while the FTP login and the
// Dropbox login the user did not type stay in the file as they were.
#include "core/base/crypto.h"
#include "core/base/paths.h"
#include "core/base/setting.h"
#include "core/core.h"
#include "windows/errorwidget.h"
#include "windows/settingwidget.h"

#include "support/quickitems.h"
#include "support/sqlfile.h"
#include "support/testsupport.h"
#include "support/topwindows.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QQuickItem>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using pryx::test::shownWindowsOf;

namespace {

// Reads the raw value column of one setting straight from the database file, so encrypted rows can
// be compared byte for byte. Returns "<no row>" when nothing matches, so a missing row fails the
// comparison instead of equalling an empty string.
QString stored(const QString &key)
{
    const QStringList v =
        pryx::test::sqlRows(pryx::databasePath(), QString("SELECT value FROM Settings WHERE name = '%1'").arg(key));
    return v.isEmpty() ? QStringLiteral("<no row>") : v.first();
}

} // namespace

class TstSettingErrorKey : public QObject
{
    Q_OBJECT
    const QByteArray lostKey_ = QByteArray(32, 'k');
    // The three logins encrypted under lostKey_, keyed by setting name; both tests check stored
    // rows against these exact strings to show they were left untouched.
    QHash<QString, QString> cipher_;

private slots:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(pryx::dataPath()));
        // lostKey_ is never written to the key file, so Core finds the encrypted rows but has no
        // key to read them with.
        cipher_ = {{"ftp_user", pryx::encryptWithKey("alice", lostKey_)},
                   {"ftp_password", pryx::encryptWithKey("old ftp pw", lostKey_)},
                   {"drop_box_token_apiv2", pryx::encryptWithKey("dropbox token", lostKey_)}};
        {
            // A connection under its own name writes the table before Core opens the database. It
            // is closed and removed at the end so it does not stay open alongside Core's.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "make");
            db.setDatabaseName(pryx::databasePath());
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("CREATE TABLE \"Settings\" (\"name\" VARCHAR PRIMARY KEY  NOT NULL , \"value\" TEXT)"));
            QVERIFY(q.prepare("INSERT INTO Settings (name,value) VALUES (?,?)"));
            QHash<QString, QString> rows = cipher_;
            // type_upload "ftp" and is_sftp "0" make FTP the upload page, which is why the error
            // text must name the FTP logins and never SFTP.
            rows.insert("type_upload", "ftp");
            rows.insert("is_sftp", "0");
            rows.insert("ftp_host", "127.0.0.1");
            rows.insert("language", "en");
            for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
                q.bindValue(0, it.key());
                q.bindValue(1, it.value());
                QVERIFY(q.exec());
            }
            db.close();
        }
        QSqlDatabase::removeDatabase("make");
        // Precondition for the whole case: no key file exists when Core starts.
        QVERIFY(!QFile::exists(pryx::valueKeyPath()));
        QVERIFY(Core::instance());
    }

    void lostKeyIsNamedAtStart()
    {
        QTRY_COMPARE_WITH_TIMEOUT(shownWindowsOf<ErrorWidget>().size(), 1, 10000);
        ErrorWidget *window = shownWindowsOf<ErrorWidget>().first();
        const QString text = window->errorText();
        // The key path must be followed by a closing quote and "is missing".
        QVERIFY2(text.contains(pryx::valueKeyPath() + "\", is missing"), qPrintable(text));
        for (const char *name : {"FTP login", "FTP password", "Dropbox login"})
            QVERIFY2(text.contains(name), name);
        QVERIFY2(!text.contains("SFTP"), qPrintable(text));
        QPointer<ErrorWidget> gone(window);
        window->close();
        QTRY_VERIFY(gone.isNull() || !gone->isVisible());

        // After the queued writes are flushed, there is still no key file and every encrypted row
        // is unchanged, so the error path made no key and rewrote nothing.
        QVERIFY(Setting::instance()->flush());
        QVERIFY(!QFile::exists(pryx::valueKeyPath()));
        for (auto it = cipher_.cbegin(); it != cipher_.cend(); ++it)
            QCOMPARE(stored(it.key()), it.value());
    }

    // Relies on running after lostKeyIsNamedAtStart, since Qt Test runs the slots in declaration
    // order; by then the error window is already closed.
    void typingOneAgainKeepsTheOthers()
    {
        Core::instance()->showSetting();
        SettingWidget *window = pryx::test::onlyWindow<SettingWidget>();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto item = [window](const char *name) {
            return window->rootObject()->findChild<QQuickItem *>(QLatin1String(name));
        };
        QVERIFY(item("ftpPage")->isVisible());
        QCOMPARE(item("ftpHost")->property("text").toString(), QStringLiteral("127.0.0.1"));
        // The FTP login cannot be decrypted without the lost key, so its field starts empty.
        QCOMPARE(item("ftpUser")->property("text").toString(), QString());
        item("ftpPassword")->setProperty("text", "new ftp pw");
        pryx::test::clickItem(window, item("acceptButton"));
        QTRY_VERIFY(!window->isVisible());
        QVERIFY(Setting::instance()->flush());

        // Accepting the window creates a 32-byte key; only the retyped password is encrypted under
        // it, and the untyped logins keep their old ciphertext.
        const QByteArray key = pryx::test::readFile(pryx::valueKeyPath());
        QCOMPARE(key.size(), 32);
        QCOMPARE(pryx::decryptWithKey(stored("ftp_password"), key), QStringLiteral("new ftp pw"));
        QCOMPARE(stored("ftp_user"), cipher_.value("ftp_user"));
        QCOMPARE(stored("drop_box_token_apiv2"), cipher_.value("drop_box_token_apiv2"));
        QCOMPARE(stored("ftp_host"), QStringLiteral("127.0.0.1"));
        // Said once, at start.
        QTest::qWait(200);
        // After a 200 ms wait no error window is shown, so the error was not raised again when the
        // key was made.
        QVERIFY(shownWindowsOf<ErrorWidget>().isEmpty());
    }
};

QTEST_MAIN(TstSettingErrorKey)
#include "tst_settingerrorkey.moc"
