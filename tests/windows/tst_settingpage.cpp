// The settings window in the real window class with the real settings store:
// what Accept writes and Cancel does not, the proxy page, the save folder,
// the FTP and SFTP checks against real servers, Dropbox, and the hotkey page
// with keys typed through XTest and Print through the key watch.
#include "core/base/setting.h"
#include "core/base/sqldatabase.h"
#include "core/core.h"
#include "core/hookkeybord.h"
#include "network/autorization.h"
#include "platform/filedialogs.h"
#include "windows/messagedialog.h"
#include "windows/proxywidget.h"
#include "windows/settingwidget.h"

#include "support/logcollector.h"
#include "support/quickitems.h"
#include "support/sqlfile.h"
#include "support/testsupport.h"
#include "support/uploadservers.h"
#include "support/urlrecorder.h"
#include "support/xkeyclient.h"
#include "tst_settingpage/settingsstandins.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QGuiApplication>
#include <QHeaderView>
#include <QProcess>
#include <QQuickItem>
#include <QSet>
#include <QSignalSpy>
#include <QSplitter>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <QtTest>

#include <cstdio>

namespace {
// Key codes for XKeyClient's chord, press and release; each name says which key it is.
const uint32_t kCtrl = 0xffe3, kShift = 0xffe1, kAlt = 0xffe9, kF7 = 0xffc4, kF8 = 0xffc5,
               kF9 = 0xffc6, kPrint = 0xff61, kK = 0x6b, kEscape = 0xff1b;

Setting *st() { return Setting::instance(); }

// The keys the settings tab writes when every one of its controls is changed.
// acceptWritesWhatChanged compares them as a set, so their order does not matter.
QStringList settingsTabKeys()
{
    return {"qualityImage", "autostart", "useProxy", "useSaveScreen", "show_upload",
            "show_last_upload", "showActiveWindow", "shortLink", "showMagnifier",
            "showCloseSurfaceWindow", "language"};
}
QStringList hotkeyKeys() { return {"keyFragmentScreen", "keySnapshotScreen", "keyQuickFragmentScreen"}; }
// Builds the six server keys for a prefix. For example, "sftp_" gives sftp_host, sftp_port,
// sftp_user, sftp_password, sftp_path and sftp_base_url.
QStringList ftpKeys(const QString &p)
{
    QStringList k;
    for (const char *n : {"host", "port", "user", "password", "path", "base_url"})
        k << p + n;
    return k;
}
} // namespace

// This program is also the child of windowDuringLockWritesOnlyTheChange:
//   --window-during-lock prepare K V ...   stores the values and ends
//   --window-during-lock accept            opens the settings window, turns
//     "Receive a direct link" on and presses Accept, then, after a line on
//     stdin (the other process let go of the file), waits until the change
//     is in the file.
static int runWindowDuringLock(const QStringList &args)
{
    // In this child, the store uses the settings file under the XDG folders the parent put in the
    // environment.
    Setting *s = Setting::instance();
    // Stores the pairs that follow "prepare". The bound i + 1 < size drops an odd last argument,
    // so "prepare a 1 b" stores only a = 1. The exit code is 3 when the writes are not done within
    // 10 s.
    if (args.value(0) == QLatin1String("prepare")) {
        for (int i = 1; i + 1 < args.size(); i += 2)
            s->setValue(args.at(i), args.at(i + 1));
        return s->flush(10000) ? 0 : 3;
    }
    SettingsCore core(nullptr, false);
    // The window needs a core object before it is built. This child uses its own SettingsCore.
    BasicWindow::setCoreObject(&core);
    SettingWidget w;
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return 4;
    auto item = [&w](const char *name) { return w.rootObject()->findChild<QQuickItem *>(QLatin1String(name)); };
    auto click = [&w](QQuickItem *i) {
        pryx::test::clickItem(&w, i);
        QTest::qWait(20);
    };
    QSignalSpy closed(&w, &BasicWindow::closed);
    click(item("tabSettings"));
    // Reports what the window read while the file was locked. The parent does not check this, but
    // the line is part of its failure message.
    std::printf("SHOWN high=%d magnifier=%d\n", item("qualityHigh")->property("check").toBool(),
                item("magnifierBox")->property("check").toBool());
    // The one change. The parent later expects it, and nothing else, to be new in the file.
    click(item("shortLinkBox"));
    click(item("acceptButton"));
    // The parent requires closed=1: Accept must close the window even though the store cannot be
    // written yet.
    std::printf("ACCEPTED closed=%d\n", int(closed.count()));
    // Flushed so that the parent, which polls the pipe, sees the line before this process blocks
    // on stdin.
    std::fflush(stdout);
    QFile in;
    // Blocks until the parent writes a line after releasing the lock. Closed or failing input
    // exits with 5.
    if (!in.open(stdin, QIODevice::ReadOnly) || in.readLine().isEmpty())
        return 5;
    QElapsedTimer clock;
    clock.start();
    bool done = false;
    // Polls for up to 20 s. processEvents lets queued writes run, and flush(100) tells whether all
    // of them have reached the file. It prints FLUSHED 1 and exits 0 on success, otherwise FLUSHED
    // 0 and 6.
    while (!done && clock.elapsed() < 20000) {
        QCoreApplication::processEvents();
        done = s->flush(100);
    }
    std::printf("FLUSHED %d\n", done ? 1 : 0);
    std::fflush(stdout);
    return done ? 0 : 6;
}

// Runs a real SettingWidget and the real Setting store against core_, which records the page's
// requests in calls, and account_ as its account. Keys are typed on the X server through x_.
// HookKeybord's activations are sent to fired_ instead of the Core, so hotkey tests see which type
// fired without any capture starting. cleanup() closes every window, releases every key and fails
// a test that logged a warning.
class TstSettingPage : public QObject
{
    Q_OBJECT
    SettingsCore *core_ = nullptr;
    // The account the page normally gets. Tests that need the real Autorization swap it out and
    // set core_ back to it at their end.
    AccountStandIn2 account_;
    // Started on the first connectionCheck row and kept running for the later rows.
    pryx::test::ScriptServer ftp_, sftp_;
    QScopedPointer<SettingWidget> w_;
    QScopedPointer<pryx::test::XKeyClient> x_;
    pryx::test::LogCollector warnings_{pryx::test::LogCollector::Start::Later};
    // The types shortcutActivated emitted, in order. chordFires clears it before each chord.
    QList<int> fired_;

    QQuickItem *item(const char *name)
    {
        // A wrong name is logged as a warning, and cleanup() turns that into a failure. Callers
        // such as check() and text() dereference the result without a null test.
        QQuickItem *i = w_->rootObject()->findChild<QQuickItem *>(QLatin1String(name));
        if (!i)
            qWarning() << "no item" << name;
        return i;
    }
    // Items of the same name live in several rows: look below a parent.
    QQuickItem *itemIn(const char *parent, const char *name)
    {
        QQuickItem *p = item(parent);
        return p ? p->findChild<QQuickItem *>(QLatin1String(name)) : nullptr;
    }
    // The 20 ms wait after each click lets the page react before the next check.
    void clickOn(QWindow *win, QQuickItem *i, Qt::MouseButton b = Qt::LeftButton)
    {
        pryx::test::clickItem(win, i, b);
        QTest::qWait(20);
    }
    // Found by class-name prefix because the close control is picked out by its type, not its
    // objectName. It returns the first match, or null.
    QQuickItem *closeButton()
    {
        for (QQuickItem *i : w_->rootObject()->findChildren<QQuickItem *>())
            if (QString::fromLatin1(i->metaObject()->className()).startsWith("ControllButton"))
                return i;
        return nullptr;
    }
    void click(const char *name) { clickOn(w_.data(), item(name)); }
    bool check(const char *name) { return item(name)->property("check").toBool(); }
    // Sets the property directly, without focus or key events, so typing handlers on the field do
    // not run.
    void setText(const char *name, const QString &t) { item(name)->setProperty("text", t); }
    QString text(const char *name) { return item(name)->property("text").toString(); }

