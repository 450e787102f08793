// The main tool page in its real window: which panels show logged out and
// logged in, the height with and without a last link, and what each button
// calls.
#include "core/base/setting.h"
#include "windows/maintoolwidget.h"

#include "support/pagestandins.h"
#include "support/logcollector.h"
#include "support/quickitems.h"

#include <QDir>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

// The page talks only to core_, which initTestCase hands to BasicWindow::setCoreObject, so each
// button press shows up as a name in core_.calls and is not carried out. open() builds a new
// window for each test and cleanup() destroys it, so every test starts from a fresh page.
class TstMainTool : public QObject
{
    Q_OBJECT
    PageCore core_;
    QScopedPointer<MainToolWidget> w_;
    // Made with Start::Later and started in initTestCase. cleanup() takes the warnings collected
    // during each test and fails it unless there are none.
    pryx::test::LogCollector warnings_{pryx::test::LogCollector::Start::Later};

    // Searches the whole tree under the root item by objectName. It returns null when no item
    // matches, and shown() counts that as hidden.
    QQuickItem *item(const char *name)
    {
        return w_->rootObject()->findChild<QQuickItem *>(QLatin1String(name));
    }
    bool shown(const char *name)
    {
        QQuickItem *i = item(name);
        return i && i->isVisible();
    }
    // reset() deletes any earlier window before the new one is built, so the page reads the login
    // state and last link core_ holds at this moment.
    void open()
    {
        w_.reset(new MainToolWidget);
        QCOMPARE(w_->status(), QQuickView::Ready);
        w_->show();
        QVERIFY(QTest::qWaitForWindowExposed(w_.data()));
    }
    void click(const char *name)
    {
        QTest::qWait(30);   // positioners lay out on the next frame
        QQuickItem *i = item(name);
        // The item's name is the failure message. A failed check here returns only from this
        // helper.
        QVERIFY2(i, name);
        pryx::test::clickItem(w_.data(), i);
    }

private slots:
    void initTestCase() { warnings_.start(); BasicWindow::setCoreObject(&core_); }
    // Queued settings writes must not meet the database's teardown at exit.
    void cleanupTestCase() { QVERIFY(Setting::instance()->flush()); }
    // Each test, and each data row, starts logged out with no last link and an empty call log, so
    // a row sees only what it sets itself.
    void init()
    {
        core_.calls.clear();
        core_.account_.setAuth(false);
        core_.setLastLink(QString());
    }
    void cleanup()
    {
        w_.reset();
        QCOMPARE(warnings_.takeWarnings(), QStringList());
    }

    // A stored link matters only when logged in: "logged out, old link stored" keeps 300 and no
    // last-upload panel, and only "logged in with a link" reaches 430.
    void panels_data()
    {
        QTest::addColumn<bool>("auth");
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("tools");
        QTest::addColumn<bool>("lastUpload");
        QTest::addColumn<int>("height");
        QTest::newRow("logged out") << false << "" << false << false << 300;
        QTest::newRow("logged out, old link stored") << false << "https://x/1" << false << false << 300;
        QTest::newRow("logged in") << true << "" << true << false << 300;
        QTest::newRow("logged in with a link") << true << "https://x/1" << true << true << 430;
    }
    void panels()
    {
        QFETCH(bool, auth);
        QFETCH(QString, link);
        QFETCH(bool, tools);
        QFETCH(bool, lastUpload);
        QFETCH(int, height);
        core_.account_.setAuth(auth);
        core_.setLastLink(link);
        open();
        QCOMPARE(shown("toolPanel"), tools);
        QCOMPARE(shown("lastUploadPanel"), lastUpload);
        QCOMPARE(shown("loginPanel"), !auth);
        QVERIFY(shown("exitLink"));
        QVERIFY(shown("helpLink"));
        // The root item holds the card plus the shadow margin on each side. With a 10 px margin
        // the width must be 241 + 20 = 261.
        const int m = 2 * w_->shadowMargin();
        QCOMPARE(int(w_->rootObject()->width()), 241 + m);
        QCOMPARE(int(w_->rootObject()->height()), height + m);
        // Polled, because the window's height may reach the root item's height only after events
        // have been processed.
        QTRY_COMPARE(w_->height(), height + m);
        if (lastUpload)
            QCOMPARE(item("lastUploadLabel")->property("text").toString(), QStringLiteral("Last upload"));
    }

