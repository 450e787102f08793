// "Run application on system boot" and the session's autostart entry agree
// from the first start of the real program: the entry file and the settings
// file are looked at as they lie on disk. An installed program registers
// itself; the program of the build tree registers nothing.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include "core/base/paths.h"
#include "platform/autostart.h"
#include "support/pryxchild.h"
#include "support/testsupport.h"

using pryx::test::readFile;

namespace {

const QByteArray kLoopStarted = "QApplication is valid, starting event loop...";

QByteArray entryText(bool enabled, const QString &program = "/opt/pryx/pryx")
{
    return "[Desktop Entry]\nType=Application\nName=Pryx\nExec=\"" + QFile::encodeName(program)
        + "\"\nHidden=" + (enabled ? "false" : "true") + "\n";
}

// The program of this build copied out of the build tree, as an install
// would put it.
QString installed() { return pryx::test::testRoot() + "/opt/pryx/bin/pryx"; }

bool writeEntry(const QByteArray &text)
{
    const QString file = pryx::platform::autostartFilePath();
    return QDir().mkpath(QFileInfo(file).absolutePath()) && pryx::test::writeFile(file, text);
}

// The stored "autostart" as the settings file holds it.
QString storedAutostart()
{
    QString value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "check");
        db.setDatabaseName(pryx::databasePath());
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec("SELECT value FROM Settings WHERE name = 'autostart'") && q.next())
                value = q.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase("check");
    return value;
}

bool setStoredAutostart(const QString &value)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "write");
        db.setDatabaseName(pryx::databasePath());
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare("UPDATE Settings SET value = ? WHERE name = 'autostart'");
            q.addBindValue(value);
            ok = q.exec() && q.numRowsAffected() == 1;
        }
    }
    QSqlDatabase::removeDatabase("write");
    return ok;
}

bool isOn(const QString &stored) { return !stored.isEmpty() && stored != "0" && stored != "false"; }

bool runOnce(const QString &program = installed())
{
    pryx::test::RunningChild pryx;
    if (!pryx.start(program, {"-debug"}) || !pryx.waitFor(kLoopStarted, 15000))
        return false;
    pryx.stop();
    return true;
}

} // namespace

class TestAutostart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(QFileInfo(installed()).absolutePath()));
        QVERIFY(QFile::copy(pryx::test::programPath(), installed()));
        QVERIFY(QFileInfo(installed()).isExecutable());
        QVERIFY(!pryx::platform::isBuildTreeProgram(installed()));
        QVERIFY(pryx::platform::isBuildTreeProgram(pryx::test::programPath()));
    }

    void init()
    {
        QDir(pryx::dataPath()).removeRecursively();
        QFile::remove(pryx::platform::autostartFilePath());
    }

    // A fresh profile: the box shows ticked. The installed program writes
    // an entry that starts it, which the desktop's validator accepts; the
    // build tree's program (make run) writes none.
    void freshProfile_data()
    {
        QTest::addColumn<bool>("buildTree");
        QTest::newRow("installed") << false;
        QTest::newRow("build tree") << true;
    }
    void freshProfile()
    {
        QFETCH(bool, buildTree);
        QVERIFY(runOnce(buildTree ? pryx::test::programPath() : installed()));
        QVERIFY(isOn(storedAutostart()));
        const QString file = pryx::platform::autostartFilePath();
        if (buildTree) {
            QVERIFY2(!QFile::exists(file), readFile(file).constData());
            return;
        }
        const QByteArray entry = readFile(file);
        QVERIFY2(entry.contains("\nHidden=false\n"), entry.constData());
        QVERIFY(entry.contains("\nExec=\"" + QFile::encodeName(installed()) + "\"\n"));
        QVERIFY(entry.contains("\nTryExec=" + QFile::encodeName(installed()) + "\n"));
        QVERIFY(entry.contains("\nIcon=pryx\n"));
        const pryx::test::ChildResult check = pryx::test::runChild("desktop-file-validate", {file});
        QVERIFY2(check.exitCode == 0 && check.out.isEmpty(), (check.out + check.err).constData());
    }

    // An entry that an earlier version wrote for the build tree, or for a
    // program no longer there, is made to start the installed program, on
    // or off as it was; an entry for another program that is there stays.
    // The build tree's program removes only an entry that starts itself.
    void entryOfAnotherProgram_data()
    {
        QTest::addColumn<bool>("buildTree");
        QTest::addColumn<QString>("starts");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("after");   // "installed", "kept", "removed"
        const QString gone = pryx::test::testRoot() + "/removed/pryx";
        QTest::newRow("build tree's, on") << false << pryx::test::programPath() << true << "installed";
        QTest::newRow("build tree's, off") << false << pryx::test::programPath() << false << "installed";
        QTest::newRow("gone, on") << false << gone << true << "installed";
        QTest::newRow("another program") << false << QString("/bin/true") << true << "kept";
        QTest::newRow("build tree's own, from the build tree") << true << pryx::test::programPath() << true
                                                                << "removed";
        QTest::newRow("installed one's, from the build tree") << true << installed() << true << "kept";
    }
    void entryOfAnotherProgram()
    {
        QFETCH(bool, buildTree);
        QFETCH(QString, starts);
        QFETCH(bool, enabled);
        QFETCH(QString, after);
        const QByteArray before = entryText(enabled, starts);
        QVERIFY(writeEntry(before));

        QVERIFY(runOnce(buildTree ? pryx::test::programPath() : installed()));
        const QString file = pryx::platform::autostartFilePath();
        if (after == "removed") {
            QVERIFY(!QFile::exists(file));
            QVERIFY(isOn(storedAutostart()));   // the choice stays for the installed program
        } else if (after == "kept") {
            QCOMPARE(readFile(file), before);
        } else {
            QCOMPARE(pryx::platform::autostartProgram(), installed());
            QCOMPARE(pryx::platform::autostartEnabled(), enabled);
            QCOMPARE(isOn(storedAutostart()), enabled);
        }
    }

    // A later start with the two apart: a missing entry is written from the
    // setting; an entry that exists (the desktop's own settings may have
    // switched it) is taken into the setting and left as it is.
    void laterStart_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("entry");   // "none", "on", "off"
        QTest::addColumn<bool>("on");
        QTest::newRow("on, no entry") << "1" << "none" << true;
        QTest::newRow("off, no entry") << "0" << "none" << false;
        QTest::newRow("on, entry switched off") << "1" << "off" << false;
        QTest::newRow("off, entry switched on") << "false" << "on" << true;
        QTest::newRow("on, entry on") << "true" << "on" << true;
    }
    void laterStart()
    {
        QFETCH(QString, stored);
        QFETCH(QString, entry);
        QFETCH(bool, on);
        QVERIFY(runOnce());   // makes the settings file
        QVERIFY(setStoredAutostart(stored));
        const QString file = pryx::platform::autostartFilePath();
        QFile::remove(file);
        QByteArray before;
        if (entry != "none") {
            before = entryText(entry == "on", installed());
            QVERIFY(writeEntry(before));
        }

        QVERIFY(runOnce());
        QCOMPARE(isOn(storedAutostart()), on);
        QCOMPARE(pryx::platform::autostartEnabled(), on);
        if (entry != "none")
            QCOMPARE(readFile(file), before);
        else
            QCOMPARE(QFile::exists(file), on);
    }
};

QTEST_GUILESS_MAIN(TestAutostart)
#include "tst_autostart.moc"