    void open()
    {
        // reset() deletes the previous window first, so the new page reads the store as it is now.
        w_.reset(new SettingWidget);
        QCOMPARE(w_->status(), QQuickView::Ready);
        w_->show();
        QVERIFY(QTest::qWaitForWindowExposed(w_.data()));
    }
    // Key tests need the window active so the keys typed reach it.
    void activate()
    {
        w_->requestActivate();
        QTRY_VERIFY(w_->isActive());
    }
    // Saves under the build folder's screenshots directory. The result of the save is not checked.
    QString shot(const QString &name)
    {
        const QString dir = QStringLiteral(PRYX_BINARY_DIR) + "/screenshots";
        QDir().mkpath(dir);
        const QString path = dir + "/" + name;
        QTest::qWait(50);
        w_->grabWindow().save(path);
        return path;
    }
    // Reads _NET_WM_NAME through xprop and returns the text between its first and last quote. For
    // output such as NAME = "Settings - x" it returns Settings - x. Output with no quote gives an
    // empty string.
    static QString xTitle(QWindow *w)
    {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"), {"-id", QString::number(w->winId()), "_NET_WM_NAME"});
        xprop.waitForFinished(5000);
        const QString out = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
        const int first = out.indexOf('"');
        return first < 0 ? QString() : out.mid(first + 1, out.lastIndexOf('"') - first - 1);
    }
    // The first visible MessageDialog among the top-level windows, or null.
    MessageDialog *messageDialog()
    {
        for (QWindow *win : QGuiApplication::topLevelWindows()) {
            auto *d = qobject_cast<MessageDialog *>(win);
            if (d && d->isVisible())
                return d;
        }
        return nullptr;
    }
    void closeDialogs()
    {
        // Closes every MessageDialog, shown or not, so none carries over into the next test.
        for (QWindow *win : QGuiApplication::topLevelWindows())
            if (auto *d = qobject_cast<MessageDialog *>(win))
                d->close();
        QTest::qWait(20);
    }
    // Turns all three hotkeys on and stores their combinations. updateHook makes HookKeybord
    // register them before any chord is typed. Tests that change hotkeys call it again at their
    // end to restore this set.
    void storeHotkeys(const QString &fragment, const QString &full, const QString &quick)
    {
        st()->setValue("fragmentScreen", 1);
        st()->setValue("snapshotFull", 1);
        st()->setValue("quickFragmentScreen", 1);
        st()->setValue("keyFragmentScreen", fragment);
        st()->setValue("keySnapshotScreen", full);
        st()->setValue("keyQuickFragmentScreen", quick);
        Core::instance()->updateHook();
    }
    // Types a chord on the X server and lets the events arrive.
    QList<int> chordFires(const QList<uint32_t> &keys)
    {
        fired_.clear();
        x_->chord(keys);
        pryx::test::settleEvents(*x_, 150);
        return fired_;
    }

private slots:
    void initTestCase()
    {
        warnings_.start();
        // The hotkeys are counted here; no capture starts.
        QObject::disconnect(HookKeybord::instance(), &HookKeybord::shortcutActivated, Core::instance(),
                            nullptr);
        connect(HookKeybord::instance(), &HookKeybord::shortcutActivated, this,
                [this](int type) { fired_ << type; });
        // Parented to the test object and set as the core of every window built after this. Tests
        // that swap the account or the core put these back.
        core_ = new SettingsCore(this);
        core_->setAccount(&account_);
        BasicWindow::setCoreObject(core_);
        x_.reset(new pryx::test::XKeyClient);
        // Key tests need an X connection, so the whole case fails without one.
        QVERIFY(x_->isOpen());
        st()->setValue("language", "en");
        st()->setValue("token", "test-token");
        st()->setValue("username", "anna");
        st()->setValue("usermail", "anna@example.org");
        // Usage is a quarter of the quota, which webServicePage reads as 25%.
        st()->setValue("quota", 1048576 * 100);
        st()->setValue("usage", 1048576 * 25);
        // Written now, so the first window reads these values from the file.
        QVERIFY(st()->flush());
    }
    void cleanup()
    {
        // Dialogs go first, before the window that opened them. The proxy window belongs to core_
        // and outlives w_, so it is hidden separately.
        closeDialogs();
        if (w_)
            w_->close();
        w_.reset();
        if (ProxyWidget *p = core_->proxyWidget())
            p->hide();
        core_->calls.clear();
        // No key stays held into the next test.
        x_->releaseAll();
        QCOMPARE(warnings_.takeWarnings(), QStringList());
    }

    // Accept writes each control the user changed, on every tab, and only
    // those: an Accept with nothing changed writes nothing.
    void acceptWritesWhatChanged_data()
    {
        // storedTarget always differs from target, so type_upload is always a change. storageKeys
        // is every storage key Accept must write for the row; only the chosen protocol's prefix
        // appears.
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("storedTarget");
        QTest::addColumn<bool>("sftp");
        QTest::addColumn<QStringList>("storageKeys");
        QTest::newRow("web service") << "pryx" << "dropbox" << false << QStringList{"type_upload"};
        QTest::newRow("ftp") << "ftp" << "pryx" << false
                             << (QStringList{"type_upload", "is_sftp"} + ftpKeys("ftp_") + QStringList{"is_ftp_error_upload_pryx"});
        QTest::newRow("sftp") << "ftp" << "pryx" << true
                              << (QStringList{"type_upload", "is_sftp"} + ftpKeys("sftp_") + QStringList{"is_ftp_error_upload_pryx"});
        QTest::newRow("dropbox") << "dropbox" << "pryx" << false
                                 << QStringList{"type_upload", "is_dropbox_error_upload_pryx"};
    }
    void acceptWritesWhatChanged()
    {
        QFETCH(QString, target);
        QFETCH(QString, storedTarget);
        QFETCH(bool, sftp);
        QFETCH(QStringList, storageKeys);
        // The starting state is picked so that each click below changes a value: is_sftp is the
        // opposite of the row, and both error boxes are off.
        st()->setValue("type_upload", storedTarget);
        st()->setValue("is_sftp", !sftp);
        st()->setValue("is_ftp_error_upload_pryx", 0);
        st()->setValue("is_dropbox_error_upload_pryx", 0);
        st()->setValue("proxy_host", "");
        // Proxy starts on, so the click below switches it off. proxyWithoutHostIsSwitchedOff shows
        // that switching it on opens the proxy window.
        st()->setValue("useProxy", 1);
        // Copies start on with a folder, so the click turns them off and no folder choice is asked
        // for.
        st()->setValue("useSaveScreen", 1);
        st()->setValue("saveScreenFolder", "/tmp/copies");
        st()->setValue("qualityImage", 1);
        st()->setValue("language", "en");
        for (const QString &k : ftpKeys("ftp_") + ftpKeys("sftp_"))
            st()->setValue(k, "");
        storeHotkeys("Ctrl + Shift + F7", "Ctrl + Shift + F8", "Ctrl + Shift + F9");
        QVERIFY(st()->flush());
        open();
        // changes records the key of each valueChanged. statements records every statement the
        // database starts; the check below takes the first element of its second argument as the
        // key.
        QSignalSpy changes(st(), &Setting::valueChanged);
        QSignalSpy statements(st()->database(), &SqlDatabase::startExecuted);
        QSignalSpy closed(w_.data(), &BasicWindow::closed);

        click(target == "pryx" ? "targetPryx" : target == "ftp" ? "targetFtp" : "targetDropbox");
        if (target == "ftp") {
            // Flips the box from the stored !sftp to the row's protocol.
            click("sftpBox");
            QCOMPARE(check("sftpBox"), sftp);
            for (const char *field : {"ftpHost", "ftpUser", "ftpPassword", "ftpPath", "ftpBaseUrl"})
                setText(field, QStringLiteral("typed ") + field);
            // 2121 differs from both default ports, so it counts as typed and must be written.
            setText("ftpPort", "2121");
            click("ftpErrorBox");
        } else if (target == "dropbox") {
            item("dropboxErrorBox")->setProperty("check", true);
        }
        // Set on the rows directly, so no combination is typed and no unhook is needed.
        item("fragmentRow")->setProperty("hotkey", "Ctrl + Alt + F1");
        item("fullRow")->setProperty("hotkey", "Ctrl + Alt + F2");
        item("quickRow")->setProperty("hotkey", "Ctrl + Alt + F3");
        click("tabSettings");
        click("qualityHigh");
        for (const char *box : {"autostartBox", "useProxyBox", "saveScreenBox", "showUploadBox", "showLastUploadBox",
                                "activeWindowBox", "shortLinkBox", "magnifierBox", "closeSurfaceBox"})
            click(box);
        click("languageRu");
        click("acceptButton");
        // Flushed so that every queued write has been emitted before the comparison.
        QVERIFY(st()->flush());
        QSet<QString> expected;
        for (const QString &k : storageKeys + hotkeyKeys() + settingsTabKeys())
            expected << k;
        QSet<QString> written;
        for (const QList<QVariant> &c : changes)
            written << c.at(0).toString();
        // As sets, every expected key must be written at least once and no other key at all.
        QCOMPARE(written, expected);
        // Every statement the database ran must also be for an expected key, so no hidden extra
        // write slips past the signal check.
        for (const QList<QVariant> &s : statements)
            QVERIFY2(expected.contains(s.at(1).toList().value(0).toString()),
                     qPrintable(s.at(1).toList().value(0).toString()));
        QCOMPARE(st()->getValue("type_upload").toString(), target);
        // qualityHigh is stored as 2. valuesReadBackAfterAccept shows qualityLow stored as 0.
        QCOMPARE(st()->getValue("qualityImage").toInt(), 2);
        QCOMPARE(st()->getValue("keyQuickFragmentScreen").toString(), QStringLiteral("Ctrl + Alt + F3"));
        if (target == "ftp")
            QCOMPARE(st()->getValue(sftp ? "sftp_port" : "ftp_port").toString(), QStringLiteral("2121"));
        // The language changed: the window stays open.
        QCOMPARE(closed.count(), 0);
        QVERIFY(core_->calls.contains("update"));
        // The page's language and hotkeys are put back for the tests after this one.
        st()->setLanguage(QStringLiteral("en"));
        storeHotkeys("Ctrl + Shift + F7", "Ctrl + Shift + F8", "Ctrl + Shift + F9");
    }

