// The login page in its real window, driven through a recording login
// object: e-mail step, password step, registration, errors beside their
// fields, the proxy form, the social logins and the welcome view.
#include "core/base/setting.h"
#include "windows/autorizationwidget.h"

#include "support/pagestandins.h"
#include "support/quickitems.h"
#include "support/logcollector.h"

#include <QDir>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

// Drives the real login window through a recording account. init() opens a fresh window for every
// test with the account unauthenticated and online. cleanup() destroys the window and then fails
// the test if any warning was collected.
class TstLogin : public QObject, public pryx::test::PageDriver
{
    Q_OBJECT
    PageCore core_;
    // A reference into core_, so the tests drive the same account object the core hands to the
    // page.
    PageAccount &account_ = core_.account_;
    QScopedPointer<AutorizationWidget> w_;
    // Collection begins in initTestCase(), not at construction.
    pryx::test::LogCollector warnings_{pryx::test::LogCollector::Start::Later};

    // Gives the page-driver base the view to work on; it follows w_, so it changes with every
    // open().
    QQuickView *pageView() const override { return w_.data(); }
    void setText(const QString &name, const QString &t) { item(name)->setProperty("text", t); }
    // Card size: the root item's size minus the shadow margin on both sides. With a margin of 10
    // and a root of 450×360 this gives 430×340, the e-mail step's size.
    QSize frame() const
    {
        // The card, without the shadow margin drawn while a compositor runs.
        const int m = 2 * w_->shadowMargin();
        return QSize(int(w_->rootObject()->width()) - m, int(w_->rootObject()->height()) - m);
    }
    // Builds a new window each time. The QML must reach Ready before the window is shown, and the
    // window must be exposed and active so keys reach it.
    void open()
    {
        w_.reset(new AutorizationWidget);
        QCOMPARE(w_->status(), QQuickView::Ready);
        w_->show();
        QVERIFY(QTest::qWaitForWindowExposed(w_.data()));
        QVERIFY(pryx::test::activateWindow(w_.data()));
    }
    // Clicks the centre of a named item with a separate press and release. The release is skipped
    // when the press already hid the window, as the social buttons do.
    void press(const QString &name)
    {
        QTest::qWait(30);
        QQuickItem *i = item(name);
        QVERIFY2(i && i->isVisible(), qPrintable(name));
        const QPointF c = i->mapToScene(QPointF(i->width() / 2, i->height() / 2));
        QTest::mousePress(w_.data(), Qt::LeftButton, Qt::NoModifier, c.toPoint());
        if (w_->isVisible())
            QTest::mouseRelease(w_.data(), Qt::LeftButton, Qt::NoModifier, c.toPoint());
    }
    void key(Qt::Key k) { QTest::keyClick(w_.data(), k); }
    // Reads the item's inputFocus property; the focus checks poll it with QTRY.
    bool focused(const QString &name) { return item(name)->property("inputFocus").toBool(); }

private slots:
    // The core object is set once, before init() builds the first window.
    void initTestCase() { warnings_.start(); BasicWindow::setCoreObject(&core_); }
    // Queued settings writes must not meet the database's teardown at exit.
    void cleanupTestCase() { QVERIFY(Setting::instance()->flush()); }
    // Every test starts at the e-mail step: unauthenticated, online and NoneAuth announced. The
    // calls are cleared again after open(), so the reset that showing the window can send is not
    // counted.
    void init()
    {
        core_.calls.clear();
        account_.calls.clear();
        account_.offline = false;
        account_.setAuth(false);
        account_.announce(PageAccount::NoneAuth);
        open();
        account_.calls.clear();
    }
    void cleanup()
    {
        w_.reset();
        QCOMPARE(warnings_.takeWarnings(), QStringList());
    }

    // E-mail step: a 430×340 card with only the e-mail field and the social panel. Return sends
    // checkEmail with the typed address and shows the busy indicator.
    void emailStep()
    {
        QCOMPARE(text("caption"), QStringLiteral("To get started, enter e-mail"));
        QCOMPARE(frame(), QSize(430, 340));
        QVERIFY(shown("email"));
        QVERIFY(!shown("password"));
        QVERIFY(!shown("confirm"));
        QVERIFY(shown("socialPanel"));
        QVERIFY(!shown("proxyForm"));
        QVERIFY(!shown("welcomeView"));
        QCOMPARE(text("nextButton"), QStringLiteral("Next"));
        clickOn("email");
        type("me@example.org");
        key(Qt::Key_Return);
        QCOMPARE(account_.calls, QStringList{"checkEmail:me@example.org"});
        QVERIFY(shown("busyIndicator"));
        // The next button does the same.
        clickOn("nextButton");
        QCOMPARE(account_.calls.last(), QStringLiteral("checkEmail:me@example.org"));
    }

