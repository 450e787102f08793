// The windows the real Core creates: which it keeps and shows again, which
// it frees after closed(), the upload and last-upload windows by their
// settings, the reminder, and the save offer after a missing network.
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QTcpServer>
#include <QTimer>
#include "network/analyticsevent.h"
// The test plants the temporary capture file, which only a capture upload sets.
#define private public
#include "core/core.h"
#undef private

#include "core/base/paths.h"
#include "core/base/setting.h"
#include "network/autorization.h"
#include "network/dropboxauth.h"
#include "windows/autorizationwidget.h"
#include "windows/errorwidget.h"
#include "windows/lastuploadwidget.h"
#include "windows/maintoolwidget.h"
#include "windows/messagedialog.h"
#include "windows/proxywidget.h"
#include "windows/settingwidget.h"
#include "windows/uploadwidget.h"

#include "network/handlerupload.h"
#include "network/networkexchange.h"
#include "network/uploadmodel.h"
#include "support/dialoganswerer.h"
#include "support/logcollector.h"
#include "support/standin.h"
#include "support/testsupport.h"
#include "support/topwindows.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QQuickWindow>
#include <QPushButton>
#include <QQmlContext>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

using pryx::test::DialogAnswerer;
using pryx::test::flushDeletes;
using pryx::test::onlyWindow;
using pryx::test::StandIn;
using pryx::test::windowsOf;

namespace {
// Returns the shared Setting instance. Values written here outlive the test that wrote them, which
// is why several tests set show_upload, show_last_upload or token back at their end.
Setting *st() { return Setting::instance(); }

} // namespace

class TstCoreWindows : public QObject
{
    Q_OBJECT
    pryx::test::LogCollector log_{pryx::test::LogCollector::PassOn::Everything, pryx::test::LogCollector::Start::Later};
    // Set once in initTestCase from Core::instance(); the test never deletes it.
    Core *core_ = nullptr;
    // Local server that takes the place of the API host for the upload tests. Its script decides
    // per request whether to answer, hold the bytes, or drop the connection.
    StandIn standIn_;

    void startStandIn()
    {
        if (standIn_.port() == 0) {
            QVERIFY2(standIn_.start(), qPrintable(standIn_.error()));
            core_->setApiHost(standIn_.host());
        }
        // Cleared on every call so waitForRequests(n) counts only this test's requests.
        standIn_.clearLog();
    }
    // Stops what still runs and hides what the uploads showed.
    void endUploads()
    {
        // Cancels whatever is still running. flushDeletes then lets the stopped jobs go, and the
        // wait lasts until the model has no rows left.
        core_->cancelUpload();
        flushDeletes();
        QTRY_COMPARE(core_->uploadModel()->rowCount(), 0);
        // A completed upload may have shown a last-upload window; hiding it keeps it from being
        // counted as visible by a later test.
        for (LastUploadWidget *w : windowsOf<LastUploadWidget>())
            w->hide();
        // An empty script lets every later request pass, so no hold or drop carries into the next
        // test.
        standIn_.setScript({});
    }

    // Uploads a 16x16 capture whose bytes request the stand-in holds under
    // holdName (then drops when close is set); returns its created id. Later
    // uploads pass through.
    QString startHeldCapture(const QString &holdName, bool close, Qt::GlobalColor colour)
    {
        // The script entry matches any PUT at first, because the job's id, which would narrow it,
        // is not known until the create request arrives.
        QJsonObject hold{{"method", "PUT"}, {"hold", holdName}};
        if (close)
            hold.insert("close", true);
        // Set before the upload starts, so the very first PUT of this capture is already held.
        standIn_.setScript(QJsonArray{hold});
        // Request count before the upload, so the wait and the lookup below point at this upload's
        // request and not at earlier ones.
        const int before = standIn_.requests().size();
        QPixmap pxm(16, 16);
        pxm.fill(colour);
        core_->screenUpload(0, false, pxm);
        // An empty id tells the caller that no request arrived in time; callers check isEmpty().
        if (!standIn_.waitForRequests(before + 1))
            return QString();
        const QString id = standIn_.requests().at(before).created;
        // Only this job's bytes are held from now on.
        hold.insert("path", "/" + id);
        // Replacing the script with the path-restricted entry lets a second capture started
        // afterwards pass through unheld.
        standIn_.setScript(QJsonArray{hold});
        return id;
    }

    // Returns the first visible MessageDialog, or nullptr. Hidden dialogs are skipped because they
    // can still exist until pending deletions run.
    MessageDialog *visibleQuestion()
    {
        for (MessageDialog *d : windowsOf<MessageDialog>())
            if (d->isVisible())
                return d;
        return nullptr;
    }
    // Writes an 8x8 red PNG into the data folder's tmp subfolder, where the tests treat captures
    // as temporary, and returns its path. The 8x8 size is what saveMovesTheCapture later checks in
    // the saved file.
    QString tempCapture(const QString &name)
    {
        const QString dir = pryx::dataPath() + "/tmp/";
        // mkpath succeeds when the folder already exists, so repeated calls are fine.
        QDir().mkpath(dir);
        const QString path = dir + name;
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::red);
        img.save(path, "PNG");
        return path;
    }

