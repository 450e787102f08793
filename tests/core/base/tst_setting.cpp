/*
 * Tests the settings store in two ways. Child processes of this same executable run with --driver
 * and a command list, so restarts, the exit path, damaged, locked or unreadable database files and
 * lost key files are real. Slots in this process use the store directly to check caching,
 * statement counts, signals, encryption and platform hooks. main picks the role from the first
 * argument. Each child scenario gets a fresh folder as XDG_DATA_HOME and XDG_CONFIG_HOME, and the
 * test then reads the SQLite file directly and matches the VALUE, ERROR-TEXT and FLUSHED lines and
 * the stderr warnings the driver prints. The in-process slots share one Setting instance, so what
 * one slot writes is still there for the slots after it.
 */
#include <QtTest>

#include "core/base/crypto.h"
#include "core/base/paths.h"
#include "core/base/servicehosts.h"
#include "core/base/setting.h"
#include "core/base/sqldatabase.h"
#include "core/base/sqlworker.h"
#include "platform/autostart.h"
#include "platform/filedialogs.h"
#include "platform/registry.h"
#include "support/sqlfile.h"
#include "support/testsupport.h"

#include <QRandomGenerator>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <QElapsedTimer>
#include <QSemaphore>

#include <chrono>
#include <cstdio>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

// This lets a QMetaMethod be a QTest data column in keySignalsAlsoWhenUnchanged_data.
Q_DECLARE_METATYPE(QMetaMethod)

using pryx::test::holdSqliteLock;
using pryx::test::readFile;
using pryx::test::sqlRows;

// This program is its own driver: "--driver <commands>" runs the settings
// store in a child process, so restarts and the exit path are real.
//   set K V | setenc K V | get K | getenc K | hold MS | many N | flush MS
//   exit (flush, then end at once)
//   noflush-exit (end at once without flushing) | return (leave main, so the
//   application object ends, without flushing first)
static int runDriver(const QStringList &args)
{
    // Debug messages are dropped, and warnings and the types above them go to stderr with a
    // WARNING prefix. Tests count exact warning phrases in the child's stderr, such as "have to be
    // typed again".
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
        if (type >= QtWarningMsg)
            std::fprintf(stderr, "WARNING: %s\n", qPrintable(msg));
    });
    // The first call to instance() in the child starts the store, so any trouble it met on opening
    // is already in databaseErrorText. It is printed once before any command, and tests count
    // ERROR-TEXT lines to check an error is reported exactly once per start.
    Setting *s = Setting::instance();
    if (!s->databaseErrorText().isEmpty())
        std::printf("ERROR-TEXT: %s\n", qPrintable(s->databaseErrorText()));
    // Each command consumes its own arguments by advancing i past them.
    for (int i = 0; i < args.size(); ++i) {
        const QString &cmd = args.at(i);
        if (cmd == "set") {
            s->setValue(args.at(i + 1), args.at(i + 2));
            i += 2;
        } else if (cmd == "setenc") {
            s->setValue(args.at(i + 1), args.at(i + 2), true);
            i += 2;
        } else if (cmd == "get" || cmd == "getenc") {
            // getenc passes true as the second argument and get passes false. "<null>" is appended
            // only for a null QVariant, so "VALUE k=" (empty string) and "VALUE k=<null>"
            // (nothing) can be told apart.
            const QVariant v = s->getValue(args.at(i + 1), cmd == "getenc");
            std::printf("VALUE %s=%s%s\n", qPrintable(args.at(i + 1)), qPrintable(v.toString()),
                        v.isNull() ? "<null>" : "");
            i += 1;
        } else if (cmd == "hold") {
            // Keeps the database thread busy, so the following writes queue up.
            const int ms = args.at(i + 1).toInt();
            // Flushing first makes earlier writes land before the sleep. The functor queued to the
            // worker object then runs on the database thread and blocks it for ms, so the writes
            // that follow pile up in its queue.
            s->flush();
            QMetaObject::invokeMethod(s->database()->worker(), [ms] { QThread::msleep(ms); },
                                      Qt::QueuedConnection);
            i += 1;
        } else if (cmd == "many") {
            const int n = args.at(i + 1).toInt();
            for (int k = 0; k < n; ++k)
                s->setValue(QString("many%1").arg(k), QString("value %1").arg(k));
            i += 1;
        } else if (cmd == "flush") {
            // Waits (bounded) until every change is in the file, also through
            // a lock, while the event loop runs as the program's would.
            QElapsedTimer clock;
            clock.start();
            bool done = false;
            // The wait is bounded by the given milliseconds. Each round lets events run, then asks
            // flush(100) again until it reports success.
            while (!done && clock.elapsed() < args.at(i + 1).toInt()) {
                QCoreApplication::processEvents();
                done = s->flush(100);
            }
            // One more round of events delivers anything the last flush posted before FLUSHED is
            // printed.
            QCoreApplication::processEvents();
            std::printf("FLUSHED %d\n", done ? 1 : 0);
            i += 1;
        } else if (cmd == "exit") {
            // stdout is flushed by hand because _exit skips stdio cleanup, and the buffered VALUE
            // lines would otherwise be lost.
            std::fflush(stdout);
            // _exit runs no destructors or atexit handlers, so only what flush(10000) completes
            // reaches the file. Exit code 3 tells the test that flush reported failure.
            _exit(s->flush(10000) ? 0 : 3);
        } else if (cmd == "noflush-exit") {
            std::fflush(stdout);
            // This ends the process with writes still queued; queuedWritesSurviveTheExitPath
            // expects none of them in the file.
            _exit(0);
        } else if (cmd == "return") {
            std::fflush(stdout);
            // Returning here returns from main, so QCoreApplication is destroyed while writes are
            // still queued, which is the case applicationEndWritesQueued checks.
            return 0;
        }
    }
    std::fflush(stdout);
    // When the list runs out without an exit command, the driver flushes and then ends normally.
    s->flush();
    return 0;
}

class TestSetting : public QObject
{
    Q_OBJECT
private:
    // Counts the child scenarios, so each one gets its own folder: child1, child2, and so on.
    int dirs_ = 0;

    // A data folder of its own for one child scenario.
    QString freshDataHome() { return pryx::test::testRoot() + QString("/child%1").arg(++dirs_); }

    static pryx::test::ChildResult driver(const QString &dataHome, const QStringList &commands)
    {
        // Data and config both point into dataHome, so the child's database is dbFile(dataHome)
        // and its registry file stays inside the scenario folder. runChild waits up to 30 s.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", dataHome);
        env.insert("XDG_CONFIG_HOME", dataHome + "/config");
        return pryx::test::runChild(QCoreApplication::applicationFilePath(),
                                     QStringList{"--driver"} + commands, 30000, env);
    }
    static QString dbFile(const QString &dataHome) { return dataHome + "/Pryx/setting"; }

    static QString stored(const QString &file, const QString &key)
    {
        // The key is pasted into the SQL text; all keys used are plain test names. "<no row>"
        // keeps a missing row apart from an empty value.
        const QStringList v = sqlRows(file, QString("SELECT value FROM Settings WHERE name = '%1'").arg(key));
        return v.isEmpty() ? QString("<no row>") : v.first();
    }

    static int mode(const QString &path)
    {
        struct stat st;
        // Only the permission bits are kept: for example, a regular file with mode 0100600 gives
        // 0600. A failed stat gives −1.
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    }

