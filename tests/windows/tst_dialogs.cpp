// Message and error dialogs, the application windows' set-up, and the
// language switch of an open page.
#include "core/base/paths.h"
#include "core/base/setting.h"
#include "network/sftpknownhosts.h"
#include "windows/autorizationwidget.h"
#include "windows/cursorshapearea.h"
#include "windows/errorwidget.h"
#include "windows/lastuploadwidget.h"
#include "windows/maintoolwidget.h"
#include "windows/messagedialog.h"
#include "windows/proxywidget.h"
#include "windows/settingwidget.h"
#include "windows/uploadwidget.h"

#include "support/logcollector.h"
#include "support/qmlstandins.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QScreen>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

// QtTest runs the private slots in declaration order, with initTestCase first and cleanup after
// each test function. Every window under test shares core_ through BasicWindow::setCoreObject and
// reads the "username" setting. A test that changes core_ puts it back before it returns.
class TstDialogs : public QObject
{
    Q_OBJECT
    CoreStandIn core_;
    // Collection starts in initTestCase rather than at construction. cleanup then takes the
    // gathered warnings after every test function and fails that function if any are left.
    pryx::test::LogCollector warnings_{pryx::test::LogCollector::Start::Later};

    // Looks up a QML item by objectName under the view's root object. It returns null when the
    // page has no root object or no child by that name, so callers check the pointer where the
    // item may be missing.
    static QQuickItem *item(QQuickView &v, const char *name)
    {
        return v.rootObject() ? v.rootObject()->findChild<QQuickItem *>(QLatin1String(name)) : nullptr;
    }
    // Buttons are pressed by calling their "click" method through the meta-object system rather
    // than by sending mouse events, so the result does not depend on where the button sits on
    // screen.
    static void click(QQuickItem *button) { QMetaObject::invokeMethod(button, "click"); }

    // Screenshots go into a "screenshots" folder under the build directory. mkpath creates the
    // folder on first use and does nothing once it exists; grabWindow().save writes to the
    // returned path.
    static QString shotPath(const QString &name)
    {
        const QString dir = QStringLiteral(PRYX_BINARY_DIR) + "/screenshots";
        QDir().mkpath(dir);
        return dir + "/" + name;
    }

private slots:
    // The core object is set before any test builds a BasicWindow. The username "anna" is what the
    // "Settings" and "Upload" titles in windowsSetUp_data end with.
    void initTestCase()
    {
        warnings_.start();
        BasicWindow::setCoreObject(&core_);
        Setting::instance()->setValue(QStringLiteral("username"), QStringLiteral("anna"));
    }
    // Runs after every test function and every data row. A Qt warning logged during the test, such
    // as a QML binding error, becomes a failure here.
    void cleanup() { QCOMPARE(warnings_.takeWarnings(), QStringList()); }