    void passwordStep()
    {
        setText("email", "a+b@example.org");
        clickOn("nextButton");
        // Announcing CheckPassword moves the page to the password step and hides the busy
        // indicator left by the click.
        account_.announce(PageAccount::CheckPassword);
        QVERIFY(!shown("busyIndicator"));
        QCOMPARE(frame(), QSize(430, 395));
        QVERIFY(shown("password"));
        QVERIFY(!shown("confirm"));
        QTRY_VERIFY(focused("password"));
        QCOMPARE(text("nextButton"), QStringLiteral("Enter to pryx"));
        type("secret");
        key(Qt::Key_Return);
        QCOMPARE(account_.calls.last(), QStringLiteral("checkPassword:a+b@example.org:secret"));
        // Tab in the password field is a next step too.
        key(Qt::Key_Tab);
        QCOMPARE(account_.calls.filter("checkPassword").size(), 2);
        clickOn("recoveryButton");
        // The recovery link carries the e-mail percent-encoded: "+" becomes %2B and "@" becomes
        // %40.
        QCOMPARE(core_.calls.last(),
                 "openUrl:https://" + Setting::instance()->currentHostUrl().toString()
                     + "/resetting/request?email=a%2Bb%40example.org");
    }

    // Editing the e-mail after the password step sends one reset and brings the status back to
    // NoneAuth. The password is cleared and hidden and the card returns to 430×340, while the
    // edited e-mail text stays.
    void editingTheEmailReturnsToTheEmailStep()
    {
        setText("email", "me@example.org");
        account_.announce(PageAccount::CheckPassword);
        setText("password", "typed");
        account_.calls.clear();
        setText("email", "me@example.orgx");
        QCOMPARE(account_.calls, QStringList{"reset"});
        QCOMPARE(account_.statusAutorization(), int(PageAccount::NoneAuth));
        QCOMPARE(text("email"), QStringLiteral("me@example.orgx"));
        QCOMPARE(text("password"), QString());
        QVERIFY(!shown("password"));
        QCOMPARE(frame(), QSize(430, 340));
    }

    // CheckRegistration shows both password fields on a 430×450 card and hides password recovery.
    // Return with an empty confirmation only moves the focus. With both fields filled, Return
    // sends the e-mail, password and confirmation. Tab from the confirmation wraps to the e-mail
    // field.
    void registrationStep()
    {
        setText("email", "new@example.org");
        account_.announce(PageAccount::CheckRegistration);
        QCOMPARE(text("caption"), QStringLiteral("Registration from pryx"));
        QCOMPARE(frame(), QSize(430, 450));
        QVERIFY(shown("password"));
        QVERIFY(shown("confirm"));
        QVERIFY(!shown("recoveryButton"));
        QCOMPARE(text("nextButton"), QStringLiteral("Registration"));
        QTRY_VERIFY(focused("password"));
        type("pw1");
        key(Qt::Key_Return);   // confirmation still empty: it takes the focus
        QVERIFY(account_.calls.filter("checkRegistration").isEmpty());
        QTRY_VERIFY(focused("confirm"));
        type("pw1");
        key(Qt::Key_Return);
        QCOMPARE(account_.calls.last(), QStringLiteral("checkRegistration:new@example.org:pw1:pw1"));
        key(Qt::Key_Tab);
        QTRY_VERIFY(focused("email"));
    }