    // The driver as a process of its own that runs while the test goes on.
    static void startDriver(QProcess &p, const QString &dataHome, const QStringList &commands)
    {
        // Same environment as driver(), but the process is left running so the test can act while
        // the child waits.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", dataHome);
        env.insert("XDG_CONFIG_HOME", dataHome + "/config");
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(), QStringList{"--driver"} + commands);
    }


    // Row ids on a table leaf page of a database file (SQLite's file format:
    // page header, cell pointers, then per cell the payload size and row id).
    static QSet<qint64> rowidsOnLeaf(const QByteArray &file, int pageSize, int page)
    {
        QSet<qint64> ids;
        // Pages are numbered from 1. Page 1 carries SQLite's 100-byte file header before its
        // b-tree page header.
        const int base = (page - 1) * pageSize;
        const int header = base + (page == 1 ? 100 : 0);
        // Page type 13 is a table b-tree leaf; any other page gives an empty set.
        if (quint8(file.at(header)) != 13)
            return ids;
        auto be16 = [&](int at) { return (quint8(file.at(at)) << 8) | quint8(file.at(at + 1)); };
        // This reads a SQLite varint: up to nine bytes, seven bits each, with the high bit meaning
        // "more follows"; a ninth byte adds all eight of its bits. For example, 0x81 0x00 reads as
        // 128.
        auto varint = [&](int &at) {
            qint64 v = 0;
            for (int n = 0; n < 9; ++n) {
                const quint8 b = quint8(file.at(at++));
                if (n == 8)
                    return (v << 8) | b;
                v = (v << 7) | (b & 0x7f);
                if (!(b & 0x80))
                    break;
            }
            return v;
        };
        // The cell count is the 16-bit value at offset 3 of a leaf header. The cell pointer array
        // follows the 8-byte leaf header, each pointer being an offset from the start of the page.
        const int cells = be16(header + 3);
        for (int i = 0; i < cells; ++i) {
            int at = base + be16(header + 8 + 2 * i);
            // A table leaf cell starts with the payload size and then the row id. This first call
            // only moves `at` past the size.
            varint(at);   // payload size
            ids.insert(varint(at));
        }
        return ids;
    }

    Setting *s() { return Setting::instance(); }
    // Counts the statements the database thread has run. Slots compare it before and after a flush
    // to see whether a write reached the file.
    quint64 statements() { return s()->database()->worker()->statementCount(); }