private slots:
    void initTestCase()
    {
        // The collector was built with Start::Later; starting it here captures log output from the
        // first test on.
        log_.start();
        // Uses the Core the application already created, not a new one.
        core_ = Core::instance();
        QVERIFY(core_);
        // The main tool window comes 500 ms after start on its own.
        QTRY_VERIFY_WITH_TIMEOUT(onlyWindow<MainToolWidget>() && onlyWindow<MainToolWidget>()->isVisible(),
                                 3000);
    }

    // Every window Core makes hands its page Core itself as "core".
    void pagesSeeCore()
    {
        // Opens one window of each kind Core makes, besides the main tool window that is already
        // open.
        core_->showSetting();
        core_->showProxyWidget();
        core_->showErrorWidget(QStringLiteral("shown for its page"));
        // onlyWindow returns the single window of that type. A null entry fails the QVERIFY below.
        const QList<BasicWindow *> windows{onlyWindow<MainToolWidget>(), onlyWindow<SettingWidget>(),
                                           onlyWindow<ProxyWidget>(), onlyWindow<ErrorWidget>()};
        for (BasicWindow *w : windows) {
            QVERIFY(w);
            // Compares the QML context property "core" against Core itself, not against some other
            // object.
            QCOMPARE(w->rootContext()->contextProperty("core").value<QObject *>(), core_);
            // Ready means the QML page loaded without errors; the window's objectName names the
            // failing window.
            QVERIFY2(w->status() == QQuickView::Ready, qPrintable(w->objectName()));
        }
        // All are closed and then flushed, so no window of these kinds is left for the tests that
        // count them.
        for (BasicWindow *w : windows)
            w->close();
        flushDeletes();
        // Reopens the main tool window, which the next test expects to find.
        core_->showMainWindow();
    }

    // Closed, the main tool window goes with its page; the next use makes
    // it anew, whole.
    void mainWindowIsMadeAnewAfterClose()
    {
        // The QPointer turns null once the window is deleted, which is how the test sees that it
        // was freed.
        QPointer<MainToolWidget> first = onlyWindow<MainToolWidget>();
        QVERIFY(first);
        QCOMPARE(first->objectName(), QStringLiteral("MainWidget"));
        first->close();
        // The window is only gone after pending deletions are processed, so the isNull check must
        // follow this call.
        flushDeletes();
        QVERIFY(first.isNull());
        QVERIFY(windowsOf<MainToolWidget>().isEmpty());
        core_->showMainWindow();
        MainToolWidget *second = onlyWindow<MainToolWidget>();
        QVERIFY(second);
        QVERIFY(second->isVisible());
        // Logged out: the login panel only, 300 high (plus the shadow margin
        // while a compositor runs).
        QCOMPARE(second->rootObject()->height(), 300.0 + 2 * second->shadowMargin());
    }

    void settingWindowIsFreedOnClose()
    {
        core_->showSetting();
        QPointer<SettingWidget> first = onlyWindow<SettingWidget>();
        QVERIFY(first);
        QVERIFY(first->isVisible());
        // A second request while the window is open must bring back the same window, not open
        // another one.
        core_->showSetting();
        QCOMPARE(onlyWindow<SettingWidget>(), first.data());
        first->close();
        // Like the main window, it is freed only once pending deletions are flushed.
        flushDeletes();
        QVERIFY(first.isNull());
        QVERIFY(windowsOf<SettingWidget>().isEmpty());
        core_->showSetting();
        SettingWidget *second = onlyWindow<SettingWidget>();
        QVERIFY(second);
        QVERIFY(second->isVisible());
        // Closed and flushed, so later tests find no setting window.
        second->close();
        flushDeletes();
    }

    void proxyWindowRelaysClosedAndIsMadeAnew()
    {
        // Counts Core's closeProxyWindow signal, which should fire once for each closed proxy
        // window.
        QSignalSpy closedSpy(core_, &Core::closeProxyWindow);
        core_->showProxyWidget();
        QPointer<ProxyWidget> proxy = onlyWindow<ProxyWidget>();
        QVERIFY(proxy);
        QVERIFY(proxy->isVisible());
        proxy->close();
        flushDeletes();
        // After the first close and flush: exactly one relay, and the window is freed.
        QCOMPARE(closedSpy.count(), 1);
        QVERIFY(proxy.isNull());
        core_->showProxyWidget();
        ProxyWidget *second = onlyWindow<ProxyWidget>();
        QVERIFY(second);
        QVERIFY(second->isVisible());
        second->close();
        // Checked before flushing, so the relay happens on close itself and not on deletion.
        QCOMPARE(closedSpy.count(), 2);
        flushDeletes();
    }

    void furtherErrorsReplaceTheOpenWindowsText()
    {
        core_->showErrorWidget("first error");
        // The first error opens the window whose identity is compared below.
        ErrorWidget *first = onlyWindow<ErrorWidget>();
        QVERIFY(first && first->isVisible());
        core_->showErrorWidget("second error");
        core_->showErrorWidget("third error");
        // Errors that arrive while the window is open reuse it; only the text changes, to the last
        // one sent.
        QCOMPARE(onlyWindow<ErrorWidget>(), first);
        QCOMPARE(first->errorText(), QStringLiteral("third error"));
        QVERIFY(first->isVisible());
        first->close();
        flushDeletes();
        // After close and flush, no error window remains.
        QVERIFY(windowsOf<ErrorWidget>().isEmpty());
        // Once closed, the next error opens a window of its own.
        core_->showErrorWidget("fourth error");
        ErrorWidget *next = onlyWindow<ErrorWidget>();
        QVERIFY(next && next->isVisible());
        QCOMPARE(next->errorText(), QStringLiteral("fourth error"));
        next->close();
        flushDeletes();
        QVERIFY(windowsOf<ErrorWidget>().isEmpty());
    }

    void uploadWindowBySetting_data()
    {
        // True shows the upload window; false turns it off through the show_upload setting.
        QTest::addColumn<bool>("show");
        QTest::newRow("shown") << true;
        QTest::newRow("hidden by the setting") << false;
    }
    void uploadWindowBySetting()
    {
        QFETCH(bool, show);
        // The setting is stored as 1 or 0.
        st()->setValue("show_upload", show ? 1 : 0);
        // The main window is shown first, so the test can see that the upload page hides it even
        // when the upload window itself stays hidden.
        core_->showMainWindow();
        MainToolWidget *main = onlyWindow<MainToolWidget>();
        QVERIFY(main->isVisible());
        core_->showUploadPage();
        QVERIFY(!main->isVisible());
        UploadWidget *upload = onlyWindow<UploadWidget>();
        // With the setting off, the upload window may not exist at all; the "upload &&" test
        // covers both no window and a hidden one.
        QCOMPARE(upload && upload->isVisible(), show);
        if (upload)
            upload->hide();
        // Restored to 1, because later tests expect the upload window to show.
        st()->setValue("show_upload", 1);
    }

    void lastUploadWindowBySetting_data()
    {
        QTest::addColumn<bool>("show");
        QTest::newRow("shown") << true;
        QTest::newRow("hidden by the setting") << false;
    }
    void lastUploadWindowBySetting()
    {
        QFETCH(bool, show);
        // Same pattern as above, with show_last_upload.
        st()->setValue("show_last_upload", show ? 1 : 0);
        core_->showUploadPage();
        UploadWidget *upload = onlyWindow<UploadWidget>();
        QVERIFY(upload && upload->isVisible());
        // The last-upload page hides both the upload window and the main window, whatever the
        // setting says.
        core_->showLastUploadPage();
        QVERIFY(!upload->isVisible());
        QVERIFY(!onlyWindow<MainToolWidget>()->isVisible());
        // May be null when the setting is off.
        LastUploadWidget *last = onlyWindow<LastUploadWidget>();
        QCOMPARE(last && last->isVisible(), show);
        if (last)
            last->hide();
        // Restored so later tests see the last-upload window.
        st()->setValue("show_last_upload", 1);
    }

    void lastUploadWindowHidesAfterTenSeconds()
    {
        core_->showUploadPage();
        core_->showLastUploadPage();
        LastUploadWidget *last = onlyWindow<LastUploadWidget>();
        QVERIFY(last && last->isVisible());
        // Ten seconds, as the test name says; the timer must already be running when the window
        // appears.
        QVERIFY(last->hideTimer()->isActive());
        QCOMPARE(last->hideTimer()->interval(), 10000);
        // The 300 ms pause makes a restarted timer measurable. Without a restart, at most about
        // 9700 ms would be left; with one, more than that.
        QTest::qWait(300);
        // A second call keeps it open for another ten seconds.
        core_->showLastUploadPage();
        QCOMPARE(onlyWindow<LastUploadWidget>(), last);
        QVERIFY(last->hideTimer()->remainingTime() > 9700);
        // Cuts the timer to 1 ms instead of waiting out the ten seconds; its timeout hides the
        // window.
        last->hideTimer()->start(1);
        QTRY_VERIFY(!last->isVisible());
    }

    // Once the uploads are over and their windows hidden, the program rests
    // and lets the hidden windows go with their pages.
    void hiddenWindowsGoAtRest()
    {
        // Every visible QML window is hidden first, so only the two windows below decide when the
        // program is at rest.
        for (QWindow *w : QGuiApplication::topLevelWindows())
            if (w->isVisible() && qobject_cast<QQuickWindow *>(w))
                w->hide();
        core_->showUploadPage();
        QPointer<UploadWidget> upload = onlyWindow<UploadWidget>();
        QVERIFY(upload && upload->isVisible());
        core_->showLastUploadPage();
        QPointer<LastUploadWidget> last = onlyWindow<LastUploadWidget>();
        QVERIFY(last && last->isVisible());
        QVERIFY(!upload->isVisible());
        last->hideTimer()->start(1);
        // Both windows are freed on their own once the last one hides. The 20 s timeout leaves
        // room for that to happen.
        QTRY_VERIFY_WITH_TIMEOUT(upload.isNull() && last.isNull(), 20000);
        // Made anew when next needed.
        core_->showUploadPage();
        QVERIFY(onlyWindow<UploadWidget>() && onlyWindow<UploadWidget>()->isVisible());
        onlyWindow<UploadWidget>()->hide();
    }

    void cancelDoesNotAnnounceCompletion()
    {
        core_->showUploadPage();
        UploadWidget *upload = onlyWindow<UploadWidget>();
        QVERIFY(upload->isVisible());
        // Cancelling hides the upload window at once.
        core_->cancelUpload();
        QVERIFY(!upload->isVisible());
        // The model reports "all over" once the stopped jobs are gone.
        core_->showLastUploadPage();
        // May be null if no last-upload window exists yet.
        LastUploadWidget *last = onlyWindow<LastUploadWidget>();
        QVERIFY(!last || !last->isVisible());
        // The next upload that completes is announced again.
        core_->showUploadPage();
        core_->showLastUploadPage();
        last = onlyWindow<LastUploadWidget>();
        QVERIFY(last && last->isVisible());
        last->hide();
    }

    void reminder_data()
    {
        // -1 means the setting is cleared. Values below -1 mean that many days with the tray icon
        // removed.
        QTest::addColumn<int>("daysAgo");   // -1: never stored
        QTest::addColumn<bool>("balloon");
        QTest::newRow("empty") << -1 << false;
        QTest::newRow("9 days") << 9 << false;
        // 10 days less 60 seconds, stored just inside the tenth day, gives no balloon; 11 days
        // does. The rows bracket the boundary from both sides.
        QTest::newRow("10 days less a minute") << 10 << false;
        QTest::newRow("11 days") << 11 << true;
        QTest::newRow("11 days, no tray") << -11 << false;
    }
    void reminder()
    {
        QFETCH(int, daysAgo);
        QFETCH(bool, balloon);
        // The reminder needs a tray icon; trayIcon() must return one before anything is changed.
        QVERIFY(core_->trayIcon());
        // Kept so the real tray icon can be put back after the call.
        QSystemTrayIcon *const tray = core_->trayIcon_;
        // Row -11 removes the tray and then goes on as 11 days, so that only the missing tray
        // stops the balloon.
        if (daysAgo < -1) {   // no tray: nothing to show a balloon on
            core_->trayIcon_ = nullptr;
            daysAgo = -daysAgo;
        }
        const QDateTime now = QDateTime::currentDateTime();
        QDateTime stored;
        // now minus 10 days plus 60 seconds, the date for the "10 days less a minute" row.
        if (daysAgo == 10)
            stored = now.addDays(-10).addSecs(60);
        else if (daysAgo > 0)
            stored = now.addDays(-daysAgo);
        // An invalid date stores an empty QVariant, so the setting holds no date at all.
        st()->setValue("date_last_screen", stored.isValid() ? QVariant(stored) : QVariant());
        // Cleared so the count below sees only what this call logged.
        log_.clear();
        core_->showReminderMessage();
        // Restored before any check, because a failed QCOMPARE returns early and would otherwise
        // leave Core without its tray icon.
        core_->trayIcon_ = tray;
        // A shown balloon is detected by the log line containing "reminder since", exactly once.
        QCOMPARE(log_.texts().filter("reminder since").size(), balloon ? 1 : 0);
        // After the -11 row becomes 11, only the cleared-setting row is still negative here. For
        // it, Core must store the current time, within 60 seconds of when the call was made.
        if (daysAgo < 0) {
            const QDateTime set = st()->getValue("date_last_screen").toDateTime();
            QVERIFY(set.isValid());
            QVERIFY(qAbs(set.secsTo(now)) < 60);
        }
    }

    // A failure that has no capture of its own to save is reported, not asked.
    void noQuestionWithoutCaptureFile_data()
    {
        // An empty string stands for a files upload; a path to a file that does not exist stands
        // for a capture that has disappeared.
        QTest::addColumn<QString>("file");
        QTest::newRow("files upload") << QString();
        QTest::newRow("capture gone") << pryx::dataPath() + "/tmp/missing.png";
    }
    void noQuestionWithoutCaptureFile()
    {
        QFETCH(QString, file);
        // An earlier capture is remembered as the last one, to show that Core does not fall back
        // to it when the failed job has no file.
        core_->lastCaptureFile_ = tempCapture("earlier.png");
        core_->internetNotAvailable(file);
        QVERIFY(!visibleQuestion());
        ErrorWidget *error = onlyWindow<ErrorWidget>();
        QVERIFY(error);
        // Reported in the error window; no save question is asked.
        QCOMPARE(error->errorText(), QStringLiteral("Internet is not available"));
        error->close();
        flushDeletes();
    }

    void questionCancelMovesNothing()
    {
        const QString source = tempCapture("cancel.png");
        core_->internetNotAvailable(source);
        MessageDialog *question = visibleQuestion();
        QVERIFY(question);
        // The dialog's data keys are checked directly, not through its QML page.
        QCOMPARE(question->data("type").toString(), QStringLiteral("questions"));
        QCOMPARE(question->data("title").toString(), QStringLiteral("Warning"));
        QCOMPARE(question->data("message").toString(),
                 QStringLiteral("Internet is not available. Save file to disk ?"));
        // Started before the answer, so it is ready for any file dialog the answer might open.
        DialogAnswerer answer;   // no name: a dialog would be cancelled
        answer.start();
        // done(1) declines; the tests below answer done(0) to accept, which opens the save dialog.
        question->done(1);
        flushDeletes();
        QVERIFY(!answer.sawSaveDialog);
        // Declined: the capture leaves the temporary folder.
        QVERIFY(!QFile::exists(source));
        // The question dialog is freed after the flush.
        QVERIFY(windowsOf<MessageDialog>().isEmpty());
    }

    void saveMovesTheCapture_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new name") << false;
        QTest::newRow("replaces an existing file") << true;
    }
    void saveMovesTheCapture()
    {
        QFETCH(bool, existing);
        // The capture is 8x8, so its size can be recognised in the saved copy.
        const QString source = tempCapture("capture.png");
        const QString target = pryx::test::testRoot() + "/saved.png";
        // Removed first, so the "new name" row starts with no file at the target.
        QFile::remove(target);
        if (existing) {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A small non-image file at the target makes the save dialog ask before overwriting.
            f.write("old");
        }
        core_->internetNotAvailable(source);
        MessageDialog *question = visibleQuestion();
        QVERIFY(question);
        DialogAnswerer answer;
        answer.name = target;
        answer.start();
        // Accepting opens the save dialog, which the answerer fills with the target name.
        question->done(0);
        flushDeletes();
        QVERIFY(answer.sawSaveDialog);
        QCOMPARE(answer.dialogTitle, QStringLiteral("Save file"));
        QCOMPARE(answer.dialogFilter, QStringLiteral("PNG (*.png);;JPG (*.jpg);;JPEG (*.jpeg)"));
        // The overwrite question appears only in the row where the target already existed.
        QCOMPARE(answer.sawOverwriteQuestion, existing);
        // Saving moves the capture: the source is gone, and the target holds the 8x8 image instead
        // of "old".
        QVERIFY(!QFile::exists(source));
        QImage saved(target);
        QCOMPARE(saved.size(), QSize(8, 8));
        QVERIFY(windowsOf<ErrorWidget>().isEmpty());
    }

    // A target that cannot be written is reported and the capture stays; an
    // existing target that cannot be replaced keeps its content.
    void saveFailureIsReported_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("text");
        // plain.txt is a regular file, so no file can be created beneath it; the error text is the
        // prefix followed by the full target path.
        QTest::newRow("folder is a file") << pryx::test::testRoot() + "/plain.txt/saved.png"
                                          << "Cannot save the file ";
        // Even root cannot remove or overwrite it.
        QTest::newRow("existing, not replaceable") << "/proc/version" << "Cannot replace the file ";
    }
    void saveFailureIsReported()
    {
        QFETCH(QString, target);
        QFETCH(QString, text);
        {
            // Recreated on every row; leaving the block closes the file.
            QFile plain(pryx::test::testRoot() + "/plain.txt");
            QVERIFY(plain.open(QIODevice::WriteOnly));
            plain.write("a regular file");
        }
        QFile before(target);
        // Target content before the attempt, or an empty array if it cannot be read, for
        // comparison after the failure.
        const QByteArray old = before.open(QIODevice::ReadOnly) ? before.readAll() : QByteArray();
        before.close();
        const QString source = tempCapture("unsaved.png");
        core_->internetNotAvailable(source);
        MessageDialog *question = visibleQuestion();
        QVERIFY(question);
        DialogAnswerer answer;
        answer.name = target;
        answer.start();
        question->done(0);
        flushDeletes();
        QVERIFY(answer.sawSaveDialog);
        ErrorWidget *error = onlyWindow<ErrorWidget>();
        QVERIFY(error);
        // The text is the row's prefix followed directly by the target path.
        QCOMPARE(error->errorText(), text + target);
        // On failure the capture stays in the temporary folder.
        QVERIFY(QFile::exists(source));
        QFile after(target);
        // The failed save must leave the target's content untouched.
        QCOMPARE(after.open(QIODevice::ReadOnly) ? after.readAll() : QByteArray(), old);
        error->close();
        flushDeletes();
    }

    void saveDialogCancelledDropsTheCapture()
    {
        const QString source = tempCapture("kept.png");
        core_->internetNotAvailable(source);
        MessageDialog *question = visibleQuestion();
        QVERIFY(question);
        // With no name set, the answerer cancels the save dialog.
        DialogAnswerer answer;
        answer.start();
        question->done(0);
        flushDeletes();
        QVERIFY(answer.sawSaveDialog);
        // Declined in the save dialog: the capture leaves the temporary folder.
        QVERIFY(!QFile::exists(source));
        // Cancelling the save dialog drops the capture silently; no error window appears.
        QVERIFY(windowsOf<ErrorWidget>().isEmpty());
    }

    void vanishedCaptureIsReported()
    {
        const QString source = tempCapture("gone.png");
        core_->internetNotAvailable(source);
        MessageDialog *question = visibleQuestion();
        QVERIFY(question);
        // The file is removed between the question and the answer.
        QFile::remove(source);   // the temporary folder was cleared meanwhile
        question->done(0);
        // No flush is needed: the error window is already there right after the answer.
        ErrorWidget *error = onlyWindow<ErrorWidget>();
        QVERIFY(error);
        QVERIFY(error->isVisible());
        QVERIFY(!error->errorText().isEmpty());
        error->close();
        flushDeletes();
    }

    // Real uploads to the stand-in that drops the connection. Two captures
    // run at once: the first one's failure offers to save the first capture,
    // not the later one that Core remembers as its last.
    void failedCaptureUploadOffersItsOwnFile()
    {
        startStandIn();
        st()->setValue("type_upload", "pryx");
        // The first capture (16x16, red) is held and then dropped once released.
        QVERIFY(!startHeldCapture("first", true, Qt::red).isEmpty());
        // Read right after the first upload, before the second replaces Core's last-capture file.
        const QString first = core_->lastCaptureFile();
        QVERIFY(QFile::exists(first));
        QPixmap blue(24, 24);
        blue.fill(Qt::blue);
        // The second capture is 24x24, so the saved file's size shows which of the two captures
        // was saved.
        core_->screenUpload(0, false, blue);
        const QString second = core_->lastCaptureFile();
        QVERIFY(second != first);
        QVERIFY(standIn_.waitForRequests(3));   // the second one went through
        // While the first job is still held, nothing has failed yet, so no question is shown.
        QVERIFY(!visibleQuestion());
        standIn_.release("first");
        QTRY_VERIFY_WITH_TIMEOUT(visibleQuestion(), 15000);
        const QString target = pryx::test::testRoot() + "/first.png";
        QFile::remove(target);
        DialogAnswerer answer;
        answer.name = target;
        answer.start();
        // Accepts, so the answerer's name is used in the save dialog.
        visibleQuestion()->done(0);
        flushDeletes();
        QVERIFY(!QFile::exists(first));
        // 16x16 means the first capture was saved, not the 24x24 one Core remembers as last.
        QCOMPARE(QImage(target).size(), QSize(16, 16));
        // The second one, uploaded, is not kept either.
        QTRY_VERIFY(!QFile::exists(second));
        QVERIFY(windowsOf<ErrorWidget>().isEmpty());
        // Cancels anything left, waits for an empty model and clears the script.
        endUploads();
    }

    // A files upload that fails the same way says so and offers no save,
    // even with an earlier capture still in the temporary folder.
    void failedFilesUploadOffersNoSave()
    {
        startStandIn();
        // Every POST to the files path is answered by dropping the connection.
        standIn_.setScript(QJsonArray{
            QJsonObject{{"method", "POST"}, {"path", "^/drive/v1/files"}, {"close", true}}});
        st()->setValue("type_upload", "pryx");
        st()->setValue("max_post_size", "1000000000");
        // A stored token makes the upload run as a logged-in user; it is cleared again at the end.
        st()->setValue("token", QStringLiteral("stored-token"));
        const QString earlier = tempCapture("earlier capture.png");
        // Planted as Core's last capture, to show that a files upload failure does not offer it.
        core_->lastCaptureFile_ = earlier;
        const QString own = pryx::test::testRoot() + "/notes.txt";
        {
            QFile f(own);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("the user's own file");
        }
        // A files upload of the user's own file, not a capture.
        core_->uploadData({own});
        QTRY_VERIFY_WITH_TIMEOUT(onlyWindow<ErrorWidget>(), 15000);
        QCOMPARE(onlyWindow<ErrorWidget>()->errorText(), QStringLiteral("Internet is not available"));
        QVERIFY(standIn_.requests().size() >= 1);
        QCOMPARE(standIn_.requests().first().answer, QStringLiteral("closed"));
        QVERIFY(!visibleQuestion());
        // Neither the earlier capture nor the user's file is moved or removed.
        QVERIFY(QFile::exists(earlier));
        QVERIFY(QFile::exists(own));
        onlyWindow<ErrorWidget>()->close();
        flushDeletes();
        // Clears the token so later login tests start logged out.
        st()->setValue("token", QString());
        endUploads();
    }

    // Cancel stops jobs that are really running (their bytes held by the
    // stand-in) and announces no completion; the next upload that completes
    // is announced again.
    void cancelStopsRunningUploads()
    {
        startStandIn();
        st()->setValue("type_upload", "pryx");
        st()->setValue("show_upload", 1);
        st()->setValue("show_last_upload", 1);
        st()->setValue("max_post_size", "1000000000");
        st()->setValue("token", QStringLiteral("stored-token"));
        // Holds the bytes of every PUT under "cancel", with no drop, so both jobs keep running
        // until cancelled.
        standIn_.setScript(QJsonArray{QJsonObject{{"method", "PUT"}, {"hold", "cancel"}}});
        QPixmap pxm(16, 16);
        pxm.fill(Qt::green);
        core_->screenUpload(0, false, pxm);
        const QString own = pryx::test::testRoot() + "/held.txt";
        {
            QFile f(own);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("held by the stand-in");
        }
        core_->uploadData({own});
        UploadModel *model = core_->uploadModel();
        // Both jobs appear in the model as soon as they are started, before any request is made.
        QCOMPARE(model->rowCount(), 2);
        // Two requests, one create for each job; their bytes are then held.
        QVERIFY(standIn_.waitForRequests(2));   // both created, bytes held
        const QList<HandlerUpload *> jobs = core_->networkExchange()->jobs();
        QCOMPARE(jobs.size(), 2);
        // QPointers let the test check that each job is freed after cancelling.
        QList<QPointer<HandlerUpload>> alive;
        // uploadStoped is spelled as the signal is declared.
        QSignalSpy stopped0(jobs.at(0), &HandlerUpload::uploadStoped);
        QSignalSpy stopped1(jobs.at(1), &HandlerUpload::uploadStoped);
        for (HandlerUpload *job : jobs)
            alive << job;
        // The links arrive just after the stand-in logs the creates.
        QTRY_VERIFY(onlyWindow<UploadWidget>() && onlyWindow<UploadWidget>()->isVisible());
        UploadWidget *upload = onlyWindow<UploadWidget>();
        // Connected only now, so it counts the "all over" caused by the cancel alone.
        QSignalSpy over(model, &UploadModel::uploadComplete);

        core_->cancelUpload();
        QVERIFY(!upload->isVisible());
        // The job list empties at once on cancel; the stop signals and row removals come later.
        QVERIFY(core_->networkExchange()->jobs().isEmpty());
        // Together the two jobs report two stops.
        QTRY_COMPARE(stopped0.count() + stopped1.count(), 2);
        QTRY_COMPARE(model->rowCount(), 0);
        QTRY_COMPARE(over.count(), 1);   // the model's "all over" came...
        flushDeletes();
        for (const QPointer<HandlerUpload> &job : alive)
            QVERIFY(job.isNull());
        LastUploadWidget *last = onlyWindow<LastUploadWidget>();
        QVERIFY(!last || !last->isVisible());   // ...and is no completion
        // Releasing the held bytes of the cancelled jobs must not lead to an error or a question.
        standIn_.release("cancel");
        // 300 ms gives any late reply time to surface before the checks below.
        QTest::qWait(300);
        QVERIFY(windowsOf<ErrorWidget>().isEmpty());
        QVERIFY(!visibleQuestion());

        // With no script, the next upload passes through and completes.
        standIn_.setScript({});
        core_->screenUpload(0, false, pxm);
        // That completion shows the last-upload window again; the 15 s timeout leaves room for the
        // whole upload.
        QTRY_VERIFY_WITH_TIMEOUT(onlyWindow<LastUploadWidget>() && onlyWindow<LastUploadWidget>()->isVisible(),
                                 15000);
        st()->setValue("token", QString());
        endUploads();
    }

    // Without a stored login the login window comes (one, kept); with one
    // nothing is shown.
    void loginCheckShowsTheLoginWindowOnlyWithoutLogin()
    {
        Setting::instance()->setValue("token", QString());
        // With no token, the check fails and opens the login window.
        QVERIFY(!core_->checkAutorization());
        AutorizationWidget *login = onlyWindow<AutorizationWidget>();
        QVERIFY(login);
        QTRY_VERIFY(login->isVisible());
        // Hidden, so the second check can show that it reuses and reshows the same window.
        login->hide();
        QVERIFY(!core_->checkAutorization());
        QCOMPARE(onlyWindow<AutorizationWidget>(), login);
        QVERIFY(login->isVisible());
        login->hide();

        // With a token, the check passes and leaves the hidden login window hidden.
        Setting::instance()->setValue("token", QStringLiteral("stored-token"));
        QVERIFY(core_->checkAutorization());
        QVERIFY(!login->isVisible());
        // Cleared so later tests start logged out.
        Setting::instance()->setValue("token", QString());
    }

    // A Dropbox authorisation that cannot listen for its redirect says so.
    void dropboxListenerFailureIsShown()
    {
        QTcpServer squatter;
        // Occupying port 6609 on localhost keeps the Dropbox authorisation from listening there;
        // the QVERIFY fails if the port is already taken.
        QVERIFY(squatter.listen(QHostAddress::LocalHost, 6609));
        QVERIFY(core_->account());
        // Fails at once, since the listener cannot start; the error window is checked right after,
        // with no wait.
        core_->account()->dropBoxAuth()->authorization();
        ErrorWidget *error = onlyWindow<ErrorWidget>();
        QVERIFY(error);
        QVERIFY(error->isVisible());
        // The error text names the address it could not listen on.
        QVERIFY2(error->errorText().contains("127.0.0.1:6609"), qPrintable(error->errorText()));
        error->close();
        flushDeletes();
    }

    void registrationDestroyClosesAndFreesTheLoginWindow()
    {
        Setting::instance()->setValue("token", QString());
        QVERIFY(!core_->checkAutorization());
        QPointer<AutorizationWidget> login = onlyWindow<AutorizationWidget>();
        QVERIFY(login);
        QTRY_VERIFY(login->isVisible());
        // Connected before the destroy call, so the closed() it emits is counted.
        QSignalSpy closed(login.data(), &BasicWindow::closed);
        // Hides the login window and emits closed() once; the window is freed after the flush.
        core_->registrationWidgetDestroy();
        QVERIFY(!login->isVisible());
        QCOMPARE(closed.count(), 1);
        flushDeletes();
        QVERIFY(login.isNull());
        QVERIFY(windowsOf<AutorizationWidget>().isEmpty());
        // The next need of a login makes a new one.
        QVERIFY(!core_->checkAutorization());
        QVERIFY(onlyWindow<AutorizationWidget>());
        QTRY_VERIFY(onlyWindow<AutorizationWidget>()->isVisible());
        // Leaves no login window for the next test.
        core_->registrationWidgetDestroy();
        flushDeletes();
    }

    // With no login window: no window is made, closed or hidden, and the
    // next need of a login still gets one.
    void registrationDestroyWithoutWindowIsHarmless()
    {
        core_->showMainWindow();
        MainToolWidget *main = onlyWindow<MainToolWidget>();
        QVERIFY(main);
        QTRY_VERIFY(main->isVisible());
        // Flushes any pending deletions so that no login window exists before the calls.
        flushDeletes();
        QVERIFY(windowsOf<AutorizationWidget>().isEmpty());
        // Visibility of every top-level window, to prove afterwards that nothing was shown, hidden
        // or removed.
        QHash<QWindow *, bool> before;
        for (QWindow *w : QGuiApplication::topLevelWindows())
            before.insert(w, w->isVisible());
        QSignalSpy mainClosed(main, &BasicWindow::closed);

        // Called twice to show that repeated calls with no login window change nothing.
        core_->registrationWidgetDestroy();
        core_->registrationWidgetDestroy();
        flushDeletes();

        QVERIFY(windowsOf<AutorizationWidget>().isEmpty());
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            // Each window recorded before is still a top-level window, with the same visibility.
            QVERIFY(QGuiApplication::topLevelWindows().contains(it.key()));
            QCOMPARE(it.key()->isVisible(), it.value());
        }
        QCOMPARE(onlyWindow<MainToolWidget>(), main);
        QVERIFY(main->isVisible());
        QCOMPARE(mainClosed.count(), 0);
        Setting::instance()->setValue("token", QString());
        // A login window is still made after the calls.
        QVERIFY(!core_->checkAutorization());
        QVERIFY(onlyWindow<AutorizationWidget>());
        QTRY_VERIFY(onlyWindow<AutorizationWidget>()->isVisible());
        core_->registrationWidgetDestroy();
        flushDeletes();
        QVERIFY(windowsOf<AutorizationWidget>().isEmpty());
    }

    void helpBoxHasItsThreeParts()
    {
        QString title, text, informative;
        int buttons = 0;
        // openHelp shows a modal box and does not return until it closes. The timer reads the
        // active modal box 100 ms later and clicks Ok, which lets openHelp return. If no box is
        // there by then, the fields stay empty and the checks fail.
        QTimer::singleShot(100, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            title = box->windowTitle();
            text = box->text();
            informative = box->informativeText();
            buttons = box->buttons().size();
            box->button(QMessageBox::Ok)->click();
        });
        core_->openHelp();
        QCOMPARE(title, QStringLiteral("Support"));
        QCOMPARE(text, QStringLiteral("Support and Help"));
        QCOMPARE(buttons, 1);
        // The informative text carries the support contacts; only these parts of it are checked.
        QVERIFY(informative.contains("t.me/"));
        QVERIFY(informative.contains("mailto:"));
        QVERIFY(informative.contains("forum"));
    }
};

// QTEST_MAIN creates the application object, which the windows and Core need, before the slots
// run.
QTEST_MAIN(TstCoreWindows)
#include "tst_corewindows.moc"
