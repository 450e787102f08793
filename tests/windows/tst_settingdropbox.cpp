// The Dropbox storage page with the program's own account objects against the
// Dropbox stand-in: authorisation through the captured browser address, the
// account shown from the service's answers, logout from the page.
#include "core/base/setting.h"
#include "core/core.h"
#include "network/autorization.h"
#include "network/dropboxauth.h"
#include "network/networkexchange.h"
#include "windows/messagedialog.h"
#include "windows/settingwidget.h"

#include "support/dropboxstandin.h"
#include "support/logcollector.h"
#include "support/quickitems.h"
#include "support/testsupport.h"
#include "support/topwindows.h"
#include "support/uploadservers.h"
#include "support/urlrecorder.h"

#include <QDesktopServices>
#include <QQuickItem>
#include <QtTest>

// Drives a real SettingWidget with Core::instance()'s account objects against standin_. Every
// https address the program opens goes to browser_, and the test then follows that address itself.
// Each test builds its own window in w_.
class TstSettingDropbox : public QObject
{
    Q_OBJECT
    pryx::test::DropboxStandin standin_;
    // Holds each https URL handed to QDesktopServices, in order, through the handler initTestCase
    // installs.
    pryx::test::UrlRecorder browser_;
    // Started in initTestCase. authoriseShowAndLogout requires it to have collected no warnings by
    // the end of that test.
    pryx::test::LogCollector warnings_{pryx::test::LogCollector::Start::Later};
    QScopedPointer<SettingWidget> w_;