    void informationHasOnlyOk()
    {
        MessageDialog d;
        QSignalSpy result(&d, &MessageDialog::result);
        QSignalSpy closed(&d, &BasicWindow::closed);
        d.showInformation(QStringLiteral("Upload"), QStringLiteral("The file was sent."));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QQuickItem *ok = item(d, "okButton");
        QQuickItem *cancel = item(d, "cancelButton");
        QVERIFY(ok && cancel);
        QVERIFY(ok->isVisible());
        QVERIFY(!cancel->isVisible());
        QCOMPARE(ok->property("text").toString(), QStringLiteral("Ok"));
        QCOMPARE(item(d, "messageText")->property("text").toString(), QStringLiteral("The file was sent."));
        QCOMPARE(item(d, "titleText")->property("text").toString(), QStringLiteral("Pryx - Upload"));
        click(ok);
        QCOMPARE(result.count(), 1);
        // Result 0 is the ok answer; the question rows below map cancel to 1.
        QCOMPARE(result.at(0).at(0).toInt(), 0);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!d.isVisible());
    }

    // Each row names the button to click and the result the dialog must emit: ok gives 0 and
    // cancel gives 1.
    void question_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("expected");
        QTest::newRow("Ok is yes") << "okButton" << 0;
        QTest::newRow("Cancel is no") << "cancelButton" << 1;
    }
    void question()
    {
        QFETCH(QString, button);
        QFETCH(int, expected);
        MessageDialog d;
        QSignalSpy result(&d, &MessageDialog::result);
        // With an empty title the title text is just "Pryx", with no " - " separator.
        d.showQuestion(QString(), QStringLiteral("Save the capture to disk?"));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(item(d, "titleText")->property("text").toString(), QStringLiteral("Pryx"));
        // item() takes a const char*, so the row's button name is converted to Latin-1. The
        // temporary QByteArray lives until the end of the full expression, which covers the
        // lookup.
        QQuickItem *b = item(d, button.toLatin1().constData());
        QVERIFY(b && b->isVisible());
        QCOMPARE(item(d, "cancelButton")->property("text").toString(), QStringLiteral("Cancel"));
        click(b);
        QCOMPARE(result.count(), 1);
        QCOMPARE(result.at(0).at(0).toInt(), expected);
    }

    // A long message (the refusal of a changed SFTP host key, in Russian,
    // with the file to edit at its end) is shown whole: the window grows.
    void longMessageShownWhole()
    {
        // The Russian catalogue is installed for this test only. The scope guard removes it on
        // every exit path, including an early return from a failing check, so later tests see
        // untranslated text.
        QTranslator ru;
        QVERIFY(ru.load(QStringLiteral(":/translate/pryx.qm")));
        QCoreApplication::installTranslator(&ru);
        const auto remove = qScopeGuard([&] { QCoreApplication::removeTranslator(&ru); });
        // The message must start with the host and port in the "[host]:port" form and contain the
        // known-hosts path in native separators. Both are checked before the dialog is built.
        const QString message = pryx::hostKeyChangedText(QStringLiteral("files.example.org"), 2222);
        QVERIFY2(message.startsWith(QString::fromUtf8("SFTP-сервер [files.example.org]:2222")), qPrintable(message));
        QVERIFY(message.contains(QDir::toNativeSeparators(pryx::knownHostsPath())));
        MessageDialog d;
        d.showInformation(QString(), message);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QQuickItem *text = item(d, "messageText");
        QVERIFY(text);
        // The dialog's base height is 200 plus the shadow margin on both sides. QTRY_VERIFY polls
        // because the window grows only after QML has laid out the long text.
        QTRY_VERIFY(d.height() > 200 + 2 * d.shadowMargin());
        // The text must not be elided, and its content must fit inside the item in both
        // directions, so no part of it is cut off.
        QVERIFY(!text->property("truncated").toBool());
        QVERIFY2(text->property("contentHeight").toReal() <= text->height(),
                 qPrintable(QStringLiteral("%1 of %2").arg(text->property("contentHeight").toReal()).arg(text->height())));
        QVERIFY(text->property("contentWidth").toReal() <= text->width());
        // Above the button.
        QQuickItem *ok = item(d, "okButton");
        // The bottom of the text, in scene coordinates, must not pass the top of the ok button, so
        // the grown text never overlaps it.
        QVERIFY(text->mapToScene(QPointF(0, text->height())).y() <= ok->mapToScene(QPointF()).y());
        QVERIFY(d.grabWindow().save(shotPath("message_hostkey_ru.png")));
    }

    // Escape closes the dialog, emitting closed once, without emitting result. A caller waiting
    // for an answer therefore gets none instead of a cancel.
    void escapeClosesWithoutResult()
    {
        MessageDialog d;
        QSignalSpy result(&d, &MessageDialog::result);
        QSignalSpy closed(&d, &BasicWindow::closed);
        d.showQuestion(QStringLiteral("Exit"), QStringLiteral("Quit?"));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTest::keyClick(&d, Qt::Key_Escape);
        QCOMPARE(closed.count(), 1);
        QCOMPARE(result.count(), 0);
    }

    void messageWindowSetUp()
    {
        MessageDialog d;
        QCOMPARE(d.objectName(), QStringLiteral("MessagePage"));
        QCOMPARE(d.title(), QStringLiteral("Message"));
        // On top like the error window: both open in the corner, where the
        // main tool window (on top) would otherwise hide them.
        QVERIFY(d.flags() & Qt::WindowStaysOnTopHint);
        QVERIFY(d.flags() & Qt::FramelessWindowHint);
        // The 241 by 200 card grows by the shadow margin on each side. For example, a margin of 10
        // gives a window of 261 by 220.
        QCOMPARE(d.size(), QSize(241, 200) + QSize(2, 2) * d.shadowMargin());
    }

    void errorTextReplacedWhileOpen()
    {
        ErrorWidget e(QStringLiteral("Uncknown error"));
        e.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        QCOMPARE(e.objectName(), QStringLiteral("ErrorWidget"));
        QVERIFY(e.flags() & Qt::WindowStaysOnTopHint);
        QQuickItem *label = item(e, "errorLabel");
        QVERIFY(label);
        QCOMPARE(label->property("text").toString(), QStringLiteral("Uncknown error"));
        QVERIFY(label->isVisible());
        const int m = 2 * e.shadowMargin();
        // The error window's base height is 230 plus twice the shadow margin.
        QCOMPARE(e.height(), 230 + m);
        e.setErrorText(QStringLiteral("Host not found"));
        QCOMPARE(label->property("text").toString(), QStringLiteral("Host not found"));
        // A long text makes the window taller than the 230-pixel frame.
        e.setErrorText(QString("Connection to the server was refused. ").repeated(8));
        // QTRY_VERIFY waits for QML to relayout the longer label. The window then equals the
        // label's height plus 125 pixels for the rest of the page, plus the margins.
        QTRY_VERIFY(e.height() > 230 + m);
        QCOMPARE(e.height(), int(label->height()) + 125 + m);
    }

    // The error page shows its text whether or not an account is logged in.
    void errorShownWithoutLogin()
    {
        // The account is logged out for this check only and logged back in at the end, so later
        // tests run with auth set.
        core_.account_.setAuth(false);
        ErrorWidget e(QStringLiteral("Error start socket"));
        // The label is checked on a window that is never shown, so its visibility is already
        // decided when the page is constructed.
        QVERIFY(item(e, "errorLabel")->isVisible());
        core_.account_.setAuth(true);
    }

    // An empty objectName or title means the window sets none; the proxy row has neither.
    // "movable" is compared with isMovable, and "page" is the QML file the window loads.
    void windowsSetUp_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<bool>("movable");
        QTest::addColumn<QString>("page");
        QTest::newRow("main") << "main" << "MainWidget" << "" << true << true << "MainToolPage.qml";
        QTest::newRow("setting") << "setting" << "SettingWidget" << "Settings - anna" << false << true << "SettingPage.qml";
        QTest::newRow("login") << "login" << "AutorizationWidget" << "" << true << true << "RegistrationPage.qml";
        QTest::newRow("upload") << "upload" << "UploadWidget" << "Upload - anna" << true << false << "UploadPage.qml";
        QTest::newRow("last") << "last" << "LastUploadWidget" << "Upload - anna" << true << false << "LastUploadPage.qml";
        QTest::newRow("proxy") << "proxy" << "" << "" << false << false << "ProxyPage.qml";
        QTest::newRow("error") << "error" << "ErrorWidget" << "Error" << true << false << "ErrorDialog.qml";
    }
    void windowsSetUp()
    {
        QFETCH(QString, kind);
        QFETCH(QString, objectName);
        QFETCH(QString, title);
        QFETCH(bool, onTop);
        QFETCH(bool, movable);
        QFETCH(QString, page);
        // The scoped pointer deletes each row's window through the base class when the row ends.
        // The final branch covers "error", the only kind not matched above, and passes a
        // one-letter text.
        QScopedPointer<BasicWindow> w;
        if (kind == "main") w.reset(new MainToolWidget);
        else if (kind == "setting") w.reset(new SettingWidget);
        else if (kind == "login") w.reset(new AutorizationWidget);
        else if (kind == "upload") w.reset(new UploadWidget);
        else if (kind == "last") w.reset(new LastUploadWidget);
        else if (kind == "proxy") w.reset(new ProxyWidget);
        else w.reset(new ErrorWidget(QStringLiteral("x")));
        // Ready means the QML page loaded during construction. The source must be the row's file
        // under qrc:/qml/qml/Window/.
        QCOMPARE(w->status(), QQuickView::Ready);
        QCOMPARE(w->source(), QUrl("qrc:/qml/qml/Window/" + page));
        QCOMPARE(w->objectName(), objectName);
        QCOMPARE(w->title(), title);
        QCOMPARE(bool(w->flags() & Qt::WindowStaysOnTopHint), onTop);
        QVERIFY(w->flags() & Qt::FramelessWindowHint);
        QCOMPARE(w->isMovable(), movable);
    }

    void lastUploadHidesTenSecondsAfterLastShow()
    {
        LastUploadWidget w;
        // showTimed starts a 10000 ms hide timer. After 300 ms the remaining time is below 9900; a
        // second showTimed restarts the timer, so the remaining time climbs back above 9900.
        w.showTimed();
        QVERIFY(w.hideTimer()->isActive());
        QCOMPARE(w.hideTimer()->interval(), 10000);
        QTest::qWait(300);
        QVERIFY(w.hideTimer()->remainingTime() < 9900);
        w.showTimed();
        QVERIFY(w.hideTimer()->remainingTime() > 9900);
        QSignalSpy hided(&w, &BasicWindow::hided);
        w.hideTimer()->start(30);   // stands for the ten seconds running out
        // QTRY_COMPARE waits until the timeout has hidden the window and emitted hided exactly
        // once.
        QTRY_COMPARE(hided.count(), 1);
        QVERIFY(!w.isVisible());
    }

    void settingWindowStaysWhereDragged()
    {
        SettingWidget w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // The card's top 285 px above the middle (the window's 315 with the
        // margin).
        const int m = w.shadowMargin();
        // The window is centred horizontally in the available area, with the card's top 285 px
        // above the middle. For example, an area of 1920 by 1040 at the origin with a margin of 30
        // gives y = 520 - 285 - 30 = 205.
        const QPoint placed(area.left() + area.width() / 2 - w.width() / 2, area.top() + area.height() / 2 - 285 - m);
        QCOMPARE(w.position(), placed);
        // Mouse events are sent straight to the window. A release carries NoButton in its held
        // buttons, since no button stays down after it.
        auto send = [&](QEvent::Type t, QPoint p) {
            QMouseEvent e(t, p, w.mapToGlobal(p), Qt::LeftButton,
                          t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&w, &e);
        };
        // The press lands near the top of the card, and the move goes from (100, m+20) to (40,
        // m+10). The window follows by 60 left and 10 up, which gives placed + (-60, -10).
        send(QEvent::MouseButtonPress, QPoint(100, m + 20));
        send(QEvent::MouseMove, QPoint(40, m + 10));
        send(QEvent::MouseButtonRelease, QPoint(40, m + 10));
        const QPoint dragged = w.position();
        QCOMPARE(dragged, placed + QPoint(-60, -10));
        // Hiding and showing the window again must keep the dragged position rather than centring
        // it anew.
        w.hide();
        w.show();
        QCOMPARE(w.position(), dragged);
    }

    void cursorShapeArea()
    {
        CursorShapeArea a;
        // The default shape is the arrow. Setting the same shape twice emits cursorShapeChanged
        // only once, for the real change.
        QCOMPARE(a.cursorShape(), Qt::ArrowCursor);
        QSignalSpy changed(&a, &CursorShapeArea::cursorShapeChanged);
        a.setCursorShape(Qt::PointingHandCursor);
        a.setCursorShape(Qt::PointingHandCursor);
        QCOMPARE(a.cursorShape(), Qt::PointingHandCursor);
        QCOMPARE(changed.count(), 1);
    }

    // An open page is translated again when the language changes.
    void languageSwitchRetranslatesOpenPage()
    {
        // The page stays open the whole time. Emitting languageChanged on core_ is what makes it
        // re-read its texts after each translator swap.
        ErrorWidget e(QStringLiteral("x"));
        e.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        QQuickItem *title = item(e, "titleText");
        QVERIFY(title);
        QTranslator ru;
        QVERIFY(ru.load(QStringLiteral(":/translate/pryx.qm")));
        QCoreApplication::installTranslator(&ru);
        emit core_.languageChanged();
        QCOMPARE(title->property("text").toString(), QString::fromUtf8("Pryx - Ошибка"));
        // Each translator is removed before the next one is installed, so only one catalogue
        // answers at a time.
        QCoreApplication::removeTranslator(&ru);
        QTranslator en;
        QVERIFY(en.load(QStringLiteral(":/translate/pryx_en.qm")));
        QCoreApplication::installTranslator(&en);
        emit core_.languageChanged();
        QCOMPARE(title->property("text").toString(), QStringLiteral("Pryx - Error"));
        QCoreApplication::removeTranslator(&en);
    }

    void russianDialogTexts()
    {
        QTranslator ru;
        QVERIFY(ru.load(QStringLiteral(":/translate/pryx.qm")));
        QCoreApplication::installTranslator(&ru);
        MessageDialog d;
        d.showQuestion(QString::fromUtf8("Сохранение"), QString::fromUtf8("Нет соединения с интернетом. Сохранить снимок на диск?"));
        // title() and the button texts are already translated before the window is shown, because
        // the catalogue was installed before the dialog was built.
        QCOMPARE(d.title(), QString::fromUtf8("Сообщение"));
        QCOMPARE(item(d, "okButton")->property("text").toString(), QString::fromUtf8("ОК"));
        QCOMPARE(item(d, "cancelButton")->property("text").toString(), QString::fromUtf8("Отмена"));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // The short wait after exposure gives the page time to render before the screenshot is
        // taken.
        QTest::qWait(100);
        QVERIFY(d.grabWindow().save(shotPath("message_question_ru.png")));
        QCoreApplication::removeTranslator(&ru);
    }

    // Opens an information dialog and an error window with a long text, then saves an image of
    // each into the screenshots folder. Nothing in the images is compared; only the saves are
    // checked.
    void screenshots()
    {
        MessageDialog d;
        d.showInformation(QStringLiteral("Upload"), QStringLiteral("The link is in the clipboard."));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        ErrorWidget e(QStringLiteral("Host not found: the upload server did not answer. Check the connection and the proxy settings."));
        e.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        QTest::qWait(100);
        QVERIFY(d.grabWindow().save(shotPath("message_information.png")));
        QVERIFY(e.grabWindow().save(shotPath("error.png")));
    }
};

// QTEST_MAIN creates the application object and runs every slot. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstDialogs)
#include "tst_dialogs.moc"
