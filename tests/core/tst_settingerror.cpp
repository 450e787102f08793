// What the settings store has to report reaches the user in the error window
// of the real Core: a damaged settings file found at start (kept aside, a
// fresh one made), and a lock that another process (the sqlite3 command
// line) holds on the file for 15 s, told once; what was written meanwhile is
// in the file once the lock is gone.
#include "core/base/paths.h"
#include "core/base/setting.h"
#include "core/core.h"
#include "windows/errorwidget.h"

#include "support/quickitems.h"
#include "support/testsupport.h"
#include "support/sqlfile.h"
#include "support/topwindows.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QQuickItem>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using pryx::test::shownWindowsOf;

namespace {

// Reads one setting straight from the file over a separate read-only connection and returns "<no
// row>" when opening, preparing or running the query fails or no row matches, so a missing row is
// not mistaken for an empty value.
QString storedValue(const QString &key)
{
    QString value = QStringLiteral("<no row>");
    {
        // The inner block destroys the connection and query before removeDatabase below; removing
        // a connection that is still in use makes Qt warn. The name "look" keeps the default
        // connection untouched.
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("look"));
        // Read-only, so the check cannot take a lock on or change the file it inspects.
        c.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        c.setDatabaseName(pryx::databasePath());
        QSqlQuery q(c);
        if (c.open() && q.prepare(QStringLiteral("SELECT value FROM Settings WHERE name = ?"))) {
            q.addBindValue(key);
            if (q.exec() && q.next())
                value = q.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("look"));
    return value;
}

} // namespace

// The slots depend on their order: the damaged file and the one copy kept aside from initTestCase
// are what the later checks expect to find.
class TstSettingError : public QObject
{
    Q_OBJECT
    const QByteArray damaged_ = "this settings file was overwritten by something else\n";

private slots:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(pryx::dataPath()));
        // The damaged file must be in place before Core::instance() creates the settings store, so
        // that it is found at start.
        QFile file(pryx::databasePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(damaged_);
        file.close();
        QVERIFY(Core::instance());
    }

    void damagedFileAtStartIsShown()
    {
        // The window appears asynchronously after start.
        QTRY_COMPARE_WITH_TIMEOUT(shownWindowsOf<ErrorWidget>().size(), 1, 10000);
        ErrorWidget *window = shownWindowsOf<ErrorWidget>().first();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QString text = window->errorText();
        QVERIFY2(text.contains("The settings file could not be read"), qPrintable(text));
        // Exactly one copy is kept aside. Its name must appear in the message, and its bytes must
        // equal what was written.
        const QStringList kept = QDir(pryx::dataPath()).entryList({"setting.damaged-*"}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QVERIFY2(text.contains(kept.first()), qPrintable(text));
        QFile aside(pryx::dataPath() + kept.first());
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), damaged_);

        // Closing may delete the window, so QPointer lets the check accept either a deleted or a
        // hidden window.
        QPointer<ErrorWidget> gone(window);
        window->close();
        QTRY_VERIFY(gone.isNull() || !gone->isVisible());
    }

    // In Russian: the whole text in the program's language, without the
    // database's own words; Ok closes the window.
    void lastingLockIsShownOnce()
    {
        Setting *s = Setting::instance();
        s->setLanguage(QStringLiteral("ru"));
        // The guard restores English even if a check below fails.
        const auto english = qScopeGuard([s] { s->setLanguage(QStringLiteral("en")); });
        QVERIFY(s->flush());
        // Counts databaseError emissions across the whole hold; exactly one is expected.
        QSignalSpy reported(s, &Setting::databaseError);

        QProcess holder;
        QByteArray said;
        QVERIFY2(pryx::test::holdSqliteLock(holder, pryx::databasePath(),
                                            "INSERT OR REPLACE INTO Settings (name,value) VALUES ('fromOther','x');\n",
                                            &said),
                 said.constData());
        QElapsedTimer clock;
        clock.start();

        // A write made while the other process holds the lock.
        s->setValue(QStringLiteral("widthTextLine"), QStringLiteral("17"));
        // The 14 s wait is shorter than the 15 s hold, so the message must appear while the file
        // is still locked.
        QTRY_COMPARE_WITH_TIMEOUT(shownWindowsOf<ErrorWidget>().size(), 1, 14000);
        ErrorWidget *window = shownWindowsOf<ErrorWidget>().first();
        QCOMPARE(window->errorText(),
                 QString::fromUtf8("Файл настроек занят другой программой. Настройки берутся из памяти, а изменения "
                                   "будут сохранены, как только файл освободится."));
        QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));

        // Held for 15 s in all, then let go.
        QTRY_VERIFY_WITH_TIMEOUT(clock.elapsed() >= 15000, 20000);
        // COMMIT ends the other process's transaction, which stores its 'fromOther' row and
        // releases the lock.
        holder.write("COMMIT;\n.quit\n");
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));
        // Once the lock is gone, flush writes the held-back value. Both rows being present shows
        // that neither write was lost.
        QVERIFY(s->flush());
        QCOMPARE(storedValue(QStringLiteral("widthTextLine")), QStringLiteral("17"));
        QCOMPARE(storedValue(QStringLiteral("fromOther")), QStringLiteral("x"));
        QCOMPARE(reported.count(), 1);
        QCOMPARE(shownWindowsOf<ErrorWidget>().size(), 1);
        // A busy file must not be treated as damage: there is still only one copy kept aside.
        QVERIFY(QDir(pryx::dataPath()).entryList({"setting.damaged-*"}, QDir::Files).size() == 1);

        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The Ok button is found by its object name, and its label must be in Russian too.
        QQuickItem *ok = pryx::test::itemNamed(window->rootObject(), QStringLiteral("okButton"));
        QVERIFY(ok && ok->isVisible());
        QCOMPARE(ok->property("text").toString(), QString::fromUtf8("ОК"));
        pryx::test::clickItem(window, ok);
        QTRY_COMPARE(shownWindowsOf<ErrorWidget>().size(), 0);
    }
};

QTEST_MAIN(TstSettingError)
#include "tst_settingerror.moc"