private slots:
    // ---- restarts and the file, in child processes ----

    void newDatabaseAndSecondStart()
    {
        const QString home = freshDataHome();
        // The first start creates the folders, the file and the default rows.
        auto r = driver(home, {"exit"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(!r.out.contains("ERROR"), r.out.constData());
        // The 23 default rows, then the upload target the store adds itself.
        const QStringList first = sqlRows(dbFile(home), "SELECT name, value, typeof(value) FROM Settings ORDER BY rowid");
        // 24 rows: 23 defaults and type_upload, in rowid order as written.
        QCOMPARE(first.size(), 24);
        QCOMPARE(first.first(), QString("fragmentScreen|1|text"));
        QCOMPARE(first.at(22), QString("keySendScreen|Ctrl + Enter|text"));
        QCOMPARE(first.last(), QString("type_upload|pryx|text"));
        // The database file is private to its owner (0600) and so is each folder (0700).
        QCOMPARE(mode(dbFile(home)), 0600);
        for (const char *dir : {"/Pryx", "/Pryx/tmp", "/Pryx/tmp/audio"})
            QCOMPARE(mode(home + dir), 0700);

        r = driver(home, {"exit"});
        QCOMPARE(r.exitCode, 0);
        // A second start must add, change or reorder nothing, including each value's SQLite type.
        QCOMPARE(sqlRows(dbFile(home), "SELECT name, value, typeof(value) FROM Settings ORDER BY rowid"), first);
    }

    void valueSurvivesRestart()
    {
        const QString home = freshDataHome();
        // ftp_password is given with plain "set" yet must not appear in the file: the store
        // encrypts it by itself.
        QCOMPARE(driver(home, {"set", "qualityImage", "2", "set", "token", "T0K", "setenc",
                               "drop_box_token_apiv2", "dropbox secret", "set", "ftp_password", "ftp pw",
                               "exit"}).exitCode, 0);
        const auto r = driver(home, {"get", "qualityImage", "getenc", "drop_box_token_apiv2", "get",
                                     "ftp_password", "get", "sftp_user", "get", "nothing"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains("VALUE qualityImage=2\n"), r.out.constData());
        QVERIFY2(r.out.contains("VALUE drop_box_token_apiv2=dropbox secret\n"), r.out.constData());
        QVERIFY2(r.out.contains("VALUE ftp_password=ftp pw\n"), r.out.constData());
        QVERIFY2(r.out.contains("VALUE sftp_user=\n"), r.out.constData());   // encrypted: "" not null
        // A key the store knows nothing of reads as null.
        QVERIFY2(r.out.contains("VALUE nothing=<null>\n"), r.out.constData());

        // Only ciphertext stands in the file.
        const QByteArray bytes = readFile(dbFile(home));
        QVERIFY(!bytes.contains("dropbox secret"));
        QVERIFY(!bytes.contains("ftp pw"));
        // The ciphertext in the file decrypts with the 32 bytes of setting.key, so values are
        // stored under that key.
        QCOMPARE(pryx::decryptWithKey(stored(dbFile(home), "ftp_password"), readFile(home + "/Pryx/setting.key")),
                 QString("ftp pw"));
    }

    // Logins typed without a service login are kept (under the key of this
    // installation, in its own 0600 file) and read back after a restart,
    // also after a login with a token and another one after it.
    void credentialsWithoutLoginSurvive()
    {
        const QString home = freshDataHome();
        auto r = driver(home, {"set", "ftp_user", "alice", "set", "ftp_password", "s3cret pw", "set",
                               "proxy_password", "proxy pw", "setenc", "drop_box_token_apiv2", "dbx-token", "exit"});
        QCOMPARE(r.exitCode, 0);
        // No warning may say a value was "not kept" when there is no account login.
        QVERIFY2(!r.err.contains("not kept"), r.err.constData());
        const QString keyFile = home + "/Pryx/setting.key";
        QCOMPARE(mode(keyFile), 0600);
        // The first encrypted write creates a 32-byte key file.
        QCOMPARE(readFile(keyFile).size(), 32);
        // Three later starts (no login, then a login, then another login) must all read the
        // values, so the key does not depend on the token.
        for (const QString &token : {QString(), QString("first-token"), QString("second-token")}) {
            QStringList commands;
            if (!token.isEmpty())
                commands << "set" << "token" << token;
            commands << "get" << "ftp_user" << "get" << "ftp_password" << "get" << "proxy_password"
                     << "get" << "drop_box_token_apiv2" << "exit";
            r = driver(home, commands);
            QCOMPARE(r.exitCode, 0);
            QVERIFY2(r.out.contains("VALUE ftp_user=alice\n"), r.out.constData());
            QVERIFY2(r.out.contains("VALUE ftp_password=s3cret pw\n"), r.out.constData());
            QVERIFY2(r.out.contains("VALUE proxy_password=proxy pw\n"), r.out.constData());
            QVERIFY2(r.out.contains("VALUE drop_box_token_apiv2=dbx-token\n"), r.out.constData());
        }
        const QByteArray bytes = readFile(dbFile(home));
        for (const char *secret : {"alice", "s3cret pw", "proxy pw", "dbx-token"})
            QVERIFY2(!bytes.contains(secret), secret);
        QCOMPARE(pryx::decryptWithKey(stored(dbFile(home), "proxy_password"), readFile(keyFile)), QString("proxy pw"));
        QCOMPARE(mode(keyFile), 0600);
    }

    // Values of an older version: encrypted under the account token's key,
    // and the proxy password in plain text. Each reads once as it was and is
    // then stored under the installation key.
    void olderStoredFormsAreMigrated()
    {
        const QString home = freshDataHome();
        QCOMPARE(driver(home, {"set", "token", "OLD-TOKEN", "exit"}).exitCode, 0);
        // A token alone does not create the key file.
        QVERIFY(!QFileInfo::exists(home + "/Pryx/setting.key"));
        {
            // A named connection of its own writes the older forms directly. It is closed and
            // removed before the next child starts.
            QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "older");
            c.setDatabaseName(dbFile(home));
            QVERIFY(c.open());
            QSqlQuery q(c);
            QVERIFY(q.prepare("INSERT OR REPLACE INTO Settings (name,value) VALUES (?,?)"));
            const QList<QPair<QString, QString>> rows = {
                {"ftp_password", encryptString("ftp old pw", "OLD-TOKEN")},
                {"sftp_user", encryptString("bob", "OLD-TOKEN")},
                {"drop_box_token_apiv2", encryptString("old dropbox token", "OLD-TOKEN")},
                {"proxy_password", "plain proxy pw"}};
            for (const auto &row : rows) {
                q.bindValue(0, row.first);
                q.bindValue(1, row.second);
                QVERIFY(q.exec());
            }
            c.close();
        }
        // removeDatabase comes only after the connection's handle has left the scope above, as Qt
        // requires.
        QSqlDatabase::removeDatabase("older");

        auto r = driver(home, {"get", "ftp_password", "get", "sftp_user", "getenc", "drop_box_token_apiv2",
                               "get", "proxy_password", "exit"});
        QCOMPARE(r.exitCode, 0);
        // Each older form reads once as it was stored.
        QVERIFY2(r.out.contains("VALUE ftp_password=ftp old pw\n"), r.out.constData());
        QVERIFY2(r.out.contains("VALUE sftp_user=bob\n"), r.out.constData());
        QVERIFY2(r.out.contains("VALUE drop_box_token_apiv2=old dropbox token\n"), r.out.constData());
        QVERIFY2(r.out.contains("VALUE proxy_password=plain proxy pw\n"), r.out.constData());

        const QByteArray key = readFile(home + "/Pryx/setting.key");
        QCOMPARE(key.size(), 32);
        QCOMPARE(mode(home + "/Pryx/setting.key"), 0600);
        QCOMPARE(pryx::decryptWithKey(stored(dbFile(home), "ftp_password"), key), QString("ftp old pw"));
        // After migration the old token no longer decrypts the stored value; decryptString gives
        // an empty string.
        QCOMPARE(decryptString(stored(dbFile(home), "ftp_password"), "OLD-TOKEN"), QString());
        QCOMPARE(pryx::decryptWithKey(stored(dbFile(home), "drop_box_token_apiv2"), key), QString("old dropbox token"));
        QCOMPARE(pryx::decryptWithKey(stored(dbFile(home), "proxy_password"), key), QString("plain proxy pw"));
        // The plain proxy password is gone from the file's bytes, not only from its row.
        QVERIFY(!readFile(dbFile(home)).contains("plain proxy pw"));

        // After a new login the migrated values still read.
        r = driver(home, {"set", "token", "NEW-TOKEN", "get", "ftp_password", "get", "sftp_user", "get",
                          "proxy_password", "exit"});
        // After a new login, the migrated values still read under the installation key.
        QVERIFY2(r.out.contains("VALUE ftp_password=ftp old pw\n"), r.out.constData());
        QVERIFY2(r.out.contains("VALUE sftp_user=bob\n"), r.out.constData());
        QVERIFY2(r.out.contains("VALUE proxy_password=plain proxy pw\n"), r.out.constData());
    }

    // The key file of the encrypted values lost, cut short, replaced or
    // turned into a folder: the next start names every value it cannot read,
    // once, in the store's error; nothing stored is overwritten and no key is
    // made in its place; typing one value again keeps the others as stored,
    // so that the key put back from a copy reads them again.
    void lostKeyFile_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("said");
        // Each row gives how the key file is damaged and the phrase the error must use for it.
        QTest::newRow("deleted") << "deleted" << "is missing";
        QTest::newRow("truncated") << "truncated" << "is damaged";
        QTest::newRow("other bytes") << "other key" << "is not the one they were saved with";
        QTest::newRow("other text") << "text" << "is damaged";
        QTest::newRow("a folder") << "folder" << "is not a file";
    }
    void lostKeyFile()
    {
        QFETCH(QString, damage);
        QFETCH(QString, said);
        const QString home = freshDataHome();
        const QString keyFile = home + "/Pryx/setting.key";
        auto r = driver(home, {"set", "ftp_user", "alice", "set", "ftp_password", "ftp pw", "set", "sftp_password",
                               "sftp pw", "set", "proxy_password", "proxy pw", "setenc", "drop_box_token_apiv2",
                               "dbx token", "exit"});
        QCOMPARE(r.exitCode, 0);
        const QByteArray key = readFile(keyFile);
        QCOMPARE(key.size(), 32);
        const QStringList secrets = {"ftp_user", "ftp_password", "sftp_password", "proxy_password",
                                     "drop_box_token_apiv2"};
        QHash<QString, QString> cipher;
        for (const QString &k : secrets)
            cipher.insert(k, stored(dbFile(home), k));

        // The key is removed in every case. For "deleted" nothing is put back; for "folder" a
        // directory takes its place.
        QVERIFY(QFile::remove(keyFile));
        QByteArray damaged;
        // "truncated" keeps the first 16 of the 32 bytes, "other key" writes a new random key of
        // the right size, and "text" writes a short line that is not a key.
        if (damage == "truncated")
            damaged = key.left(16);
        else if (damage == "other key")
            damaged = pryx::randomKey();
        else if (damage == "text")
            damaged = "not a key\n";
        if (!damaged.isEmpty())
            QVERIFY(pryx::test::writeFile(keyFile, damaged));
        if (damage == "folder")
            QVERIFY(QDir().mkpath(keyFile));

        const QStringList labels = {"FTP login", "FTP password", "SFTP password", "proxy password", "Dropbox login"};
        r = driver(home, {"get", "ftp_user", "get", "ftp_password", "get", "sftp_password", "get", "proxy_password",
                          "getenc", "drop_box_token_apiv2", "exit"});
        QCOMPARE(r.exitCode, 0);
        // Exactly one ERROR-TEXT line and one stderr warning for the start, however many values
        // are unreadable.
        QCOMPARE(r.out.count("ERROR-TEXT"), 1);
        QCOMPARE(r.err.count("have to be typed again"), 1);
        // The error must name both the cause and the key file's path.
        QVERIFY2(r.out.contains(said.toUtf8()) && r.out.contains(keyFile.toUtf8()), r.out.constData());
        for (const QString &label : labels)
            QVERIFY2(r.out.contains(label.toUtf8()), qPrintable(label));
        // sftp_user was never stored, so its label must not appear.
        QVERIFY2(!r.out.contains("SFTP login"), r.out.constData());   // none was stored
        // Each unreadable value reads as an empty string.
        for (const QString &k : secrets)
            QVERIFY2(r.out.contains("VALUE " + k.toUtf8() + "=\n"), r.out.constData());
        // The ciphertexts in the file are left byte for byte as they were.
        for (const QString &k : secrets)
            QCOMPARE(stored(dbFile(home), k), cipher.value(k));
        // The key file is left as found; no new key is written over it or in its place.
        QCOMPARE(readFile(keyFile), damaged);
        QCOMPARE(QFileInfo(keyFile).isDir(), damage == "folder");
        QCOMPARE(QFileInfo::exists(keyFile), damage != "deleted");

        // One value typed again: kept under a key that reads it, the others
        // as they were, and only they are named at the next start.
        r = driver(home, {"set", "sftp_password", "new sftp pw", "exit"});
        // A value typed again is stored under a key that reads it. The other rows keep their old
        // ciphertext.
        QCOMPARE(r.exitCode, 0);
        for (const QString &k : secrets)
            if (k != "sftp_password")
                QCOMPARE(stored(dbFile(home), k), cipher.value(k));
        r = driver(home, {"get", "sftp_password", "get", "ftp_user", "exit"});
        QVERIFY2(r.out.contains("VALUE sftp_password=new sftp pw\n"), r.out.constData());
        // Values not typed again still read as empty while the key is wrong.
        QVERIFY2(r.out.contains("VALUE ftp_user=\n"), r.out.constData());
        QCOMPARE(r.out.count("ERROR-TEXT"), 1);
        // The value typed again is no longer named in the error; the others still are.
        QVERIFY2(!r.out.contains("SFTP password"), r.out.constData());
        for (const QString &label : labels)
            if (label != "SFTP password")
                QVERIFY2(r.out.contains(label.toUtf8()), qPrintable(label));

        // The key put back from a copy: the values never typed again read.
        QVERIFY(QFileInfo(keyFile).isFile());
        // After the new value was stored, a regular file stands at the key path in every case. It
        // is replaced by the saved 32 bytes.
        QVERIFY(QFile::remove(keyFile));
        QVERIFY(pryx::test::writeFile(keyFile, key));
        r = driver(home, {"get", "ftp_user", "get", "ftp_password", "get", "proxy_password", "getenc",
                          "drop_box_token_apiv2", "exit"});
        // With the original key back, the values never typed again read as first stored.
        QVERIFY2(r.out.contains("VALUE ftp_user=alice\n"), r.out.constData());
        QVERIFY2(r.out.contains("VALUE ftp_password=ftp pw\n"), r.out.constData());
        QVERIFY2(r.out.contains("VALUE proxy_password=proxy pw\n"), r.out.constData());
        QVERIFY2(r.out.contains("VALUE drop_box_token_apiv2=dbx token\n"), r.out.constData());
    }

    void queuedWritesSurviveTheExitPath()
    {
        const QString home = freshDataHome();
        // "hold" blocks the database thread for 300 ms while 300 writes queue behind it. "exit"
        // flushes before _exit, so all 300 rows must be in the file.
        QCOMPARE(driver(home, {"hold", "300", "many", "300", "exit"}).exitCode, 0);
        QCOMPARE(sqlRows(dbFile(home), "SELECT count(*) FROM Settings WHERE name GLOB 'many*'"),
                 QStringList{"300"});
        QCOMPARE(stored(dbFile(home), "many299"), QString("value 299"));

        // Without the flush the same writes are still queued when the process ends.
        const QString other = freshDataHome();
        // The same queue ended without a flush leaves none of the 300 rows in the file.
        QCOMPARE(driver(other, {"hold", "300", "many", "300", "noflush-exit"}).exitCode, 0);
        QCOMPARE(sqlRows(dbFile(other), "SELECT count(*) FROM Settings WHERE name GLOB 'many*'"),
                 QStringList{"0"});
    }

    // Leaving main with writes still queued: the end of the application
    // object writes them all before Qt Sql drops its connections (which it
    // would do from the GUI thread while the database thread still writes).
    void applicationEndWritesQueued()
    {
        // Three rounds, because a race on the exit path need not show on every run.
        for (int round = 0; round < 3; ++round) {
            const QString home = freshDataHome();
            const auto r = driver(home, {"hold", "100", "many", "200", "return"});
            // A crash also fails the round, and the child's stderr is shown.
            QVERIFY2(r.exitCode == 0 && !r.crashed, r.err.constData());
            QCOMPARE(sqlRows(dbFile(home), "SELECT count(*) FROM Settings WHERE name GLOB 'many*'"),
                     QStringList{"200"});
        }
    }

    void damagedFileIsKeptAndReplaced_data()
    {
        QTest::addColumn<QByteArray>("content");
        // An empty file, plain text, a valid SQLite magic string padded to the 100-byte header
        // with 0xff, and 8 KB of one repeated byte.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("this is not a database\n");
        QByteArray header("SQLite format 3");
        header.append('\0');
        QTest::newRow("truncated header") << header + QByteArray(84, '\xff');
        QTest::newRow("random") << QByteArray(8192, '\x5a');
    }
    void damagedFileIsKeptAndReplaced()
    {
        QFETCH(QByteArray, content);
        const QString home = freshDataHome();
        // The file is written before any start, so the store meets it the first time it opens.
        QVERIFY(QDir().mkpath(home + "/Pryx"));
        {
            QFile f(dbFile(home));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        auto r = driver(home, {"set", "widthTextLine", "12", "get", "widthTextLine", "exit"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains("VALUE widthTextLine=12\n"), r.out.constData());
        // One clear error, naming the kept file.
        QCOMPARE(r.out.count("ERROR-TEXT: "), 1);
        QCOMPARE(r.err.count("The settings file could not be read"), 1);

        // The damaged file is set aside exactly once under a name starting "setting.damaged-". The
        // error names that file, and it keeps the original bytes.
        const QStringList kept = QDir(home + "/Pryx").entryList({"setting.damaged-*"}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QVERIFY(r.out.contains(kept.first().toUtf8()));
        QCOMPARE(readFile(home + "/Pryx/" + kept.first()), content);
        // The fresh file has the 24 default rows; widthTextLine is one of them, so the count stays
        // 24.
        QCOMPARE(sqlRows(dbFile(home), "SELECT count(*) FROM Settings").first(), QString("24"));
        QCOMPARE(stored(dbFile(home), "widthTextLine"), QString("12"));

        // The next start is quiet.
        r = driver(home, {"get", "widthTextLine"});
        // The second start finds a sound file and reports nothing.
        QVERIFY(!r.out.contains("ERROR"));
        QVERIFY2(r.out.contains("VALUE widthTextLine=12\n"), r.out.constData());
    }

    // Another process (the sqlite3 command line) holds the file in an
    // exclusive transaction with a live journal for 15 s while the program
    // starts: nothing is moved aside, nothing lost, what was written during
    // the lock is in the file afterwards, and the lock is reported once.
    void lockedFileIsNotDamage()
    {
        const QString home = freshDataHome();
        // Values are written first so the test can check later that nothing was lost while the
        // file was locked.
        QCOMPARE(driver(home, {"set", "type_upload", "ftp", "set", "ftp_host", "files.example", "set",
                               "widthTextLine", "14", "set", "token", "T", "exit"}).exitCode, 0);
        QProcess holder;
        // The sqlite3 command line holds an exclusive transaction with one pending insert, so a
        // journal file exists.
        QVERIFY(holdSqliteLock(holder, dbFile(home),
                         "INSERT OR REPLACE INTO Settings (name,value) VALUES ('fromOther','x');\n"));
        QVERIFY(QFileInfo::exists(dbFile(home) + "-journal"));
        // The clock starts before the child, so the 15 s are counted from here.
        QElapsedTimer clock;
        clock.start();
        QProcess child;
        startDriver(child, home, {"get", "widthTextLine", "set", "widthColorLine", "5", "set",
                                  "ftp_password", "pw during lock", "flush", "40000", "get", "widthTextLine",
                                  "get", "type_upload", "get", "fromOther", "get", "ftp_password", "exit"});
        QVERIFY(child.waitForStarted(10000));
        // The timer fires 15 s after the clock started. COMMIT and .quit end the other process and
        // release the lock. holder is the context, so the timer is dropped if holder is destroyed
        // first.
        QTimer::singleShot(15000 - int(clock.elapsed()), Qt::PreciseTimer, &holder, [&] {
            // The journal is still the other process's own.
            QVERIFY(QFileInfo::exists(dbFile(home) + "-journal"));
            holder.write("COMMIT;\n.quit\n");
            holder.closeWriteChannel();
        });
        // QTRY runs the event loop while it waits, which is what lets the timer above fire.
        QTRY_VERIFY_WITH_TIMEOUT(child.state() == QProcess::NotRunning, 60000);
        const QByteArray out = child.readAllStandardOutput();
        const QByteArray err = child.readAllStandardError();
        // The holder may already have ended. Otherwise it gets 10 s more, and failure shows both
        // outputs of the child.
        QVERIFY2(holder.state() == QProcess::NotRunning || holder.waitForFinished(10000), (out + err).constData());
        QCOMPARE(child.exitCode(), 0);
        // The child cannot finish before the lock is released.
        QVERIFY2(clock.elapsed() >= 15000, qPrintable(QString::number(clock.elapsed())));
        // The flush loop got all changes into the file once the lock was gone.
        QVERIFY2(out.contains("FLUSHED 1\n"), out.constData());
        QVERIFY2(!out.contains("ERROR-TEXT"), out.constData());
        QVERIFY2(out.contains("VALUE widthTextLine=6\n"), out.constData());   // the default meanwhile
        QVERIFY2(out.contains("VALUE widthTextLine=14\n"), out.constData());  // then the file's
        QVERIFY2(out.contains("VALUE type_upload=ftp\n"), out.constData());
        QVERIFY2(out.contains("VALUE fromOther=x\n"), out.constData());
        QVERIFY2(out.contains("VALUE ftp_password=pw during lock\n"), out.constData());
        // The lock is reported exactly once and never taken for damage.
        QCOMPARE(err.count("is in use by another program"), 1);
        QVERIFY(!err.contains("could not be read"));

        QVERIFY(QDir(home + "/Pryx").entryList({"setting.damaged-*"}).isEmpty());
        QCOMPARE(stored(dbFile(home), "widthColorLine"), QString("5"));
        QCOMPARE(stored(dbFile(home), "widthTextLine"), QString("14"));
        QCOMPARE(stored(dbFile(home), "type_upload"), QString("ftp"));
        QCOMPARE(stored(dbFile(home), "ftp_host"), QString("files.example"));
        QCOMPARE(stored(dbFile(home), "fromOther"), QString("x"));
        // The password typed during the lock is stored, but as ciphertext only.
        QVERIFY(!stored(dbFile(home), "ftp_password").isEmpty());
        QVERIFY(!readFile(dbFile(home)).contains("pw during lock"));
    }

private:
    // Rows enough for several pages, in one transaction; with `far`, more
    // at row ids far beyond them.
    static void addManyRows(const QString &file, bool far)
    {
        {
            // A connection of its own name writes to the file outside the store.
            QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "grow");
            c.setDatabaseName(file);
            QVERIFY(c.open());
            QVERIFY(c.transaction());
            QSqlQuery q(c);
            QVERIFY(q.prepare("INSERT OR REPLACE INTO Settings (name,value) VALUES (?,?)"));
            // 400 rows, many0 to many399. With the 24 defaults that makes the 424 checked later.
            for (int k = 0; k < 400; ++k) {
                q.bindValue(0, QString("many%1").arg(k));
                q.bindValue(1, QString("value %1").arg(k));
                QVERIFY(q.exec());
            }
            if (far) {
                // The far rows get explicit row ids 2^40 + k, that is 1099511627776 + k, well
                // beyond the near ones.
                QVERIFY(q.prepare("INSERT INTO Settings (rowid,name,value) VALUES (?,?,?)"));
                for (int k = 0; k < 200; ++k) {
                    q.bindValue(0, qint64(1) << 40 | k);
                    q.bindValue(1, QString("far%1").arg(k));
                    q.bindValue(2, QString("far value %1").arg(k));
                    QVERIFY(q.exec());
                }
            }
            QVERIFY(c.commit());
            c.close();
        }
        QSqlDatabase::removeDatabase("grow");
    }

    // Damages a copy of the file's bytes as `damage` says: the row ids whose
    // rows it destroys go to `lost`.
    static void damageFile(const QString &file, const QString &damage,
                           const QMap<qint64, QPair<QString, QString>> &rows, QByteArray &bytes,
                           QSet<qint64> &lost)
    {
        // Only the copy in `bytes` is damaged; the caller writes it back.
        bytes = readFile(file);
        const int pageSize = sqlRows(file, "PRAGMA page_size").first().toInt();
        // SQLite's dbstat table gives the leaf pages of Settings in page order, and the pages of
        // the automatic index SQLite builds for its unique key.
        const QStringList leaves = sqlRows(file, "SELECT pageno FROM dbstat WHERE name = 'Settings' AND pagetype = 'leaf' ORDER BY pageno");
        const QStringList indexPages = sqlRows(file, "SELECT pageno FROM dbstat WHERE name = 'sqlite_autoindex_Settings_1' ORDER BY pageno");
        // At least three leaves are needed, so the middle one has leaves on both sides.
        QVERIFY(leaves.size() >= 3);
        QVERIFY(!indexPages.isEmpty());
        // Seed 7 makes the damage identical on every run.
        QRandomGenerator random(7);
        auto randomPage = [&](int page) {
            for (int i = 0; i < pageSize; ++i)
                bytes[(page - 1) * pageSize + i] = char(random.bounded(256));
        };
        if (damage == "index") {
            // Only an index page is overwritten, so no row id goes to `lost`.
            randomPage(indexPages.first().toInt());
        } else if (damage == "data") {
            const int page = leaves.at(leaves.size() / 2).toInt();
            lost = rowidsOnLeaf(bytes, pageSize, page);
            QVERIFY(!lost.isEmpty());
            randomPage(page);
        } else if (damage == "far") {
            // The leaf of the last near row; the far rows behind it all read.
            const qint64 lastNear = std::prev(rows.lowerBound(qint64(1) << 40)).key();
            int page = 0;
            // Each leaf is searched for that row id; the one holding it is overwritten.
            for (const QString &leaf : leaves) {
                if (rowidsOnLeaf(bytes, pageSize, leaf.toInt()).contains(lastNear))
                    page = leaf.toInt();
            }
            QVERIFY(page > 0);
            lost = rowidsOnLeaf(bytes, pageSize, page);
            QVERIFY(!lost.isEmpty());
            randomPage(page);
        } else if (damage == "truncated") {
            // Cut after the middle leaf: the leaves behind the cut are gone.
            const int cut = leaves.at(leaves.size() / 2).toInt();
            // Leaves numbered after the cut lie wholly past the end of the shortened file.
            for (const QString &leaf : leaves) {
                if (leaf.toInt() > cut)
                    lost += rowidsOnLeaf(bytes, pageSize, leaf.toInt());
            }
            QVERIFY(!lost.isEmpty());
            // The file keeps pages 1 up to and including the middle leaf.
            bytes.truncate(cut * pageSize);
        } else {
            // With every byte random, every row counts as lost.
            for (char &c : bytes)
                c = char(random.bounded(256));
            lost = QSet<qint64>(rows.keyBegin(), rows.keyEnd());
        }
    }

private slots:
    // Damaged copies of a real settings file of several pages: every row
    // that still reads is kept in the fresh file, the damaged one is kept
    // aside, the one error says how many values were kept, and the store
    // works afterwards.
    void damagedFileIsSalvaged_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("random page over the key index") << QString("index");
        QTest::newRow("random page over a data page") << QString("data");
        QTest::newRow("truncated") << QString("truncated");
        QTest::newRow("random bytes") << QString("random");
        // Row ids far beyond the damaged page: the search for where the
        // table reads again costs the same however far they lie.
        QTest::newRow("far row ids behind a data page") << QString("far");
    }
    void damagedFileIsSalvaged()
    {
        QFETCH(QString, damage);
        const QString home = freshDataHome();
        // The first start creates the file with qualityImage stored as 2.
        QCOMPARE(driver(home, {"set", "qualityImage", "2", "exit"}).exitCode, 0);
        const QString file = dbFile(home);
        addManyRows(file, damage == "far");
        // A failed QVERIFY inside a helper returns only from that helper, so the test checks
        // whether it failed and stops.
        if (QTest::currentTestFailed())
            return;
        QMap<qint64, QPair<QString, QString>> rows;
        for (const QString &line : sqlRows(file, "SELECT rowid, name, value FROM Settings")) {
            const QStringList f = line.split('|');
            rows.insert(f.at(0).toLongLong(), {f.at(1), f.at(2)});
        }
        // 424 = 24 defaults + 400; "far" adds 200 rows for 624.
        QCOMPARE(rows.size(), damage == "far" ? 624 : 424);
        QByteArray bytes;
        QSet<qint64> lost;
        damageFile(file, damage, rows, bytes, lost);
        if (QTest::currentTestFailed())
            return;
        {
            QFile f(file);
            // The damaged bytes replace the file before the next start.
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        auto r = driver(home, {"set", "widthBlureLine", "21", "exit"});
        QCOMPARE(r.exitCode, 0);
        // kept = rows − lost. For example, 424 rows with 30 ids on the destroyed leaf gives 394 in
        // the message.
        const int kept = rows.size() - lost.size();
        QCOMPARE(r.out.count("ERROR-TEXT: "), 1);
        // The message differs when not a single value could be read.
        if (kept > 0)
            QVERIFY2(r.out.contains(QString("%1 of its values were read from it and kept").arg(kept).toUtf8()),
                     r.out.constData());
        else
            QVERIFY2(r.out.contains("none of its values could be read"), r.out.constData());
        const QStringList aside = QDir(home + "/Pryx").entryList({"setting.damaged-*"}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        // The set-aside copy holds exactly the damaged bytes that were found.
        QCOMPARE(readFile(home + "/Pryx/" + aside.first()), bytes);

        // Every row that reads is there with its value; the lost ones are
        // back at their defaults or missing.
        QMap<QString, QString> now;
        for (const QString &line : sqlRows(file, "SELECT name, value FROM Settings")) {
            const int bar = line.indexOf('|');
            now.insert(line.left(bar), line.mid(bar + 1));
        }
        for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
            // widthBlureLine is written by this start, so its old value is skipped.
            if (it.value().first == "widthBlureLine")
                continue;
            // Rows not destroyed must keep their value. Lost "many" rows must not come back; lost
            // default rows may return with their defaults, so their values are not checked.
            if (!lost.contains(it.key()))
                QCOMPARE(now.value(it.value().first, "<missing>"), it.value().second);
            else if (it.value().first.startsWith("many"))
                QVERIFY(!now.contains(it.value().first));
        }
        QCOMPARE(now.value("widthBlureLine"), QString("21"));
        // keySendScreen is present with its default whatever was lost.
        QCOMPARE(now.value("keySendScreen"), QString("Ctrl + Enter"));

        r = driver(home, {"get", "widthBlureLine", "get", "qualityImage"});
        QVERIFY2(!r.out.contains("ERROR"), r.out.constData());
        QVERIFY2(r.out.contains("VALUE widthBlureLine=21\n"), r.out.constData());
        // qualityImage's row survives every damage except all-random bytes.
        QCOMPARE(r.out.contains("VALUE qualityImage=2\n"), damage != "random");
    }

    // Damaged files that once held the salvage (and the start) for seconds:
    // each is set aside at once, and the store works.
    void foundDamageIsQuick_data()
    {
        QTest::addColumn<QString>("name");
        // There is one data row per file in the source tree's fuzz/found/settings_store folder.
        for (const QString &name : QDir(PRYX_SOURCE_DIR "/fuzz/found/settings_store").entryList(QDir::Files))
            QTest::newRow(qPrintable(name)) << name;
    }
    void foundDamageIsQuick()
    {
        QFETCH(QString, name);
        const QString home = freshDataHome();
        QVERIFY(QDir().mkpath(home + "/Pryx"));
        // The found file is copied in as the database before the first start.
        QVERIFY(QFile::copy(PRYX_SOURCE_DIR "/fuzz/found/settings_store/" + name, dbFile(home)));
        QElapsedTimer clock;
        clock.start();
        const auto r = driver(home, {"set", "widthTextLine", "12", "get", "widthTextLine", "exit"});
        const qint64 took = clock.elapsed();
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains("VALUE widthTextLine=12\n"), r.out.constData());
        QCOMPARE(r.out.count("ERROR-TEXT: "), 1);
        QCOMPARE(QDir(home + "/Pryx").entryList({"setting.damaged-*"}, QDir::Files).size(), 1);
        // The salvage gives up after 3 s; these need a small part of that.
        QVERIFY2(took < 2500, qPrintable(QString::number(took)));
    }

    void unopenableFileIsMovedAside()
    {
        // A folder where the file should be: SQLite cannot open it.
        const QString home = freshDataHome();
        // A folder with content stands where the database file should be.
        QVERIFY(QDir().mkpath(dbFile(home) + "/inside"));
        const auto r = driver(home, {"set", "useProxy", "1", "get", "useProxy", "exit"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out.count("ERROR-TEXT: "), 1);
        QVERIFY2(r.out.contains("VALUE useProxy=1\n"), r.out.constData());
        // The folder is set aside as a whole, with its content, and a fresh file takes its place.
        const QStringList kept = QDir(home + "/Pryx").entryList({"setting.damaged-*"}, QDir::Dirs);
        QCOMPARE(kept.size(), 1);
        QVERIFY(QFileInfo::exists(home + "/Pryx/" + kept.first() + "/inside"));
        QCOMPARE(stored(dbFile(home), "useProxy"), QString("1"));
    }

    // The store tightens what it finds (group and other access go) and never
    // widens it: a file the user made read-only stays read-only.
    void permissionsAreOnlyTightened_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        // Group and other bits are removed; owner bits are never added.
        QTest::newRow("read-only") << 0400 << 0400;
        QTest::newRow("read-only for all") << 0444 << 0400;
        QTest::newRow("shared") << 0664 << 0600;
        QTest::newRow("private") << 0600 << 0600;
    }
    void permissionsAreOnlyTightened()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        const QString home = freshDataHome();
        QCOMPARE(driver(home, {"set", "widthTextLine", "14", "exit"}).exitCode, 0);
        // The mode is changed after the first start, so the second start meets it.
        QVERIFY(::chmod(QFile::encodeName(dbFile(home)).constData(), mode_t(before)) == 0);
        const auto r = driver(home, {"get", "widthTextLine"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains("VALUE widthTextLine=14\n"), r.out.constData());
        // The reading start leaves the mode as the data row expects and sets nothing aside.
        QCOMPARE(mode(dbFile(home)), after);
        QVERIFY(QDir(home + "/Pryx").entryList({"setting.damaged-*"}).isEmpty());
    }

    void missingTableIsCreated()
    {
        const QString home = freshDataHome();
        QVERIFY(QDir().mkpath(home + "/Pryx"));
        {
            QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "prepare");
            c.setDatabaseName(dbFile(home));
            QVERIFY(c.open());
            // A valid database with another table but no Settings.
            QVERIFY(QSqlQuery(c).exec("CREATE TABLE Other (x)"));
            c.close();
        }
        QSqlDatabase::removeDatabase("prepare");
        auto r = driver(home, {"get", "keySnapshotScreen"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(!r.out.contains("ERROR"));
        // Settings is created with its defaults, and the other table is kept.
        QVERIFY2(r.out.contains("VALUE keySnapshotScreen=Ctrl + Shift + Print\n"), r.out.constData());
        QCOMPARE(sqlRows(dbFile(home), "SELECT count(*) FROM sqlite_master WHERE name = 'Other'"),
                 QStringList{"1"});
    }

    // ---- the store in this process ----

    void cacheOnlyEntries()
    {
        QCOMPARE(s()->getValue("mainFontColor").toString(), QString("#25282c"));
        QCOMPARE(s()->getValue("mainFontFamily").toString(), QString("Arial"));
        QCOMPARE(s()->getValue("type_upload").toString(), QString("pryx"));
        // A normal start in this process has no error text.
        QVERIFY(s()->databaseErrorText().isEmpty());
        // The platform name for this build.
        QCOMPARE(Setting::platformName(), QString("linux_x86_64"));
    }

    void fallbacksOfMissingValues()
    {
        QCOMPARE(s()->getValue("showMagnifier"), QVariant(false));
        QCOMPARE(s()->getValue("shortLink"), QVariant(false));
        QVERIFY(s()->getValue("lastSavePath").isNull());
        QCOMPARE(s()->userAvatar().toString(), QString("qrc:/images/images/avatar_default.png"));
        // The stored number is returned as text, not as an int.
        QCOMPARE(s()->fragmentScreen(), QVariant("1"));   // numbers come back as text
        QCOMPARE(s()->useProxy(), QVariant(false));
        QCOMPARE(s()->colorColorLine(), 7);
    }

    // Each database read waits for the database thread; a key the file does
    // not hold is asked for only once.
    void missingKeyIsReadOnce()
    {
        // These first reads fill the store's memory, including what it learns about a key the file
        // does not hold. flush waits until the thread has finished them.
        QVERIFY(s()->getValue("proxy_host").isNull());
        QCOMPARE(s()->getValue("shortLink"), QVariant(false));
        QVERIFY(s()->flush());
        const quint64 before = statements();
        for (int i = 0; i < 3; ++i) {
            QVERIFY(s()->getValue("proxy_host").isNull());
            QCOMPARE(s()->getValue("shortLink"), QVariant(false));
        }
        QVERIFY(s()->flush());
        // The repeated reads ran no statement at all.
        QCOMPARE(statements(), before);
        s()->setValue("proxy_host", "10.0.0.1");
        QCOMPARE(s()->getValue("proxy_host").toString(), QString("10.0.0.1"));
        QVERIFY(s()->flush());
        // getValueDB reads the file, so this shows the write reached it.
        QCOMPARE(s()->getValueDB("proxy_host").toString(), QString("10.0.0.1"));
    }

    void flagsReadAsBooleans_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("flag");
        // Empty, "0", "false" and 0 read as false; other values read as true.
        QTest::newRow("empty") << QVariant(QString("")) << false;
        QTest::newRow("\"0\"") << QVariant(QString("0")) << false;
        QTest::newRow("\"false\"") << QVariant(QString("false")) << false;
        QTest::newRow("0") << QVariant(0) << false;
        QTest::newRow("\"1\"") << QVariant(QString("1")) << true;
        QTest::newRow("\"yes\"") << QVariant(QString("yes")) << true;
        QTest::newRow("true") << QVariant(true) << true;
    }
    void flagsReadAsBooleans()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, flag);
        // The setter takes any QVariant, and the getter returns it as a bool QVariant.
        s()->setUseSaveScreen(stored);
        QCOMPARE(s()->useSaveScreen(), QVariant(flag));
        // The same after the value came back from the file as text.
        QVERIFY(s()->flush());
        // The same value read back from the file as text must give the same flag.
        QCOMPARE(s()->getValueDB("useSaveScreen").toBool(), flag);
    }

    void unchangedPlainValueRunsNoStatement()
    {
        QSignalSpy changed(s(), &Setting::valueChanged);
        // Reading first puts the current value in memory, so the store can see when a write
        // changes nothing.
        s()->getValue("widthBlureLine");   // now cached
        QVERIFY(s()->flush());
        const quint64 before = statements();
        s()->setValue("widthBlureLine", "9");
        // Writing the value twice: the first may differ from the old value, so only the count over
        // both writes is checked.
        s()->setValue("widthBlureLine", "9");
        QVERIFY(s()->flush());
        QCOMPARE(statements(), before);
        // Both calls are announced even when no statement ran.
        QCOMPARE(changed.count(), 2);   // still announced
        s()->setValue("widthBlureLine", "11");
        QVERIFY(s()->flush());
        // A real change costs exactly one statement.
        QCOMPARE(statements(), before + 1);
        QCOMPARE(s()->getValueDB("widthBlureLine"), QVariant("11"));
    }

    void keySignalsAlsoWhenUnchanged_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QMetaMethod>("signal");
        QTest::newRow("fragment") << QString("keyFragmentScreen")
                                  << QMetaMethod::fromSignal(&Setting::keyFragmentScreenChanged);
        QTest::newRow("snapshot") << QString("keySnapshotScreen")
                                  << QMetaMethod::fromSignal(&Setting::keySnapshotScreenChanged);
        QTest::newRow("quick") << QString("keyQuickFragmentScreen")
                               << QMetaMethod::fromSignal(&Setting::keyQuickFragmentScreenChanged);
        QTest::newRow("username") << QString("username") << QMetaMethod::fromSignal(&Setting::userNameChanges);
        QTest::newRow("useravatar") << QString("useravatar")
                                    << QMetaMethod::fromSignal(&Setting::userAvatarChanges);
    }
    void keySignalsAlsoWhenUnchanged()
    {
        QFETCH(QString, key);
        QFETCH(QMetaMethod, signal);
        QVERIFY(signal.isValid());
        QSignalSpy spy(s(), signal);
        // The same value is set twice, and each call must emit the key's signal.
        s()->setValue(key, "same");
        s()->setValue(key, "same");
        QCOMPARE(spy.count(), 2);
        // Signals with one argument carry the new value.
        if (spy.first().size() == 1)
            QCOMPARE(spy.first().first().toString(), QString("same"));
    }

    void encryptionIsForcedForLogins()
    {
        s()->setValue("token", "account-token");
        // false is given as the encryption flag, yet ftp_user is still stored encrypted.
        s()->setValue("ftp_user", "alice", false);
        QVERIFY(s()->flush());
        const QString cipher = s()->getValueDB("ftp_user").toString();
        QVERIFY(!cipher.isEmpty());
        QVERIFY(cipher != "alice");
        QCOMPARE(pryx::decryptWithKey(cipher, readFile(pryx::valueKeyPath())), QString("alice"));
        // The account token does not decrypt the stored value.
        QCOMPARE(decryptString(cipher, "account-token"), QString());
        QCOMPARE(s()->getValue("ftp_user", false).toString(), QString("alice"));
        // The plaintext appears nowhere in the database file.
        QCOMPARE(readFile(pryx::databasePath()).count("alice"), 0);
    }

    // The key of the encrypted values is the installation's, not the
    // account token: a new login or a logout leaves them readable.
    void tokenChangeKeepsEncryptedValues()
    {
        s()->setValue("token", "token-one");
        s()->setValue("sftp_password", "pw-one");
        QCOMPARE(s()->getValue("sftp_password").toString(), QString("pw-one"));
        s()->setValue("token", "token-two");
        QCOMPARE(s()->getValue("sftp_password").toString(), QString("pw-one"));
        // An empty token, as after a logout.
        s()->setValue("token", "");
        QCOMPARE(s()->getValue("sftp_password").toString(), QString("pw-one"));
        QVERIFY(s()->flush());
        QCOMPARE(pryx::decryptWithKey(s()->getValueDB("sftp_password").toString(), readFile(pryx::valueKeyPath())),
                 QString("pw-one"));
    }

    void encryptedKeyIsAlwaysWritten()
    {
        // The cache holds a fresh ciphertext, never equal to the value given:
        // clearing the key must replace the old ciphertext in the file.
        s()->setValue("ftp_password", "old secret");
        QVERIFY(s()->flush());
        QVERIFY(!s()->getValueDB("ftp_password").toString().isEmpty());
        // Cleared to an empty string; reads give "" at once.
        s()->setValue("ftp_password", "");
        QCOMPARE(s()->getValue("ftp_password"), QVariant(QString("")));
        QVERIFY(s()->flush());
        const quint64 before = statements();
        s()->setValue("ftp_password", "");
        QVERIFY(s()->flush());
        // One statement even for the same empty value, unlike plain values in
        // unchangedPlainValueRunsNoStatement.
        QCOMPARE(statements(), before + 1);
        QCOMPARE(s()->getValueDB("ftp_password"), QVariant(QString("")));
    }

    // A read through the store runs no events while it waits for the
    // database thread, so nothing can be freed under its caller.
    void readThroughTheStoreRunsNoEvents()
    {
        // setValueDB writes the row directly, so the later read has to reach the file.
        s()->setValueDB("nestOuter", "outer value");
        QVERIFY(s()->flush());
        auto gate = std::make_shared<QSemaphore>(0);
        // This blocks the database thread until the other thread releases it 50 ms later, so
        // getValue below must wait.
        QMetaObject::invokeMethod(s()->database()->worker(), [gate] { gate->acquire(); }, Qt::QueuedConnection);
        std::thread release([gate] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            gate->release();
        });
        // A deleteLater call and a zero timer both need the event loop. If the read ran events,
        // fired would be true and the object would be gone.
        auto *doomed = new QObject;
        QPointer<QObject> watch(doomed);
        doomed->deleteLater();
        bool fired = false;
        QTimer::singleShot(0, this, [&] { fired = true; });
        const QString value = s()->getValue("nestOuter").toString();
        const bool firedDuringRead = fired;
        const bool aliveAfterRead = !watch.isNull();
        // The thread is joined before any check, so an early return never destroys a joinable
        // std::thread, which would end the program.
        release.join();
        QCOMPARE(value, QString("outer value"));
        QVERIFY(!firedDuringRead);
        QVERIFY(aliveAfterRead);
        // Once the test's own event loop runs, both happen.
        QTRY_VERIFY(fired);
        QTRY_VERIFY(watch.isNull());
    }

    // A database thread that stops answering costs one read time-out; later
    // reads give what is in memory (or the default) at once, writes stay
    // queued, and the stall is reported once.
    void stalledThreadCostsOneTimeout()
    {
        s()->setValueDB("stallA", "a");
        s()->setValueDB("stallB", "b");
        QVERIFY(s()->flush());
        QSignalSpy errors(s(), &Setting::databaseError);
        QSignalSpy changed(s(), &Setting::valueChanged);
        auto gate = std::make_shared<QSemaphore>(0);
        // The gate stays shut until released below, so the database thread stops answering.
        QMetaObject::invokeMethod(s()->database()->worker(), [gate] { gate->acquire(); }, Qt::QueuedConnection);

        QElapsedTimer clock;
        clock.start();
        QVERIFY(s()->getValue("stallA").isNull());
        const qint64 first = clock.elapsed();
        // The first read waits the whole read time-out, at least 9 s.
        QVERIFY2(first >= 9000, qPrintable(QString::number(first)));
        clock.restart();
        QVERIFY(s()->getValue("stallB").isNull());
        // During the stall, a key with a default gives that default, and an encrypted key gives
        // "".
        QCOMPARE(s()->getValue("keySendScreen").toString(), QString("Ctrl + Enter"));   // the default
        QCOMPARE(s()->getValue("ftp_password").toString(), QString(""));
        for (int i = 0; i < 20; ++i)
            QVERIFY(s()->getValue(QString("stallMissing%1").arg(i)).isNull());
        s()->setValue("stallWritten", "w");
        // A write during the stall reads back from memory at once.
        QCOMPARE(s()->getValue("stallWritten").toString(), QString("w"));
        const qint64 rest = clock.elapsed();
        // Everything after the first read together takes under 2 s.
        QVERIFY2(rest < 2000, qPrintable(QString::number(rest)));
        QCOMPARE(errors.count(), 1);
        QVERIFY(errors.first().first().toString().contains("does not answer"));

        // Releasing the gate lets the thread run the queued work.
        gate->release();
        QTRY_VERIFY(!s()->database()->isStalled());
        // Listeners are told to read again, and reads reach the file again:
        // nothing read during the stall was remembered as missing.
        QTRY_VERIFY(!changed.isEmpty() && changed.last().at(0).toString().isEmpty());
        QCOMPARE(s()->getValue("stallA").toString(), QString("a"));
        QCOMPARE(s()->getValue("stallB").toString(), QString("b"));
        QVERIFY(s()->flush());
        // The write queued during the stall reaches the file.
        QCOMPARE(s()->getValueDB("stallWritten").toString(), QString("w"));
        QCOMPARE(errors.count(), 1);
    }

    void widthColorLineWritesOnlyChanges()
    {
        QSignalSpy changed(s(), &Setting::valueChanged);
        // Setting the current value emits nothing.
        s()->setWidthColorLine(s()->widthColorLine());
        QCOMPARE(changed.count(), 0);
        s()->setWidthColorLine("5");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(s()->widthColorLine(), QVariant("5"));
    }

    void lastGraphToolsSignal()
    {
        QSignalSpy spy(s(), &Setting::lastGraphToolsChanged);
        s()->setLastGraphTools("Arrow");
        QCOMPARE(spy.count(), 1);
        QCOMPARE(s()->lastGraphTools(), QVariant("Arrow"));
    }

    void resetDefaultEndsWithEmptyChange()
    {
        QSignalSpy changed(s(), &Setting::valueChanged);
        s()->resetDefault();
        // resetDefault emits 18 valueChanged signals; the last has an empty key and value.
        QCOMPARE(changed.count(), 18);
        QCOMPARE(changed.last().at(0).toString(), QString(""));
        QCOMPARE(changed.last().at(1).toString(), QString(""));
        QCOMPARE(s()->getValue("keyFragmentScreen").toString(), QString("Print Screen"));
        QCOMPARE(s()->showMagnifier(), QVariant(true));
        s()->resetHootKey();
        // resetHootKey sets keyFragmentScreen to a different value than resetDefault.
        QCOMPARE(s()->getValue("keyFragmentScreen").toString(), QString("Ctrl + Print Screen"));
    }

    // The authorisation host as the pages see it: read each time, "-beta"
    // above the environment.
    void currentHostUrlFollowsTheHost()
    {
        // The variable is saved first and put back at the end.
        const QByteArray saved = qgetenv("PRYX_AUTH_HOST");
        qputenv("PRYX_AUTH_HOST", "127.0.0.1:1001");
        QCOMPARE(s()->currentHostUrl().toString(), QString("127.0.0.1:1001"));
        // An override set in code wins over the environment.
        pryx::setServiceHostOverride(pryx::Service::Auth, "beta-auth.test");
        QCOMPARE(s()->currentHostUrl().toString(), QString("beta-auth.test"));
        // An empty override clears it, and the environment applies again.
        pryx::setServiceHostOverride(pryx::Service::Auth, QString());
        qputenv("PRYX_AUTH_HOST", "127.0.0.1:1002");
        QCOMPARE(s()->currentHostUrl().toString(), QString("127.0.0.1:1002"));
        qputenv("PRYX_AUTH_HOST", saved);
    }

    // The game-capture folder is chosen in the folder dialog of platform/.
    void saveGamePathFromFolderDialog()
    {
        QString answer = QStringLiteral("/tmp/games folder");
        QString title;
        int asked = 0;
        // The answerer stands in for the real dialog. It answers only folder dialogs and counts
        // the calls and keeps the title.
        pryx::platform::setDialogAnswerer([&](pryx::platform::DialogKind kind, const QString &t, const QString &, const QString &) {
            ++asked;
            title = t;
            return kind == pryx::platform::DialogKind::Folder ? answer : QString();
        });
        QSignalSpy changed(s(), &Setting::valueChanged);
        s()->changeSaveGamePath();
        QCOMPARE(asked, 1);
        QCOMPARE(title, QString("Slect screen capture game path"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QString("saveGamePath"));
        QCOMPARE(changed.at(0).at(1).toString(), answer);
        QCOMPARE(s()->saveGamePath().toString(), answer);
        // The path is stored in the registry file under Pryx/game_tmp.
        QCOMPARE(QSettings(pryx::platform::registryFilePath(), QSettings::IniFormat)
                     .value("Pryx/game_tmp").toString(), answer);

        // A cancelled dialog changes nothing.
        answer.clear();
        // With an empty answer the dialog counts as cancelled.
        s()->changeSaveGamePath();
        // Removing the answerer restores normal dialogs for later slots.
        pryx::platform::setDialogAnswerer({});
        QCOMPARE(asked, 2);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(s()->saveGamePath().toString(), QString("/tmp/games folder"));
        // The registry value is removed so gamePathInRegistryFile starts from empty.
        pryx::platform::removeRegistryValue("HKEY_CURRENT_USER\\Software\\Pryx\\", "game_tmp");
    }

    void autostartEntry()
    {
        // Turning autostart on writes a desktop entry whose Exec line holds this executable's
        // quoted path.
        s()->setAutostart(true);
        QVERIFY(pryx::platform::autostartEnabled());
        QFile f(pryx::platform::autostartFilePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        f.close();
        QVERIFY(text.startsWith("[Desktop Entry]\n"));
        QVERIFY(text.contains("\nExec=\"" + QCoreApplication::applicationFilePath().toUtf8() + "\"\n"));
        QVERIFY(text.contains("\nHidden=false\n"));

        s()->setAutostart(false);
        // Turning it off keeps the file and sets Hidden=true.
        QVERIFY(QFile::exists(pryx::platform::autostartFilePath()));
        QVERIFY(!pryx::platform::autostartEnabled());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("\nHidden=true\n"));

        // Other keys and the reset signal leave the entry alone.
        const QDateTime stamp = QFileInfo(f).lastModified();
        // A change with an empty key and value (the reset signal's form) and a change to another
        // key must leave the entry untouched.
        s()->changeValue("", "");
        s()->changeValue("useProxy", 1);
        QCOMPARE(QFileInfo(pryx::platform::autostartFilePath()).lastModified(), stamp);
    }

    void execValueQuoting_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << QString("/opt/pryx/pryx") << QString("\"/opt/pryx/pryx\"");
        QTest::newRow("space") << QString("/my apps/pryx") << QString("\"/my apps/pryx\"");
        QTest::newRow("specials") << QString("/a$b`c\"d\\e%f") << QString("\"/a\\\\$b\\\\`c\\\\\"d\\\\\\\\e%%f\"");
    }
    void execValueQuoting()
    {
        QFETCH(QString, path);
        QFETCH(QString, exec);
        QCOMPARE(pryx::platform::desktopExecValue(path), exec);
    }

    void gamePathInRegistryFile()
    {
        QSignalSpy changed(s(), &Setting::valueChanged);
        // The value is empty before anything is set.
        QCOMPARE(s()->saveGamePath(), QVariant(QString("")));
        s()->setSaveGamePath("/home/u/games");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toString(), QString("saveGamePath"));
        QCOMPARE(s()->saveGamePath().toString(), QString("/home/u/games"));
        // The registry file lies at XDG_CONFIG_HOME/Pryx/registry.ini.
        const QString ini = qEnvironmentVariable("XDG_CONFIG_HOME") + "/Pryx/registry.ini";
        QCOMPARE(pryx::platform::registryFilePath(), ini);
        QSettings raw(ini, QSettings::IniFormat);
        QCOMPARE(raw.value("Pryx/game_tmp").toString(), QString("/home/u/games"));
        // The game path is kept only in the registry file, not in the database.
        QVERIFY(s()->getValueDB("game_tmp").isNull());
    }

    void otherLanguageKeepsTranslator()
    {
        QSignalSpy spy(s(), &Setting::languageChanged);
        s()->setLanguage("de");
        QCOMPARE(spy.count(), 1);
        s()->setLanguage("ru");   // missing translation files are harmless
        QCOMPARE(spy.count(), 2);
    }
};

int main(int argc, char **argv)
{
    // The same application object serves both the driver and the test run.
    QCoreApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--driver") == 0)
        return runDriver(app.arguments().mid(2));
    TestSetting test;
    // This records the source path of this file, so data-file lookups resolve against it.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_setting.moc"
