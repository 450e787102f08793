// What the network library takes from the program above it: without the
// program nothing breaks and no window opens; once Core has started, its
// upload list, its Dropbox account and the program's own windows are used.

#include "core/base/setting.h"
#include "core/core.h"
#include "network/autorization.h"
#include "network/handledropboxupload.h"
#include "network/networkexchange.h"
#include "network/uploadmodel.h"
#include "network/uploadservices.h"
#include "network/uploadworkersupport.h"
#include "support/testsupport.h"
#include "support/topwindows.h"
#include "support/uploadservers.h"
#include "windows/errorwidget.h"
#include "windows/messagedialog.h"

#include <QDir>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using pryx::test::shownWindowsOf;
using pryx::test::windowsOf;

class TstNetworkSeams : public QObject
{
    Q_OBJECT
    QString src_;

    // A batch of 3 MiB against a limit of 2 MiB.
    QStringList tooLarge()
    {
        Setting::instance()->setValue("max_post_size", QString::number(2 * 1048576));
        return {pryx::test::makeDataFile(src_ + "/large.bin", 3 * 1048576)};
    }

private slots:
    void initTestCase()
    {
        src_ = pryx::test::testRoot() + "/src";
        QVERIFY(QDir().mkpath(src_));
        qputenv("PRYX_API_HOST", "127.0.0.1:1");   // the service: refused
    }

    // Runs before any Core exists.
    void withoutProgramNothingBreaks()
    {
        pryx::net::resetServices();
        HandleDropboxUpload::setAccountLookup(nullptr);
        QCOMPARE(pryx::net::services().uploadModel(), static_cast<UploadModel *>(nullptr));
        QCOMPARE(HandleDropboxUpload::installedAccount(), static_cast<DropboxAuth *>(nullptr));

        NetworkExchange exchange;
        QVERIFY(!exchange.checkUploadSize(tooLarge()));
        pryx::showCheckMessage(QStringLiteral("Error"), QStringLiteral("Connection refused"));
        pryx::net::services().exitApp();
        QTest::qWait(100);
        QVERIFY(QGuiApplication::topLevelWindows().isEmpty());

        // A job listed nowhere still ends and leaves the exchange.
        Setting::instance()->setValue("type_upload", "pryx");
        Setting::instance()->setValue("max_post_size", "1000000000");
        QSignalSpy errors(&exchange, &NetworkExchange::error);
        exchange.uploadFiles({pryx::test::makeDataFile(src_ + "/small.bin", 10)});
        QCOMPARE(exchange.jobs().size(), 1);
        QPointer<HandlerUpload> job = exchange.jobs().first();
        QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 10000);
        QCOMPARE(errors.first().first().toString(), QStringLiteral("Connection refused"));
        QVERIFY(exchange.jobs().isEmpty());
        QTRY_VERIFY(job.isNull());
    }

    void programHandsOverItsListAndAccount()
    {
        Core *core = Core::instance();
        QVERIFY(core->account());
        QCOMPARE(pryx::net::services().uploadModel(), core->uploadModel());
        QCOMPARE(HandleDropboxUpload::installedAccount(), core->account()->dropBoxAuth());
    }

    // Each refusal opens an error window of its own, freed when it closes.
    void errorsInErrorWindows()
    {
        Core::instance();
        NetworkExchange exchange;
        QVERIFY(!exchange.checkUploadSize(tooLarge()));
        QVERIFY(!exchange.checkUploadSize(tooLarge()));
        QTRY_COMPARE(shownWindowsOf<ErrorWidget>().size(), 2);
        for (ErrorWidget *w : windowsOf<ErrorWidget>())
            QCOMPARE(w->errorText(), QStringLiteral("Max upload total size 2mb"));
        QPointer<ErrorWidget> first = windowsOf<ErrorWidget>().first();
        first->close();
        QTRY_VERIFY(first.isNull());
        QCOMPARE(windowsOf<ErrorWidget>().size(), 1);
        windowsOf<ErrorWidget>().first()->close();
        QTRY_VERIFY(windowsOf<ErrorWidget>().isEmpty());
    }

    // A connection check's outcome in an information box, freed when it closes.
    void checkOutcomeInMessageBox()
    {
        Core::instance();
        pryx::showCheckMessage(QStringLiteral("Well done"), QStringLiteral("FTP connection is avaliable"));
        QTRY_COMPARE(shownWindowsOf<MessageDialog>().size(), 1);
        QPointer<MessageDialog> dialog = shownWindowsOf<MessageDialog>().first();
        QCOMPARE(dialog->data("title").toString(), QStringLiteral("Well done"));
        QCOMPARE(dialog->data("message").toString(), QStringLiteral("FTP connection is avaliable"));
        dialog->close();
        QTRY_VERIFY(dialog.isNull());
    }
};

QTEST_MAIN(TstNetworkSeams)
#include "tst_networkseams.moc"