    // The link arrives while the window is already open: the root grows from 300 to 430 without
    // reopening, and the open and copy buttons appear.
    void growsWithTheFirstLink()
    {
        core_.account_.setAuth(true);
        open();
        const int m = 2 * w_->shadowMargin();
        QCOMPARE(int(w_->rootObject()->height()), 300 + m);
        core_.setLastLink("https://x/first");
        QCOMPARE(int(w_->rootObject()->height()), 430 + m);
        QVERIFY(shown("openButton"));
        QVERIFY(shown("copyButton"));
    }

    // A row's call is the name core_ records for that button. The fragment and full-screen
    // captures are recorded as "screen:" with two numbers, and only they leave the window shown.
    void buttons_data()
    {
        QTest::addColumn<bool>("auth");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("after");   // "shown", "hidden" or "closed"
        QTest::newRow("fragment") << true << "fragmentButton" << "screen:0:0" << "shown";
        QTest::newRow("full screen") << true << "fullScreenButton" << "screen:1:0" << "shown";
        QTest::newRow("history") << true << "historyButton" << "openHistory" << "hidden";
        QTest::newRow("settings") << true << "settingsButton" << "showSetting" << "closed";
        QTest::newRow("open") << true << "openButton" << "openLastLink" << "hidden";
        QTest::newRow("copy") << true << "copyButton" << "copyLastLink" << "hidden";
        QTest::newRow("login") << false << "loginButton" << "checkAutorization" << "closed";
        QTest::newRow("exit") << true << "exitLink" << "exitApp" << "hidden";
        QTest::newRow("help") << false << "helpLink" << "openHelp" << "hidden";
    }
    void buttons()
    {
        QFETCH(bool, auth);
        QFETCH(QString, button);
        QFETCH(QString, call);
        QFETCH(QString, after);
        core_.account_.setAuth(auth);
        core_.setLastLink("https://x/1");
        open();
        QSignalSpy closed(w_.data(), &BasicWindow::closed);
        QSignalSpy hided(w_.data(), &BasicWindow::hided);
        click(button.toLatin1().constData());
        // Polled, since the call can be recorded after the click returns. The list must hold
        // exactly this one entry.
        QTRY_COMPARE(core_.calls, QStringList{call});
        QCOMPARE(w_->isVisible(), after == "shown");
        QCOMPARE(closed.count(), after == "closed" ? 1 : 0);
        QCOMPARE(hided.count(), after == "hidden" ? 1 : 0);
    }

    // Logging in while the window is open closes it, with a single closed signal. The same object,
    // shown again, lays out the logged-in panels.
    void loginChangeClosesTheWindow()
    {
        open();
        QSignalSpy closed(w_.data(), &BasicWindow::closed);
        core_.account_.setAuth(true);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!w_->isVisible());
        // Shown again, it has the tool panel.
        w_->show();
        QVERIFY(shown("toolPanel"));
        QVERIFY(!shown("loginPanel"));
    }

    void withoutLoginObject()
    {
        // With withAccount off and accountChange sent with null, the page has no account at all
        // and must fall back to the login panel. The last two lines give the account back for the
        // tests that follow.
        core_.withAccount = false;
        emit core_.accountChange(nullptr);
        open();
        QVERIFY(shown("loginPanel"));
        QVERIFY(!shown("toolPanel"));
        core_.withAccount = true;
        emit core_.accountChange(&core_.account_);
    }

    // The lambda runs on every poll of QTRY, so a tooltip created after the hover is still found.
    // Only a visible item whose class name starts with ToolTip counts.
    void toolTipAfterHover()
    {
        core_.account_.setAuth(true);
        open();
        QQuickItem *b = item("fragmentButton");
        const QPointF c = b->mapToScene(QPointF(b->width() / 2, b->height() / 2));
        QTest::mouseMove(w_.data(), c.toPoint());
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            for (QQuickItem *i : w_->rootObject()->findChildren<QQuickItem *>())
                if (QString(i->metaObject()->className()).startsWith("ToolTip") && i->isVisible())
                    return i->property("text").toString() == "Capture fragment screen";
            return false;
        }(), 3000);
    }

    // Pictures of both states, saved under the build folder. The 100 ms wait lets the page draw
    // before the grab, and only the save is checked.
    void screenshots()
    {
        const QString dir = QStringLiteral(PRYX_BINARY_DIR) + "/screenshots";
        QDir().mkpath(dir);
        open();
        QTest::qWait(100);
        QVERIFY(w_->grabWindow().save(dir + "/maintool-logged-out.png"));
        core_.account_.setAuth(true);
        core_.setLastLink("https://x/1");
        open();
        QTest::qWait(100);
        QVERIFY(w_->grabWindow().save(dir + "/maintool-logged-in.png"));
    }
};

QTEST_MAIN(TstMainTool)
#include "tst_maintool.moc"