    Setting *st() { return Setting::instance(); }
    QQuickItem *item(const char *name)
    {
        // Missing names are logged as warnings, so in authoriseShowAndLogout a wrong objectName
        // also fails the final warning check.
        QQuickItem *i = w_->rootObject()->findChild<QQuickItem *>(QLatin1String(name));
        if (!i)
            qWarning() << "no item" << name;
        return i;
    }
    void click(const char *name)
    {
        pryx::test::clickItem(w_.data(), item(name));
        QTest::qWait(30);
    }
    bool shown(const char *name)
    {
        QQuickItem *i = item(name);
        return i && i->isVisible();
    }
    // A missing item gives an empty string, after two lookups and two warnings.
    QString text(const char *name) { return item(name) ? item(name)->property("text").toString() : QString(); }
    // The page's link opens the authorisation address once; followed, it
    // links the account, which the page then shows.
    void authoriseThroughBrowser()
    {
        // The link must lead to exactly one https address. The next line requests it and expects
        // the text that finishes authorisation.
        click("dropboxAuthLink");
        QTRY_COMPARE(browser_.urls.size(), 1);
        QCOMPARE(pryx::test::followAuthorizeUrl(browser_.urls.first()), QByteArray("drpbox auth complete"));
        DropboxAuth *dropbox = Core::instance()->account()->dropBoxAuth();
        // Waits for the login and also for a nonzero total, so the percentage computed in
        // authoriseShowAndLogout never divides by zero.
        QTRY_VERIFY_WITH_TIMEOUT(dropbox->isAuth() && dropbox->total() > 0, 10000);
        QTRY_VERIFY(shown("dropboxAccount"));
    }

private slots:
    void initTestCase()
    {
        // The DropboxStandin start reports failures through error, which becomes the failure
        // message.
        warnings_.start();
        QString error;
        QVERIFY2(standin_.start(&error), qPrintable(error));
        // From here on, openUrl with an https address calls browser_'s open slot instead of
        // starting a browser.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser_, "open");
        st()->setValue("language", "en");
        st()->setValue("token", "test-token");
        st()->setValue("username", "anna");
        // The stored Dropbox token is cleared, so the page opens unlinked and the first test must
        // authorise.
        st()->setValue("drop_box_token_apiv2", QString());
        QVERIFY(Core::instance()->account());
    }
    void cleanupTestCase()
    {
        w_.reset();
        // Takes the handler out before the process ends, so browser_ no longer receives addresses.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }

    void authoriseShowAndLogout()
    {
        st()->setValue("type_upload", "dropbox");
        // Stored only so the test can show, after the Dropbox logout, that the FTP host is left as
        // it was.
        st()->setValue("ftp_host", "ftp.example.test");
        w_.reset(new SettingWidget);
        QCOMPARE(w_->status(), QQuickView::Ready);
        w_->show();
        QVERIFY(QTest::qWaitForWindowExposed(w_.data()));
        QTRY_VERIFY(shown("dropboxAuthLink"));
        QVERIFY(!shown("dropboxAccount"));

        authoriseThroughBrowser();
        // A failed check inside the helper returns only from the helper. This return stops the
        // test before it uses an account that never linked.
        if (QTest::currentTestFailed())
            return;
        DropboxAuth *dropbox = Core::instance()->account()->dropBoxAuth();
        QVERIFY(!shown("dropboxAuthLink"));
        QCOMPARE(text("dropboxName"), dropbox->name());
        QVERIFY(!dropbox->name().isEmpty());
        QCOMPARE(text("dropboxEmail"), dropbox->email());
        // The text must end with the rounded share. A usage of 500 of 2000 gives 500 * 100 / 2000
        // = 25, so "…25%".
        QVERIFY(text("dropboxUsage").endsWith(
            QString::number(qRound(double(dropbox->usage()) * 100 / double(dropbox->total()))) + "%"));
        // The stored token must be the very one standin_ handed out during authorisation.
        QCOMPARE(st()->getValue("drop_box_token_apiv2", true).toString(), standin_.token());

        click("dropboxLogout");
        QTRY_VERIFY(shown("dropboxAuthLink"));
        QVERIFY(!dropbox->isAuth());
        // Logout clears the stored token. The next line checks that it leaves the FTP settings
        // untouched.
        QVERIFY(st()->getValue("drop_box_token_apiv2", true).toString().isEmpty());
        QCOMPARE(st()->getValue("ftp_host").toString(), QStringLiteral("ftp.example.test"));
        QCOMPARE(warnings_.takeWarnings(), QStringList());
    }

    // Dropbox no longer accepts the program's authorisation (revoked by the
    // user, or expired): an upload says, in the user's language, that Dropbox
    // must be authorised again, and the page shows the account as not linked.
    void revokedAuthorisation()
    {
        st()->setValue("type_upload", "dropbox");
        // The dialog text below is compared in Russian, so the language is switched before the
        // window opens. The last line switches it back.
        st()->setLanguage("ru");
        w_.reset(new SettingWidget);
        w_->show();
        QVERIFY(QTest::qWaitForWindowExposed(w_.data()));
        QTRY_VERIFY(shown("dropboxAuthLink"));
        // The first test left one address in the list, and authoriseThroughBrowser requires
        // exactly one.
        browser_.urls.clear();
        authoriseThroughBrowser();
        if (QTest::currentTestFailed())
            return;
        DropboxAuth *dropbox = Core::instance()->account()->dropBoxAuth();

        // From here standin_ refuses the token. The empty control at the end puts its normal
        // answers back for anything that runs later.
        standin_.setControl({{"token_revoked", true}});
        // A 5000-byte file is uploaded directly through the network exchange, without a capture.
        const QString capture = pryx::test::makeDataFile(pryx::test::testRoot() + "/shot.png", 5000);
        Core::instance()->networkExchange()->uploadFile(capture, QString(), 0);
        // Waits up to 15 s for the refusal to end in a shown MessageDialog.
        QTRY_VERIFY_WITH_TIMEOUT(!pryx::test::shownWindowsOf<MessageDialog>().isEmpty(), 15000);
        MessageDialog *question = pryx::test::shownWindowsOf<MessageDialog>().first();
        // The capture is not in Dropbox: saving it is offered.
        QCOMPARE(question->data("message").toString(),
                 QStringLiteral("Нужно снова авторизоваться в Dropbox: он больше не принимает "
                                "авторизацию этой программы (она отозвана или истекла). "
                                "Сохранить файл на диск?"));
        QTRY_VERIFY(shown("dropboxAuthLink"));
        QVERIFY(!shown("dropboxAccount"));
        QVERIFY(!dropbox->isAuth());
        QVERIFY(st()->getValue("drop_box_token_apiv2", true).toString().isEmpty());
        // Closes the question. The stored token and the page were already checked while it was
        // open.
        question->done(1);
        standin_.setControl({});
        st()->setLanguage("en");
    }
};

QTEST_MAIN(TstSettingDropbox)
#include "tst_settingdropbox.moc"
