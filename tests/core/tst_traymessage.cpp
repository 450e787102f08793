// Core under a real tray host: a critical update whose updater does not
// start keeps the program running and says so in a tray message.

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QSystemTrayIcon>
#include <QtTest>

#include "core/base/paths.h"
#include "core/base/setting.h"
#include "core/core.h"
#include "network/updater.h"
#include "support/standin.h"
#include "support/testsupport.h"
#include "support/updatehost.h"
#include "support/xtray.h"

using pryx::test::md5Of;
using pryx::test::updateArchive;
using pryx::test::updateFeedDir;
using pryx::test::updateFeedXml;
using pryx::test::writeFile;

namespace {

// Points at the tray display that main keeps on its stack for the whole run; main sets it before
// qExec, so the test slot can wait on it for the embedded tray icon.
pryx::test::TrayDisplay *g_display = nullptr;


// The texts of the tray messages on screen.
QStringList shownMessages()
{
    QStringList out;
    // Each balloon is a top-level widget of its own, so all top-level widgets are scanned and
    // matched by class name; hidden balloons are left out.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->inherits("QBalloonTip") || !w->isVisible())
            continue;
        QStringList texts;
        for (QLabel *label : w->findChildren<QLabel *>())
            texts << label->text();
        // All label texts of one balloon go into one entry joined by '|', so the title and the
        // body can be checked together; the list holds one entry per visible balloon.
        out << texts.join('|');
    }
    return out;
}

} // namespace

class TestTrayMessage : public QObject
{
    Q_OBJECT
    pryx::test::StandIn standIn_;

private slots:
    void initTestCase()
    {
        QVERIFY2(pryx::test::startUpdateHost(standIn_), qPrintable(standIn_.error()));
        qputenv("PRYX_EXTRA_CA_FILE", standIn_.caFile().toLocal8Bit());
    }

    void criticalUpdateFailureIsShownInTheTray()
    {
        // No feed yet: the start-up check ends with an error.
        Core *core = Core::instance();
        auto *updater = core->findChild<Updater *>();
        QVERIFY(updater);
        // The update path below expects criticalUpdateFailed with this archive path set; the
        // unpacked file must exist while the updater does not start.
        updater->setUpdaterArchive(pryx::test::testRoot() + "/no-updater.zip");
        // Both spies are made before the waits, so the error of the start-up check is counted too.
        QSignalSpy failed(updater, &Updater::criticalUpdateFailed);
        QSignalSpy errors(updater, &Updater::error);
        const QString instance = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        // Waits up to 20 s for one tray icon of this executable, named by its file name.
        QVERIFY2(g_display->waitForTrayIcons(instance, 1, 20000), "the tray icon was not embedded");
        // The start-up check runs with no feed written yet, so exactly one error is expected.
        QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 20000);

        // Now a critical update that unpacks but whose updater cannot start.
        const QByteArray archive = updateArchive({{QStringLiteral("pryx"), "#!/bin/sh\necho new\n"}});
        QVERIFY(!archive.isEmpty());
        const QString link = "https://" + standIn_.host() + "/files/u.zip";
        QVERIFY(writeFile(updateFeedDir() + "/u.zip", archive));
        // The feed file name carries the platform name; main sets the application version to 1.0,
        // below the 9.9 of this feed.
        QVERIFY(writeFile(updateFeedDir() + "/feed-" + Setting::platformName() + ".xml",
                          updateFeedXml(QStringLiteral("9.9"), true, link, md5Of(archive))));
        // Cleared so that only errors of the update started next are counted.
        errors.clear();
        updater->startUpdate();

        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 20000);
        // The ternary keeps first() from being read on an empty list when the check passes.
        QVERIFY2(errors.isEmpty(), errors.isEmpty() ? "" : qPrintable(errors.first().first().toString()));
        QVERIFY(QFileInfo::exists(pryx::updatePath() + "pryx"));   // unpacked, not started
        const QString message = failed.first().first().toString();
        // The balloon appears after the signal, so its display is awaited for up to 5 s.
        QTRY_VERIFY_WITH_TIMEOUT(!shownMessages().isEmpty(), 5000);
        const QStringList shown = shownMessages();
        QCOMPARE(shown.size(), 1);
        // The one balloon must carry both the text sent with the signal and the name Pryx.
        QVERIFY2(shown.first().contains(message) && shown.first().contains("Pryx"),
                 qPrintable(shown.first()));
    }
};

int main(int argc, char **argv)
{
    pryx::test::TrayDisplay display;
    // The tray display must be up before QApplication exists, since DISPLAY and the xcb platform
    // are read when QApplication is built; without it no test runs and main returns 1.
    if (!display.start()) {
        fprintf(stderr, "no tray display: %s\n", qPrintable(display.error()));
        return 1;
    }
    g_display = &display;
    qputenv("DISPLAY", display.display().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral("1.0"));
    TestTrayMessage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_traymessage.moc"