    // The stored port is empty, so the page shows the protocol's default. Accept must not take
    // that shown default as a change.
    void acceptWithoutChangeWritesNothing_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("sftp");
        QTest::newRow("web service") << "pryx" << false;
        QTest::newRow("ftp") << "ftp" << false;
        QTest::newRow("sftp") << "ftp" << true;
    }
    void acceptWithoutChangeWritesNothing()
    {
        QFETCH(QString, target);
        QFETCH(bool, sftp);
        st()->setValue("type_upload", target);
        st()->setValue("is_sftp", sftp);
        st()->setValue(sftp ? "sftp_port" : "ftp_port", "");
        QVERIFY(st()->flush());
        open();
        QSignalSpy changes(st(), &Setting::valueChanged);
        QSignalSpy statements(st()->database(), &SqlDatabase::startExecuted);
        QSignalSpy closed(w_.data(), &BasicWindow::closed);
        click("acceptButton");
        QVERIFY(st()->flush());
        QCOMPARE(changes.count(), 0);
        QCOMPARE(statements.count(), 0);
        // The language did not change, so Accept closes the window. core_ is still asked to
        // update.
        QCOMPARE(closed.count(), 1);
        QVERIFY(core_->calls.contains("update"));
    }

    // Another process (the sqlite3 command line) holds the settings file in
    // an exclusive transaction while the window opens in a process of its own
    // and the user changes one box and presses Accept: once the lock is gone
    // the file holds that change, and every value the window could not read
    // is as it was.
    void windowDuringLockWritesOnlyTheChange()
    {
        // A home of its own gives the child processes their own settings file. This process's
        // store is never touched.
        const QString home = pryx::test::testRoot() + "/duringlock";
        const QString db = home + "/Pryx/setting";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", home);
        env.insert("XDG_CONFIG_HOME", home + "/config");
        const QString self = QCoreApplication::applicationFilePath();
        // The first child only stores these values and ends, within 30 s.
        const auto prepared = pryx::test::runChild(
            self,
            {"--window-during-lock", "prepare", "qualityImage", "2", "showMagnifier", "1", "show_upload", "0",
             "showActiveWindow", "0", "autostart", "0", "shortLink", "0", "language", "en", "type_upload", "ftp",
             "ftp_host", "files.example", "ftp_port", "2121", "keyFragmentScreen", "Ctrl + Alt + F5"},
            30000, env);
        QVERIFY2(prepared.exitCode == 0, prepared.err.constData());
        // Every row but shortLink. This snapshot must match the file exactly once the child is
        // done.
        const QString all = "SELECT name, value FROM Settings WHERE name <> 'shortLink' ORDER BY name";
        const QStringList before = pryx::test::sqlRows(db, all);
        QVERIFY(before.contains("qualityImage|2"));

        QProcess holder;
        QByteArray said;
        // Starts sqlite3 holding the file in an exclusive transaction. Its output goes into said
        // for the failure message.
        QVERIFY2(pryx::test::holdSqliteLock(holder, db, "", &said), said.constData());
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(self, {"--window-during-lock", "accept"});
        QByteArray out;
        // Collects stdout across polls, waiting up to 100 ms for new data on each call.
        auto readOut = [&] {
            child.waitForReadyRead(100);
            out += child.readAllStandardOutput();
            return out;
        };
        // Also stops waiting when the child exits early, so the next check reports its output.
        QTRY_VERIFY_WITH_TIMEOUT(readOut().contains("ACCEPTED") || child.state() == QProcess::NotRunning, 30000);
        QVERIFY2(out.contains("ACCEPTED closed=1"), (out + child.readAllStandardError()).constData());
        // COMMIT releases the lock and .quit ends sqlite3. Waiting for it to finish makes sure the
        // lock is gone before the child is told to go on.
        holder.write("COMMIT;\n.quit\n");
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));
        // The line the child blocks on before it waits for its write.
        child.write("go\n");
        QVERIFY(child.waitForFinished(30000));
        out += child.readAllStandardOutput();
        QVERIFY2(child.exitCode() == 0 && out.contains("FLUSHED 1"), (out + child.readAllStandardError()).constData());

        QCOMPARE(pryx::test::sqlRows(db, all), before);
        const QStringList shortLink = pryx::test::sqlRows(db, "SELECT value FROM Settings WHERE name = 'shortLink'");
        QCOMPARE(shortLink.size(), 1);
        // Accepts either stored form of a true box.
        QVERIFY2(shortLink.first() == "1" || shortLink.first() == "true", qPrintable(shortLink.first()));
    }

    // Edits everywhere, then leave without Accept: no statement at all.
    void leavingWithoutAcceptWritesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("close button") << "close";
        QTest::newRow("escape") << "escape";
    }
    void leavingWithoutAcceptWritesNothing()
    {
        QFETCH(QString, how);
        st()->setValue("type_upload", "ftp");
        st()->setValue("is_sftp", false);
        QVERIFY(st()->flush());
        open();
        activate();
        QSignalSpy changes(st(), &Setting::valueChanged);
        QSignalSpy statements(st()->database(), &SqlDatabase::startExecuted);
        // Edits on every tab, each by property or click, none stored.
        setText("ftpHost", "changed.example");
        click("tabSettings");
        click("showUploadBox");
        click("qualityHigh");
        click("tabStorage");
        click("targetDropbox");
        QSignalSpy closed(w_.data(), &BasicWindow::closed);
        if (how == "cancel")
            click("cancelButton");
        else if (how == "escape")
            QTest::keyClick(w_.data(), Qt::Key_Escape);
        else
            clickOn(w_.data(), closeButton());
        // Flushed so that any queued write would have been emitted before the counts are checked.
        QVERIFY(st()->flush());
        QCOMPARE(closed.count(), 1);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(statements.count(), 0);
        QCOMPARE(st()->getValue("type_upload").toString(), QStringLiteral("ftp"));
    }

    void valuesReadBackAfterAccept()
    {
        st()->setValue("type_upload", "pryx");
        st()->setValue("qualityImage", 1);
        st()->setValue("show_upload", 1);
        st()->setValue("showMagnifier", 0);
        st()->setValue("proxy_host", "");
        st()->setValue("ftp_port", "");
        open();
        click("targetFtp");
        // The stored port is empty, and the FTP page shows 21 in its place.
        QCOMPARE(text("ftpPort"), QStringLiteral("21"));
        setText("ftpHost", "files.example");
        setText("ftpUser", "bob");
        // A colon is among the characters typed, to show it is stored and read back intact.
        setText("ftpPassword", "pa:ss");
        setText("ftpPath", "shots");
        click("ftpErrorBox");
        click("tabSettings");
        click("qualityLow");
        click("showUploadBox");
        click("magnifierBox");
        click("acceptButton");
        QVERIFY(st()->flush());
        // getValueDB reads the stored form and getValue the value the program uses. They differ
        // for the password two checks below.
        QCOMPARE(st()->getValueDB("type_upload").toString(), QStringLiteral("ftp"));
        QCOMPARE(st()->getValueDB("ftp_host").toString(), QStringLiteral("files.example"));
        // The port the page shows for an empty one is not typed: it stays empty.
        QCOMPARE(st()->getValueDB("ftp_port").toString(), QString());
        QCOMPARE(st()->getValue("ftp_user").toString(), QStringLiteral("bob"));
        QCOMPARE(st()->getValue("ftp_password").toString(), QStringLiteral("pa:ss"));
        // The password must not be stored as typed.
        QVERIFY(st()->getValueDB("ftp_password").toString() != QStringLiteral("pa:ss"));
        QVERIFY(st()->getValue("is_ftp_error_upload_pryx").toBool());
        QCOMPARE(st()->getValueDB("qualityImage").toInt(), 0);
        QVERIFY(!st()->getValue("show_upload").toBool());
        QVERIFY(st()->getValue("showMagnifier").toBool());
    }

    // Without a service login the typed login is kept and reads back.
    void ftpLoginTypedWithoutServiceLogin()
    {
        const QString token = st()->getValue("token").toString();
        // No service token: the page runs without a service login.
        st()->setValue("token", "");
        st()->setValue("type_upload", "ftp");
        st()->setValue("is_sftp", false);
        open();
        setText("ftpHost", "files.example");
        setText("ftpUser", "no-login user");
        setText("ftpPassword", "no-login pw");
        click("acceptButton");
        QVERIFY(st()->flush());
        QCOMPARE(st()->getValue("ftp_user").toString(), QStringLiteral("no-login user"));
        QCOMPARE(st()->getValue("ftp_password").toString(), QStringLiteral("no-login pw"));
        // The stored password is not empty and does not contain the typed text.
        const QString stored = st()->getValueDB("ftp_password").toString();
        QVERIFY(!stored.isEmpty());
        QVERIFY(!stored.contains("no-login"));
        // After the token comes back, the password stored without it still reads back as typed.
        st()->setValue("token", token);
        QCOMPARE(st()->getValue("ftp_password").toString(), QStringLiteral("no-login pw"));
    }

    void languageChangeKeepsTheWindowOpen()
    {
        st()->setValue("language", "ru");
        open();
        click("tabSettings");
        click("languageEn");
        QSignalSpy closed(w_.data(), &BasicWindow::closed);
        click("acceptButton");
        // The first Accept, with a language change, stores it and keeps the window. The second,
        // with nothing changed, closes it.
        QCOMPARE(closed.count(), 0);
        QVERIFY(w_->isVisible());
        QCOMPARE(st()->getValue("language").toString(), QStringLiteral("en"));
        click("acceptButton");
        QCOMPARE(closed.count(), 1);
    }

    // Qt's own dialogs speak the language chosen on the page: a button box
    // already open follows each switch, a file dialog opened later too.
    void qtDialogsFollowTheLanguage()
    {
        st()->setValue("language", "en");
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        // The & marking the mnemonic is removed, so only the visible text is compared.
        const auto cancelText = [&] { return box.button(QDialogButtonBox::Cancel)->text().remove('&'); };
        // Builds a new non-native dialog on each call, so its label shows the translation current
        // at that moment. Without the label it returns a marker text that fails the comparison.
        const auto lookIn = [] {
            QFileDialog dialog;
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            auto *label = dialog.findChild<QLabel *>(QStringLiteral("lookInLabel"));
            return label ? label->text() : QStringLiteral("<no label>");
        };
        QCOMPARE(cancelText(), QStringLiteral("Cancel"));
        QCOMPARE(lookIn(), QStringLiteral("Look in:"));
        open();
        click("tabSettings");
        click("languageRu");
        click("acceptButton");
        QCOMPARE(st()->getValue("language").toString(), QStringLiteral("ru"));
        // Polled, since the box that is already open only changes its text once the language
        // change has reached it.
        QTRY_COMPARE(cancelText(), QString::fromUtf8("Отмена"));
        QCOMPARE(lookIn(), QString::fromUtf8("Перейти к:"));
        // The window stays open after a language change: back to English.
        click("languageEn");
        click("acceptButton");
        QCOMPARE(st()->getValue("language").toString(), QStringLiteral("en"));
        QTRY_COMPARE(cancelText(), QStringLiteral("Cancel"));
        QCOMPARE(lookIn(), QStringLiteral("Look in:"));
    }

    // The title of the window as the X server holds it (what a task bar and
    // the window list show) follows a language chosen on the page and the
    // logout pressed on it; the logout link goes with the login.
    void titleFollowsLanguageAndLogin()
    {
        Autorization *account = Core::instance()->account();
        QVERIFY(account);
        // Core answers a logout with its login window; not here.
        QObject::disconnect(account, &Autorization::authChanged, Core::instance(), nullptr);
        // The page gets the real account, so logoutLink below logs out for real.
        core_->setAccount(account);
        st()->setValue("language", "en");
        st()->setValue("type_upload", "pryx");
        // Runs however the test ends and puts back the account and the user values the logout
        // clears.
        const auto restore = qScopeGuard([this] {
            core_->setAccount(&account_);
            st()->setValue("language", "en");
            st()->setValue("token", "test-token");
            st()->setValue("username", "anna");
            st()->setValue("usermail", "anna@example.org");
        });
        open();
        // Polled, since xprop reads the title from the X server after the window has set it.
        QTRY_COMPARE(xTitle(w_.data()), QStringLiteral("Settings - anna"));
        click("tabSettings");
        click("languageRu");
        click("acceptButton");
        QTRY_COMPARE(xTitle(w_.data()), QString::fromUtf8("Настройки - anna"));
        click("tabStorage");
        QVERIFY(item("logoutLink")->isVisible());
        click("logoutLink");
        // Logged out, the title has no user name, and the logout link is hidden.
        QTRY_COMPARE(xTitle(w_.data()), QString::fromUtf8("Настройки"));
        QVERIFY(!item("logoutLink")->isVisible());
    }

    // The file dialog in Russian: the date and size of a file in Russian,
    // the side bar and the columns wide enough for their Russian texts.
    void fileDialogInTheLanguage()
    {
        st()->setLanguage(QStringLiteral("ru"));
        // Switches back to English however the test ends.
        const auto english = qScopeGuard([] { st()->setLanguage(QStringLiteral("en")); });
        const QString dir = QDir::tempPath() + "/dialog";
        QVERIFY(QDir().mkpath(dir));
        QFile file(dir + QString::fromUtf8("/снимок экрана.png"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("12345");
        file.close();
        const QDateTime time(QDate(2026, 12, 7), QTime(21, 26));
        // The file is opened again because setFileTime works only on an open file. The fixed time
        // lets the expected date be computed from it below.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
        file.close();

        QStringList failures;
        bool looked = false;
        // saveFileName blocks in the modal dialog's event loop, so the checks run from this timer
        // every 50 ms until the file is listed.
        QTimer look;
        look.setInterval(50);
        connect(&look, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            auto *view = dialog ? dialog->findChild<QTreeView *>(QStringLiteral("treeView")) : nullptr;
            if (!view || !view->model())
                return;
            const QAbstractItemModel *m = view->model();
            const QModelIndex parent = view->rootIndex();
            int row = -1;
            // The row of the created file. Until the dialog lists it, the handler returns and the
            // timer tries again.
            for (int r = 0; r < m->rowCount(parent); ++r)
                if (m->index(r, 0, parent).data().toString() == QString::fromUtf8("снимок экрана.png"))
                    row = r;
            if (row < 0)
                return;
            // Stopped first, so the checks run once even though the wait below processes events.
            look.stop();
            QTest::qWait(200);   // the columns take their widths
            // Column 3 holds the date and column 1 the size.
            const QString date = m->index(row, 3, parent).data().toString();
            const QString size = m->index(row, 1, parent).data().toString();
            // The date must match the Russian short format of the set time and contain no Latin
            // letters.
            if (date != QLocale(QLocale::Russian, QLocale::Russia).toString(time, QLocale::ShortFormat)
                || date.contains(QRegularExpression("[A-Za-z]")))
                failures << "date " + date;
            if (size != QString::fromUtf8("5 байт"))
                failures << "size " + size;
            auto *columns = static_cast<QAbstractItemView *>(view);
            // Columns 1 to 3 must each be at least as wide as their header hint and their widest
            // cell.
            for (int c = 1; c <= 3; ++c) {
                const int width = view->header()->sectionSize(c);
                if (width < view->header()->sectionSizeHint(c) || width < columns->sizeHintForColumn(c))
                    failures << QStringLiteral("column %1: %2 px").arg(c).arg(width);
            }
            auto *sidebar = dialog->findChild<QAbstractItemView *>(QStringLiteral("sidebar"));
            auto *splitter = dialog->findChild<QSplitter *>(QStringLiteral("splitter"));
            // The first pane of the splitter must fit the side bar's widest entry.
            if (!sidebar || !splitter || splitter->sizes().value(0) < sidebar->sizeHintForColumn(0))
                failures << "side bar";
            if (!qEnvironmentVariableIsEmpty("PRYX_SCREENSHOT_DIR"))
                dialog->grab().save(qEnvironmentVariable("PRYX_SCREENSHOT_DIR") + "/file-dialog-ru.png");
            looked = true;
            // Rejecting closes the dialog, which is why saveFileName returns an empty string.
            dialog->reject();
        });
        look.start();
        QCOMPARE(pryx::platform::saveFileName(QString::fromUtf8("Сохранить файл"), dir + "/x.png", "*.png"),
                 QString());
        // Without this, a dialog that never listed the file would pass with no failures recorded.
        QVERIFY(looked);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join("; ")));
    }

    void heightFollowsTheTab()
    {
        st()->setValue("type_upload", "pryx");
        open();
        const int m = 2 * w_->shadowMargin();
        // Heights are without the shadow margin, for example 370 for the service page and 490 for
        // FTP.
        QCOMPARE(w_->height(), 370 + m);
        click("targetFtp");
        QTRY_COMPARE(w_->height(), 490 + m);
        click("targetDropbox");
        QTRY_COMPARE(w_->height(), 360 + m);
        click("tabSettings");
        QTRY_COMPARE(w_->height(), 650 + m);
        click("tabHotKey");
        QTRY_COMPARE(w_->height(), 675 + m);
        // With the hotkey tab chosen, the other two tab buttons are unchecked.
        QVERIFY(!check("tabStorage"));
        QVERIFY(!check("tabSettings"));
        QCOMPARE(text("versionText"), Core::instance()->appVersion());
    }

    // Use proxy opens the proxy window; closing it without a host turns
    // the proxy off again.
    void proxyWithoutHostIsSwitchedOff()
    {
        st()->setValue("useProxy", 0);
        st()->setValue("proxy_host", "");
        open();
        click("tabSettings");
        click("useProxyBox");
        QVERIFY(check("useProxyBox"));
        // Checking the box asks core_ for the proxy window, which must then be shown.
        QVERIFY(core_->calls.contains("proxy"));
        ProxyWidget *p = core_->proxyWidget();
        QVERIFY(p && p->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(p));
        // Accepting with no host closes the proxy window and unchecks the box. The stored value
        // stays off without an Accept on the page.
        clickOn(p, p->rootObject()->findChild<QQuickItem *>("proxyAccept"));
        QVERIFY(!p->isVisible());
        QVERIFY(!check("useProxyBox"));
        QVERIFY(!st()->getValue("useProxy").toBool());
        QCOMPARE(st()->getValue("proxy_host").toString(), QString());
    }

    void proxyWithHostStaysOn()
    {
        st()->setValue("useProxy", 0);
        st()->setValue("proxy_host", "");
        open();
        click("tabSettings");
        click("useProxyBox");
        ProxyWidget *p = core_->proxyWidget();
        QVERIFY(QTest::qWaitForWindowExposed(p));
        // The host and port are set directly, without typing.
        p->rootObject()->findChild<QQuickItem *>("proxyHost")->setProperty("text", "127.0.0.1");
        p->rootObject()->findChild<QQuickItem *>("proxyPort")->setProperty("text", "3128");
        clickOn(p, p->rootObject()->findChild<QQuickItem *>("proxyAccept"));
        QVERIFY(check("useProxyBox"));
        // After the page's Accept, the proxy is stored as on.
        click("acceptButton");
        QVERIFY(st()->getValue("useProxy").toBool());
    }

    // Ports from 1 to 65535 are accepted, with blanks around them trimmed, so " 8080 " is stored
    // as "8080". An empty port is accepted only when there is no host either.
    void proxyPort_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("storedPort");
        QTest::newRow("usual") << "proxy.local" << "3128" << true << "3128";
        QTest::newRow("lowest") << "proxy.local" << "1" << true << "1";
        QTest::newRow("highest") << "proxy.local" << "65535" << true << "65535";
        QTest::newRow("blanks around") << "proxy.local" << " 8080 " << true << "8080";
        QTest::newRow("zero") << "proxy.local" << "0" << false << "";
        QTest::newRow("too big") << "proxy.local" << "65536" << false << "";
        QTest::newRow("letters") << "proxy.local" << "80a" << false << "";
        QTest::newRow("negative") << "proxy.local" << "-1" << false << "";
        QTest::newRow("empty with host") << "proxy.local" << "" << false << "";
        QTest::newRow("empty without host") << "" << "" << true << "";
    }
    void proxyPort()
    {
        QFETCH(QString, host);
        QFETCH(QString, port);
        QFETCH(bool, accepted);
        QFETCH(QString, storedPort);
        for (const char *k : {"proxy_host", "proxy_port", "proxy_user", "proxy_password"})
            st()->setValue(k, "");
        // The proxy window on its own, not opened through core_.
        ProxyWidget p;
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        // 410 by 385 plus the shadow margin on each side.
        QCOMPARE(p.size(), QSize(410, 385) + QSize(2, 2) * p.shadowMargin());
        auto find = [&](const char *n) { return p.rootObject()->findChild<QQuickItem *>(n); };
        find("proxyHost")->setProperty("text", host);
        find("proxyPort")->setProperty("text", port);
        find("proxyLogin")->setProperty("text", "user");
        find("proxyPassword")->setProperty("text", "pw");
        QSignalSpy changes(st(), &Setting::valueChanged);
        QSignalSpy closed(&p, &BasicWindow::closed);
        clickOn(&p, find("proxyAccept"));
        QCOMPARE(closed.count(), accepted ? 1 : 0);
        QCOMPARE(find("proxyError")->isVisible(), !accepted);
        if (accepted) {
            // Accepting writes four keys, proxy_user first and proxy_port last.
            QCOMPARE(changes.count(), 4);
            QCOMPARE(changes.at(0).at(0).toString(), QStringLiteral("proxy_user"));
            QCOMPARE(changes.at(3).at(0).toString(), QStringLiteral("proxy_port"));
            QCOMPARE(st()->getValue("proxy_port").toString(), storedPort);
            QCOMPARE(st()->getValue("proxy_host").toString(), host);
            QCOMPARE(st()->getValue("proxy_password").toString(), QStringLiteral("pw"));
        } else {
            QCOMPARE(changes.count(), 0);
            // A refusal names the highest port in its error and keeps the typed text in the field.
            QVERIFY(find("proxyError")->property("text").toString().contains("65535"));
            QCOMPARE(find("proxyPort")->property("text").toString(), port);
        }
    }

    void proxyRightClickPastesAndCloseStoresNothing()
    {
        st()->setValue("proxy_host", "old.host");
        ProxyWidget p;
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        QQuickItem *h = p.rootObject()->findChild<QQuickItem *>("proxyHost");
        QCOMPARE(h->property("text").toString(), QStringLiteral("old.host"));
        // What core_ hands the page as the clipboard. A right click on the field replaces its text
        // with it.
        core_->clipboard = QStringLiteral("10.0.0.8");
        clickOn(&p, h, Qt::RightButton);
        QCOMPARE(h->property("text").toString(), QStringLiteral("10.0.0.8"));
        QSignalSpy changes(st(), &Setting::valueChanged);
        // Escape closes the proxy window without storing anything.
        QTest::keyClick(&p, Qt::Key_Escape);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(st()->getValue("proxy_host").toString(), QStringLiteral("old.host"));
    }

    // A cancelled folder choice leaves the copies off, also after Accept.
    void saveFolder_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::newRow("cancelled") << "";
        QTest::newRow("chosen") << "/tmp/shots";
    }
    void saveFolder()
    {
        QFETCH(QString, chosen);
        st()->setValue("useSaveScreen", 0);
        st()->setValue("saveScreenFolder", "");
        // The folder core_ returns when the page asks for one. An empty string means the choice
        // was cancelled.
        core_->nextFolder = chosen;
        open();
        click("tabSettings");
        click("saveScreenBox");
        QVERIFY(core_->calls.contains("folder"));
        // The box ends up checked only when a folder came back.
        QCOMPARE(check("saveScreenBox"), !chosen.isEmpty());
        if (!chosen.isEmpty())
            QCOMPARE(text("saveFolderText"), chosen);
        click("acceptButton");
        QCOMPARE(st()->getValue("useSaveScreen").toBool(), !chosen.isEmpty());
        // Cleared, so later tests see a cancelled choice.
        core_->nextFolder.clear();
    }

    void ftpFieldsFollowTheSftpBox()
    {
        st()->setValue("type_upload", "ftp");
        st()->setValue("is_sftp", true);
        // Every key gets its own value, prefixed "f-" or "s-", so each field shows which
        // protocol's set is on screen.
        for (const QString &k : ftpKeys("ftp_"))
            st()->setValue(k, "f-" + k);
        for (const QString &k : ftpKeys("sftp_"))
            st()->setValue(k, "s-" + k);
        // Empty ports, so the page shows the defaults: 22 for SFTP and 21 for FTP.
        st()->setValue("sftp_port", "");
        st()->setValue("ftp_port", "");
        open();
        QCOMPARE(text("ftpHost"), QStringLiteral("s-sftp_host"));
        QCOMPARE(text("ftpPassword"), QStringLiteral("s-sftp_password"));
        QCOMPARE(text("ftpPath"), QStringLiteral("s-sftp_path"));
        QCOMPARE(text("ftpBaseUrl"), QStringLiteral("s-sftp_base_url"));
        QCOMPARE(text("ftpPort"), QStringLiteral("22"));
        // The typed host must survive switching to FTP and back.
        setText("ftpHost", "typed.sftp");
        click("sftpBox");
        QVERIFY(!check("sftpBox"));
        QCOMPARE(text("ftpHost"), QStringLiteral("f-ftp_host"));
        QCOMPARE(text("ftpUser"), QStringLiteral("f-ftp_user"));
        QCOMPARE(text("ftpPort"), QStringLiteral("21"));
        click("sftpBox");
        QCOMPARE(text("ftpHost"), QStringLiteral("typed.sftp"));
        // Tab moves on to the next field.
        activate();
        item("ftpHost")->setProperty("text", "typed.sftp");
        // Focus is given through the field's own method, then Tab must move it on to the port
        // field.
        QMetaObject::invokeMethod(item("ftpHost"), "focus");
        QTest::keyClick(w_.data(), Qt::Key_Tab);
        QVERIFY(item("ftpPort")->property("inputFocus").toBool());
        click("acceptButton");
        // The typed host is stored only under the sftp_ prefix, and the FTP host keeps its value.
        QCOMPARE(st()->getValue("sftp_host").toString(), QStringLiteral("typed.sftp"));
        QCOMPARE(st()->getValue("ftp_host").toString(), QStringLiteral("f-ftp_host"));
    }

    // The check button tests the protocol the box selects, against real
    // servers, and shows the outcome in a message window.
    void connectionCheck_data()
    {
        QTest::addColumn<bool>("sftp");
        QTest::addColumn<bool>("right");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("ftp right") << false << true << "Well done" << "FTP connection is avaliable";
        QTest::newRow("ftp wrong") << false << false << "Error" << "Login denied";
        QTest::newRow("sftp right") << true << true << "Well done" << "SFTP connection is avaliable";
        QTest::newRow("sftp wrong") << true << false << "Error" << "Login denied";
    }
    void connectionCheck()
    {
        QFETCH(bool, sftp);
        QFETCH(bool, right);
        QFETCH(QString, title);
        QFETCH(QString, message);
        const QString root = pryx::test::testRoot();
        QString err;
        // Both servers start on the first row and serve the later rows. Each gets a root with an
        // up folder matching ftpPath.
        if (!ftp_.isRunning()) {
            QDir().mkpath(root + "/froot/up");
            pryx::test::FtpServerOptions fo;
            fo.root = root + "/froot";
            QVERIFY2(pryx::test::startFtpServer(ftp_, fo, &err), qPrintable(err));
            QDir().mkpath(root + "/sroot/up");
            pryx::test::SftpServerOptions so;
            so.root = root + "/sroot";
            so.hostKey = root + "/hostkey";
            QVERIFY2(pryx::test::startSftpServer(sftp_, so, &err), qPrintable(err));
        }
        st()->setValue("type_upload", "ftp");
        st()->setValue("is_sftp", sftp);
        open();
        // The port the server actually got, typed into the page.
        const int port = sftp ? sftp_.port() : ftp_.port();
        setText("ftpHost", "127.0.0.1");
        setText("ftpPort", QString::number(port));
        setText("ftpUser", "tester");
        setText("ftpPassword", right ? "secret" : "wrong");
        setText("ftpPath", "up");
        QSignalSpy finished(core_, &SettingsCore::checkConnectionFinished);
        // Counts every show and hide of the busy image during the check.
        QSignalSpy busy(item("busyImage"), &QQuickItem::visibleChanged);
        click("checkButton");
        QCOMPARE(core_->calls.value(0), QString("%1 127.0.0.1 %2").arg(sftp ? "sftp" : "ftp").arg(port));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
        // Exactly two changes, so the busy image was shown once and hidden once.
        QCOMPARE(busy.count(), 2);   // shown, then hidden
        QVERIFY(!item("busyImage")->isVisible());
        MessageDialog *d = messageDialog();
        QVERIFY(d);
        QCOMPARE(d->data("title").toString(), title);
        QCOMPARE(d->data("message").toString(), message);
    }

    void dropboxAuthorisationAndLogout()
    {
        st()->setValue("type_upload", "dropbox");
        st()->setValue("is_dropbox_error_upload_pryx", 0);
        // The account starts unlinked, so the page shows the link.
        account_.dropbox.auth = false;
        open();
        QVERIFY(item("dropboxAuthLink")->isVisible());
        QVERIFY(!item("dropboxAccount")->isVisible());
        click("dropboxAuthLink");
        // The link asks the account to authorise exactly once.
        QCOMPARE(account_.dropbox.authorizations, 1);
        // Usage of 500 out of 2000 gives the 25% checked below. The page shows the account as soon
        // as it is authorised.
        account_.dropbox.authorize("Anna D", "anna@dropbox.test", 2000, 500);
        QVERIFY(!item("dropboxAuthLink")->isVisible());
        QCOMPARE(text("dropboxName"), QStringLiteral("Anna D"));
        QCOMPARE(text("dropboxEmail"), QStringLiteral("anna@dropbox.test"));
        QVERIFY(text("dropboxUsage").endsWith("25%"));
        shot("settings-storage-dropbox-en.png");
        // The error box is changed before logout, and Accept still stores it as on.
        click("dropboxErrorBox");
        click("dropboxLogout");
        QCOMPARE(account_.dropbox.logouts, 1);
        QVERIFY(item("dropboxAuthLink")->isVisible());
        click("acceptButton");
        QVERIFY(st()->getValue("is_dropbox_error_upload_pryx").toBool());
    }

    void withoutAccount()
    {
        // With no account, clicking the link and the service target must not log warnings. The
        // quota and logout parts stay hidden.
        core_->setAccount(nullptr);
        st()->setValue("type_upload", "dropbox");
        open();
        click("dropboxAuthLink");
        click("targetPryx");
        QVERIFY(!item("quotaPanel")->isVisible());
        // Nobody to log out.
        QVERIFY(!item("logoutLink")->isVisible());
        core_->setAccount(&account_);
    }

    void webServicePage()
    {
        account_.setAuth(true);
        st()->setValue("type_upload", "pryx");
        open();
        // Name and mail come from the values initTestCase stored.
        QCOMPARE(text("userName"), QStringLiteral("anna"));
        QCOMPARE(text("userMail"), QStringLiteral("anna@example.org"));
        QVERIFY(item("quotaPanel")->isVisible());
        QVERIFY(text("quotaText").contains("25%"));
        QVERIFY(text("quotaText").contains("25.00"));
        click("logoutLink");
        // exits counts the logouts the page asked of account_.
        QCOMPARE(account_.exits, 1);
        QVERIFY(!item("quotaPanel")->isVisible());
        // Logged in again for the tests after this one.
        account_.setAuth(true);
    }

    // The real logout, pressed on the open window, clears the FTP and SFTP
    // settings: the server page shows that (for both protocols), except what
    // the user typed, and Accept does not write the old values back.
    void logoutClearsTheOpenServerPage_data()
    {
        QTest::addColumn<bool>("sftp");
        QTest::newRow("ftp shown") << false;
        QTest::newRow("sftp shown") << true;
    }
    void logoutClearsTheOpenServerPage()
    {
        QFETCH(bool, sftp);
        Autorization *account = Core::instance()->account();
        QVERIFY(account);
        // Core answers a logout with its login window; not here.
        QObject::disconnect(account, &Autorization::authChanged, Core::instance(), nullptr);
        st()->setValue("type_upload", "ftp");
        st()->setValue("is_sftp", sftp);
        // Each prefix gets its own values, so the page and the store show which protocol's set is
        // meant.
        for (const QString &p : QStringList{"ftp_", "sftp_"}) {
            st()->setValue(p + "host", p + "files.example");
            st()->setValue(p + "port", "2222");
            st()->setValue(p + "user", p + "bob");
            st()->setValue(p + "password", p + "secret");
            st()->setValue(p + "path", p + "shots");
            st()->setValue(p + "base_url", "https://" + p + "files.example/s");
        }
        // The real account, so the logout below clears the stored server settings.
        core_->setAccount(account);
        open();
        const QString shown = sftp ? "sftp_" : "ftp_", other = sftp ? "ftp_" : "sftp_";
        QCOMPARE(text("ftpHost"), shown + "files.example");
        QCOMPARE(text("ftpPassword"), shown + "secret");
        // Typed before logout; the page must keep it.
        setText("ftpUser", "typed user");
        click("targetPryx");
        click("logoutLink");
        // The logout clears the store at once, before any Accept.
        QCOMPARE(st()->getValue("ftp_host").toString(), QString());
        click("targetFtp");
        QCOMPARE(text("ftpHost"), QString());
        // With the stored port cleared, the page shows the protocol's default.
        QCOMPARE(text("ftpPort"), sftp ? QStringLiteral("22") : QStringLiteral("21"));
        QCOMPARE(text("ftpUser"), QStringLiteral("typed user"));
        QCOMPARE(text("ftpPassword"), QString());
        QCOMPARE(text("ftpPath"), QString());
        // Logout keeps the base address.
        QCOMPARE(text("ftpBaseUrl"), "https://" + shown + "files.example/s");
        // The other protocol's values, kept for the box, are cleared as well.
        click("sftpBox");
        QCOMPARE(check("sftpBox"), !sftp);
        QCOMPARE(text("ftpHost"), QString());
        QCOMPARE(text("ftpUser"), QString());
        QCOMPARE(text("ftpPassword"), QString());
        QCOMPARE(text("ftpBaseUrl"), "https://" + other + "files.example/s");
        click("sftpBox");
        click("acceptButton");
        QVERIFY(st()->flush());
        // Set back before the checks, so a failure does not leave the real account in place.
        core_->setAccount(&account_);
        for (const QString &p : QStringList{"ftp_", "sftp_"}) {
            QCOMPARE(st()->getValueDB(p + "host").toString(), QString());
            QCOMPARE(st()->getValue(p + "password").toString(), QString());
            QCOMPARE(st()->getValueDB(p + "path").toString(), QString());
        }
        // Accept writes the typed user under the shown protocol only.
        QCOMPARE(st()->getValue(shown + "user").toString(), QStringLiteral("typed user"));
        QCOMPARE(st()->getValue(other + "user").toString(), QString());
        // Shown as the protocol's own, not typed: left as the logout cleared it.
        QCOMPARE(st()->getValueDB(shown + "port").toString(), QString());
        // Puts back the user values the real logout cleared.
        st()->setValue("token", "test-token");
        st()->setValue("username", "anna");
        st()->setValue("usermail", "anna@example.org");
    }

    // Values stored while the window is open (here an upload window's "Do
    // not show" box and a hotkey reset) reach the controls the user left
    // alone; a control the user changed keeps the change.
    void otherTabsFollowTheStore()
    {
        st()->setValue("show_upload", 1);
        st()->setValue("showMagnifier", 1);
        st()->setValue("qualityImage", 1);
        storeHotkeys("Ctrl + Shift + F7", "Ctrl + Shift + F8", "Ctrl + Shift + F9");
        open();
        click("tabSettings");
        QVERIFY(check("showUploadBox"));
        click("qualityHigh");                       // the user's own change
        // Stored while the window is open. The boxes the user left alone follow, and the changed
        // quality keeps the user's choice.
        st()->setValue("show_upload", 0);
        st()->setValue("showMagnifier", 0);
        st()->setValue("qualityImage", 0);
        QVERIFY(!check("showUploadBox"));
        QVERIFY(!check("magnifierBox"));
        QVERIFY(check("qualityHigh"));
        QVERIFY(!check("qualityLow"));
        // Resets the stored hotkeys, and the fragment row shows the reset combination.
        st()->resetHootKey();
        click("tabHotKey");
        QCOMPARE(itemIn("fragmentRow", "hotkeyText")->property("text").toString(),
                 QStringLiteral("Ctrl + Print Screen"));
        click("acceptButton");
        QVERIFY(st()->flush());
        QVERIFY(!st()->getValue("show_upload").toBool());
        QVERIFY(!st()->getValue("showMagnifier").toBool());
        // Accept writes the user's quality of 2 and keeps the values stored meanwhile.
        QCOMPARE(st()->getValue("qualityImage").toInt(), 2);
        QCOMPARE(st()->getValue("keyFragmentScreen").toString(), QStringLiteral("Ctrl + Print Screen"));
        storeHotkeys("Ctrl + Shift + F7", "Ctrl + Shift + F8", "Ctrl + Shift + F9");
    }

    // Change, a combination typed on the X server, Accept: the new hotkey
    // fires and the old one does not.
    void changeAndAccept()
    {
        storeHotkeys("Ctrl + Shift + F7", "Ctrl + Shift + F8", "Ctrl + Shift + F9");
        // Before any change, the fragment combination fires type 0.
        QCOMPARE(chordFires({kCtrl, kShift, kF7}), QList<int>{0});
        open();
        activate();
        click("tabHotKey");
        // Change asks core_ to unhook, so no hotkey fires while a row is being edited.
        clickOn(w_.data(), itemIn("fragmentRow", "changeLink"));
        QVERIFY(core_->calls.contains("unhook"));
        QVERIFY(itemIn("fragmentRow", "hotkeyInput")->isVisible());
        // The full-screen row's combination: nothing fires, the input stays empty and the row
        // keeps its old hotkey.
        QCOMPARE(chordFires({kCtrl, kShift, kF8}), QList<int>());   // dropped while editing
        // A duplicate of the full-screen row is refused.
        QCOMPARE(itemIn("fragmentRow", "hotkeyInput")->property("text").toString(), QString());
        QCOMPARE(item("fragmentRow")->property("hotkey").toString(), QStringLiteral("Ctrl + Shift + F7"));
        // Opens the input again for a combination that is free.
        clickOn(w_.data(), itemIn("fragmentRow", "changeLink"));
        chordFires({kCtrl, kAlt, kK});
        QCOMPARE(item("fragmentRow")->property("hotkey").toString(), QStringLiteral("Ctrl + Alt + K"));
        QVERIFY(!itemIn("fragmentRow", "hotkeyInput")->isVisible());
        shot("settings-hotkey-en.png");
        click("acceptButton");
        QCOMPARE(st()->getValue("keyFragmentScreen").toString(), QStringLiteral("Ctrl + Alt + K"));
        // After Accept, the new combination fires type 0, the old one fires nothing, and the quick
        // row's still fires type 1.
        QCOMPARE(chordFires({kCtrl, kAlt, kK}), QList<int>{0});
        QCOMPARE(chordFires({kCtrl, kShift, kF7}), QList<int>());
        QCOMPARE(chordFires({kCtrl, kShift, kF9}), QList<int>{1});
    }

    // The same by keyboard alone, keys through the X server: Tab to the
    // quick row's "Change", Return opens its input, the typed combination
    // closes it with the focus back on "Change"; Tab on to Accept, Return.
    void changeFromTheKeyboard()
    {
        // Keys for the keyboard path, local to this test.
        const uint32_t kTab = 0xff09, kReturn = 0xff0d;
        storeHotkeys("Ctrl + Shift + F7", "Ctrl + Shift + F8", "Ctrl + Shift + F9");
        open();
        activate();
        click("tabHotKey");
        QQuickItem *change = itemIn("quickRow", "changeLink");
        // The three tabs, then the rows' links.
        for (int i = 0; i < 6; ++i)
            x_->chord({kTab});
        // Lets the six Tabs arrive before the focus is checked.
        pryx::test::settleEvents(*x_);
        QTRY_VERIFY(change->hasActiveFocus());
        // Return on the focused link opens the row's input and asks core_ to unhook.
        x_->chord({kReturn});
        QTRY_VERIFY(itemIn("quickRow", "hotkeyInput")->isVisible());
        QVERIFY(core_->calls.contains("unhook"));
        chordFires({kCtrl, kAlt, kK});
        QCOMPARE(item("quickRow")->property("hotkey").toString(), QStringLiteral("Ctrl + Alt + K"));
        QVERIFY(!itemIn("quickRow", "hotkeyInput")->isVisible());
        QTRY_VERIFY(change->hasActiveFocus());
        // Reset, then Accept.
        x_->chord({kTab});
        x_->chord({kTab});
        pryx::test::settleEvents(*x_);
        QTRY_VERIFY(item("acceptButton")->hasActiveFocus());
        x_->chord({kReturn});
        pryx::test::settleEvents(*x_);
        // Polled, since Accept is pressed by a key on the X server.
        QTRY_COMPARE(st()->getValue("keyQuickFragmentScreen").toString(), QStringLiteral("Ctrl + Alt + K"));
        // The fragment row, which was not touched, keeps its value.
        QCOMPARE(st()->getValue("keyFragmentScreen").toString(), QStringLiteral("Ctrl + Shift + F7"));
    }

    void duplicatesRefused_data()
    {
        QTest::addColumn<QString>("fragment");
        QTest::addColumn<QList<uint32_t>>("typed");
        QTest::newRow("same text") << "Ctrl + Shift + F7" << QList<uint32_t>{kCtrl, kShift, kF7};
        // "Ctrl + Print" is stored and Ctrl with Print is typed: a Print key and Print Screen
        // count as the same key, so the combination is refused.
        QTest::newRow("Print and Print Screen") << "Ctrl + Print" << QList<uint32_t>{kCtrl, kPrint};
    }
    void duplicatesRefused()
    {
        QFETCH(QString, fragment);
        QFETCH(QList<uint32_t>, typed);
        storeHotkeys(fragment, "Ctrl + Shift + F8", "Ctrl + Shift + F9");
        open();
        activate();
        click("tabHotKey");
        clickOn(w_.data(), itemIn("fullRow", "changeLink"));
        // Keys are held down together and released only after settling, so the row sees the whole
        // combination.
        for (uint32_t k : typed)
            x_->press(k);
        pryx::test::settleEvents(*x_, 120);
        x_->releaseAll();
        pryx::test::settleEvents(*x_, 60);
        // Refused: the row keeps its hotkey and the input stays open.
        QCOMPARE(item("fullRow")->property("hotkey").toString(), QStringLiteral("Ctrl + Shift + F8"));
        QVERIFY(itemIn("fullRow", "hotkeyInput")->isVisible());
        // Escape closes the input, not the window.
        chordFires({kEscape});
        QVERIFY(w_->isVisible());
        QVERIFY(!itemIn("fullRow", "hotkeyInput")->isVisible());
        QCOMPARE(itemIn("fullRow", "hotkeyText")->property("text").toString(), QStringLiteral("Ctrl + Shift + F8"));
    }

    // Print reaches the page through the key watch with the modifiers held
    // at that moment; a Ctrl released before is not kept.
    void printThroughTheWatch_data()
    {
        QTest::addColumn<QList<uint32_t>>("held");
        QTest::addColumn<bool>("realKey");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Shift held, real Print") << QList<uint32_t>{kShift} << true << "Shift + Print Screen";
        QTest::newRow("Ctrl held, watch only") << QList<uint32_t>{kCtrl} << false << "Ctrl + Print Screen";
        QTest::newRow("Ctrl released before") << QList<uint32_t>{} << false << "Print Screen";
        QTest::newRow("nothing held, real Print") << QList<uint32_t>{} << true << "Print Screen";
    }
    void printThroughTheWatch()
    {
        QFETCH(QList<uint32_t>, held);
        QFETCH(bool, realKey);
        QFETCH(QString, expected);
        storeHotkeys("Ctrl + Shift + F7", "Ctrl + Shift + F8", "Ctrl + Shift + F9");
        open();
        activate();
        click("tabHotKey");
        clickOn(w_.data(), itemIn("quickRow", "changeLink"));
        // Ctrl pressed and released: the input must not keep it.
        chordFires({kCtrl});
        // The modifiers held down when Print arrives.
        for (uint32_t k : held)
            x_->press(k);
        pryx::test::settleEvents(*x_, 80);
        if (realKey) {
            x_->press(kPrint);
            x_->release(kPrint);
            pryx::test::settleEvents(*x_, 150);
        } else {
            // Print is reported only through the Core's printModifiers signal, with no X key
            // event.
            emit Core::instance()->printModifiers(true);
        }
        x_->releaseAll();
        pryx::test::settleEvents(*x_, 50);
        // The expected text holds only the modifiers down at that moment. A Ctrl released earlier
        // gives plain "Print Screen".
        QCOMPARE(item("quickRow")->property("hotkey").toString(), expected);
    }

    // Leaving after "Change" brings the hotkeys back; Reset registers the
    // reset ones and leaves none of the old ones live.
    void leavingAfterChangeRestores_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("escape") << "escape";
        QTest::newRow("close button") << "close";
        QTest::newRow("reset") << "reset";
    }
    void leavingAfterChangeRestores()
    {
        QFETCH(QString, how);
        storeHotkeys("Ctrl + Shift + F7", "Ctrl + Shift + F8", "Ctrl + Shift + F9");
        open();
        activate();
        click("tabHotKey");
        clickOn(w_.data(), itemIn("fragmentRow", "changeLink"));
        // While editing, the old combination fires nothing.
        QCOMPARE(chordFires({kCtrl, kShift, kF7}), QList<int>());
        if (how == "cancel") {
            click("cancelButton");
        } else if (how == "escape") {
            // Focus goes to the root, so Escape reaches the window and not an input.
            w_->rootObject()->forceActiveFocus();
            QTest::keyClick(w_.data(), Qt::Key_Escape);
        } else if (how == "close") {
            clickOn(w_.data(), closeButton());
        } else {
            click("resetButton");
        }
        QVERIFY(!w_->isVisible());
        if (how == "reset") {
            // Reset stores Print Screen for the fragment row. The old combination stays dead, and
            // Ctrl+Shift+Print fires type 2.
            QCOMPARE(st()->getValue("keyFragmentScreen").toString(), QStringLiteral("Print Screen"));
            QCOMPARE(chordFires({kCtrl, kShift, kF7}), QList<int>());
            QCOMPARE(chordFires({kCtrl, kShift, kPrint}), QList<int>{2});
        } else {
            QCOMPARE(st()->getValue("keyFragmentScreen").toString(), QStringLiteral("Ctrl + Shift + F7"));
            // On every other way out, the stored combination is back and fires type 0 again.
            QCOMPARE(chordFires({kCtrl, kShift, kF7}), QList<int>{0});
        }
    }

    // With the program's own Core (no service account yet) the page loads
    // and saves without a warning.
    void withTheRealCore()
    {
        // The program's own Core replaces core_ for this test and is swapped back at its end.
        BasicWindow::setCoreObject(Core::instance());
        // The authorisation page goes to no real browser.
        pryx::test::UrlRecorder browser;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
        const auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); });
        st()->setValue("type_upload", "dropbox");
        open();
        click("dropboxAuthLink");
        QTRY_COMPARE(browser.urls.size(), 1);
        click("targetPryx");
        click("tabHotKey");
        clickOn(w_.data(), itemIn("quickRow", "changeLink"));
        // Change unregisters the quick shortcut in HookKeybord, and Accept registers it again.
        QVERIFY(HookKeybord::instance()->shortcut(1) == nullptr);
        click("acceptButton");
        QVERIFY(!w_->isVisible());
        QVERIFY(HookKeybord::instance()->shortcut(1) != nullptr);
        QCOMPARE(st()->getValue("type_upload").toString(), QStringLiteral("pryx"));
        BasicWindow::setCoreObject(core_);
    }

    // Each tab, in English and in Russian, for a look.
    void screenshots()
    {
        st()->setValue("type_upload", "ftp");
        st()->setValue("is_sftp", false);
        // Every tab in both languages, then the proxy window. open() deletes the closed window on
        // the next pass.
        for (const char *lang : {"en", "ru"}) {
            st()->setLanguage(QString::fromLatin1(lang));
            open();
            shot(QString("settings-storage-ftp-%1.png").arg(lang));
            click("targetPryx");
            shot(QString("settings-storage-pryx-%1.png").arg(lang));
            click("tabSettings");
            shot(QString("settings-settings-%1.png").arg(lang));
            click("tabHotKey");
            shot(QString("settings-hotkey-%1.png").arg(lang));
            w_->close();
            ProxyWidget p;
            p.show();
            QVERIFY(QTest::qWaitForWindowExposed(&p));
            QTest::qWait(50);
            // Saved under the build folder. The result is not checked.
            p.grabWindow().save(QStringLiteral(PRYX_BINARY_DIR) + QString("/screenshots/proxy-%1.png").arg(lang));
        }
        st()->setLanguage(QStringLiteral("en"));
    }
};

int main(int argc, char **argv)
{
    // A QApplication, since the file dialogs in these tests are widgets.
    QApplication app(argc, argv);
    // In child mode the process runs the child part alone and never starts the tests.
    if (argc > 1 && qstrcmp(argv[1], "--window-during-lock") == 0)
        return runWindowDuringLock(app.arguments().mid(2));
    // Fixes the DPI at 96, so the pixel sizes compared in the tests do not depend on the screen.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TstSettingPage test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_settingpage.moc"