    // Each row pairs a status with the key that authError names and the label expected to show the
    // message.
    void errorsBesideTheirFields_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");
        QTest::newRow("email") << int(PageAccount::NoneAuth) << "email" << "emailError";
        QTest::newRow("password") << int(PageAccount::CheckPassword) << "password" << "passwordError";
        QTest::newRow("confirm") << int(PageAccount::CheckRegistration) << "confirm" << "confirmError";
    }
    void errorsBesideTheirFields()
    {
        QFETCH(int, status);
        QFETCH(QString, key);
        QFETCH(QString, label);
        account_.announce(status);
        clickOn("nextButton");
        QVERIFY(shown("busyIndicator"));
        emit account_.authError(key, "Bad value");
        QVERIFY(!shown("busyIndicator"));
        // Only the label for the error's key is visible; the other two stay hidden.
        for (const QString l : {"emailError", "passwordError", "confirmError"}) {
            QCOMPARE(shown(l), l == label);
        }
        // The message is shown behind a " - " prefix.
        QCOMPARE(text(label), QStringLiteral(" - Bad value"));
        // The next step hides them again.
        clickOn("nextButton");
        QVERIFY(!shown(label));
    }

    // Rows: the button that leaves the proxy form, the host typed, and the useProxy value expected
    // afterwards. Next turns the proxy on even with an empty host. Proxy next and back leave it
    // off with an empty host and turn it on with one.
    void proxyFormAfterInternetError_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("useProxy");
        QTest::newRow("next, empty") << "nextButton" << "" << true;
        QTest::newRow("proxy next, empty") << "proxyNextButton" << "" << false;
        QTest::newRow("back, empty") << "backButton" << "" << false;
        QTest::newRow("back, host") << "backButton" << "127.0.0.1" << true;
        QTest::newRow("proxy next, host") << "proxyNextButton" << "127.0.0.1" << true;
    }
    void proxyFormAfterInternetError()
    {
        QFETCH(QString, button);
        QFETCH(QString, host);
        QFETCH(bool, useProxy);
        // useProxy starts off, so each row's expected value comes from the button and host alone.
        Setting::instance()->setValue("useProxy", 0);
        account_.announce(PageAccount::CheckEmail);
        emit account_.authError("internet", "Internet connect not found");
        account_.announce(PageAccount::InternetError);
        // The status announcement restores the e-mail form; the error again shows the proxy form.
        emit account_.authError("internet", "Internet connect not found");
        QVERIFY(shown("proxyForm"));
        QVERIFY(!shown("form"));
        QVERIFY(!shown("socialPanel"));
        QVERIFY(shown("backButton"));
        QVERIFY(shown("proxyNextButton"));
        QVERIFY(shown("nextButton"));
        QCOMPARE(text("proxyError"), QStringLiteral("Internet connect not found"));
        QCOMPARE(frame(), QSize(430, 390));
        setText("proxyHost", host);
        // An empty host goes with an empty port; otherwise the port is 3128.
        setText("proxyPort", host.isEmpty() ? "" : "3128");
        setText("proxyLogin", "user");
        setText("proxyPassword", "pw");
        account_.calls.clear();
        clickOn(button);
        // Each of the three buttons resets the account once.
        QCOMPARE(account_.calls, QStringList{"reset"});
        Setting *st = Setting::instance();
        // Host, user and password are saved whichever button is pressed, back included.
        QCOMPARE(st->getValue("proxy_host").toString(), host);
        QCOMPARE(st->getValue("proxy_user").toString(), QStringLiteral("user"));
        QCOMPARE(st->getValue("proxy_password").toString(), QStringLiteral("pw"));
        QCOMPARE(st->getValue("useProxy").toBool(), useProxy);
        QVERIFY(!shown("proxyForm"));
        QVERIFY(shown("form"));
        QVERIFY(shown("socialPanel"));
    }

    // Typing into the port field keeps only the digits: 12ab34 becomes 1234.
    void proxyPortTakesOnlyNumbers()
    {
        // An internet error opens the proxy form, where the port field lives.
        emit account_.authError("internet", "x");
        clickOn("proxyPort");
        type("12ab34");
        QCOMPARE(text("proxyPort"), QStringLiteral("1234"));
    }

    // A social button sends one social call and hides the window. authFinished brings the window
    // back on a 640×440 welcome view that greets the saved user name. The start button then stops
    // the arrow animation, shows the main window and destroys this window, in that order.
    void socialLoginHidesAndWelcomes()
    {
        press("social_vk");
        QCOMPARE(account_.calls, QStringList{"social:vk"});
        QVERIFY(!w_->isVisible());
        Setting::instance()->setValue("username", "Tester");
        emit account_.authFinished();
        QVERIFY(w_->isVisible());
        QVERIFY(shown("welcomeView"));
        QVERIFY(!shown("form"));
        QVERIFY(!shown("nextButton"));
        QVERIFY(!shown("socialPanel"));
        QCOMPARE(frame(), QSize(640, 440));
        QCOMPARE(text("greeting"), QStringLiteral("Wellcome to Pryx,\nTester!"));
        QVERIFY(core_.calls.contains("startArrowAnimation"));
        core_.calls.clear();
        clickOn("startButton");
        QCOMPARE(core_.calls,
                 QStringList({"stopArrowAnimation", "showMainWindow", "registrationWidgetDestroy"}));
    }

    // The social login hid the window; its "internet" error, arriving later,
    // brings the window back with the proxy form, not reset to the e-mail step.
    void internetErrorAfterSocialLoginShowsTheWindowAgain()
    {
        press("social_fb");
        QCOMPARE(account_.calls, QStringList{"social:fb"});
        QVERIFY(!w_->isVisible());
        account_.calls.clear();
        emit account_.authError("internet", "Internet connect not found");
        QVERIFY(w_->isVisible());
        QVERIFY(shown("proxyForm"));
        QVERIFY(!shown("form"));
        QVERIFY(!shown("socialPanel"));
        QCOMPARE(text("proxyError"), QStringLiteral("Internet connect not found"));
        QCOMPARE(frame(), QSize(430, 390));
        // The error alone sends no reset, unlike leaving the proxy form.
        QCOMPARE(account_.calls, QStringList());
    }

    void socialLoginWithoutInternetStaysVisible_data()
    {
        QTest::addColumn<QString>("icon");
        QTest::newRow("fb") << "fb";
        QTest::newRow("tw") << "tw";
        QTest::newRow("vk") << "vk";
        QTest::newRow("od") << "od";
    }
    // With the account offline, every social button still makes its call, but the window stays and
    // shows the proxy form instead of hiding.
    void socialLoginWithoutInternetStaysVisible()
    {
        QFETCH(QString, icon);
        account_.offline = true;
        press("social_" + icon);
        QCOMPARE(account_.calls, QStringList{"social:" + icon});
        QVERIFY(w_->isVisible());
        QVERIFY(shown("proxyForm"));
        QCOMPARE(frame(), QSize(430, 390));
    }

    void registrationFinishedShowsWelcome()
    {
        account_.announce(PageAccount::CheckRegistration);
        emit account_.registrationFinished();
        QVERIFY(shown("welcomeView"));
        QCOMPARE(frame(), QSize(640, 440));
        QCOMPARE(item("startPicture")->property("status").toInt(), 1);   // Image.Ready
    }

    // Hiding and showing again sends a reset and clears the form, even from the password step.
    void everyOpeningStartsAtTheEmailStep()
    {
        setText("email", "me@example.org");
        account_.announce(PageAccount::CheckPassword);
        setText("password", "pw");
        w_->hide();
        account_.calls.clear();
        w_->show();
        QCOMPARE(account_.calls, QStringList{"reset"});
        QCOMPARE(text("caption"), QStringLiteral("To get started, enter e-mail"));
        QCOMPARE(text("email"), QString());
        QVERIFY(!shown("password"));
    }

    void rightClickPastesTheClipboard_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("field");
        QTest::newRow("email") << int(PageAccount::NoneAuth) << "email";
        QTest::newRow("password") << int(PageAccount::CheckPassword) << "password";
        QTest::newRow("confirm") << int(PageAccount::CheckRegistration) << "confirm";
    }
    // A right click pastes the core's clipboard text into whichever field the announced status
    // shows.
    void rightClickPastesTheClipboard()
    {
        QFETCH(int, status);
        QFETCH(QString, field);
        account_.announce(status);
        core_.clipboard = "pasted";
        clickOn(field, Qt::RightButton);
        QCOMPARE(text(field), QStringLiteral("pasted"));
    }

    // With no account object the page still opens and its next button does nothing. The account is
    // handed back at the end, so later tests have one.
    void pageWithoutLoginObject()
    {
        core_.withAccount = false;
        emit core_.accountChange(nullptr);
        w_->hide();
        w_->show();
        QVERIFY(shown("email"));
        clickOn("nextButton");   // nothing to call: no error either
        core_.withAccount = true;
        emit core_.accountChange(&account_);
    }

    // Saves a grab of each state to the build tree's screenshots folder: the e-mail step,
    // registration with a confirm error, the proxy form and the welcome view. The 100 ms waits
    // come before each grab.
    void screenshots()
    {
        const QString dir = QStringLiteral(PRYX_BINARY_DIR) + "/screenshots";
        QDir().mkpath(dir);
        QTest::qWait(100);
        QVERIFY(w_->grabWindow().save(dir + "/login-email.png"));
        setText("email", "me@example.org");
        account_.announce(PageAccount::CheckRegistration);
        emit account_.authError("confirm", "Passwords do not match");
        QTest::qWait(100);
        QVERIFY(w_->grabWindow().save(dir + "/login-registration.png"));
        emit account_.authError("internet", "Internet connect not found");
        QTest::qWait(100);
        QVERIFY(w_->grabWindow().save(dir + "/login-proxy.png"));
        emit account_.registrationFinished();
        QTest::qWait(100);
        QVERIFY(w_->grabWindow().save(dir + "/login-welcome.png"));
    }
};

QTEST_MAIN(TstLogin)
#include "tst_login.moc"
