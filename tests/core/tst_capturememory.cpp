// The running program after captures, as the system sees it: its resident
// memory comes back after each capture however it ends (Escape from the
// keyboard, a quick capture whose upload fails and whose save question is
// declined), and no capture is left in its temporary folder. A real pryx on
// a 3840x2160 screen, driven by its hotkeys; memory read from /proc.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include "core/base/paths.h"
#include "core/base/setting.h"
#include "support/pryxchild.h"
#include "support/testsupport.h"
#include "support/xkeyclient.h"

using pryx::test::waitUntil;

namespace {

const uint32_t kControl = 0xffe3;
const uint32_t kShift = 0xffe1;
const uint32_t kPrint = 0xff61;
const uint32_t kEscape = 0xff1b;

const QByteArray kLoop = "About to start main event loop";
const QByteArray kSurfaceMade = "SurfaceWidget::init() page status";
const QByteArray kSurfaceGone = "SurfaceWidget::~SurfaceWidget";
const QByteArray kQuestion = "Core::captureNotUploaded";
const QByteArray kQuestionGone = "MessageDialog::~MessageDialog";

// Resident size of a process in MiB, from /proc/PID/smaps_rollup.
double residentMiB(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("Rss:"))
            return line.mid(4).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}

} // namespace

class TestCaptureMemory : public QObject
{
    Q_OBJECT

    pryx::test::RunningChild pryx_;
    pryx::test::XKeyClient *keys_ = nullptr;
    // Bytes of one grab of the whole desktop.
    double desktopMiB_ = 0;

    int written(const QByteArray &text)
    {
        while (pryx_.process().waitForReadyRead(20)) {
        }
        return pryx_.count(text);
    }

    // Waits until the program's resident size is at most `limit` MiB (it
    // hands freed memory back a moment after a capture); the last reading.
    double settledAtMost(double limit)
    {
        double rss = residentMiB(pryx_.pid());
        waitUntil([&] { return (rss = residentMiB(pryx_.pid())) <= limit; }, 5000, 100);
        return rss;
    }

    // A region capture opened by its hotkey and closed with Escape.
    bool escapeCapture()
    {
        const int made = written(kSurfaceMade), gone = written(kSurfaceGone);
        keys_->chord({kControl, kPrint});
        if (!pryx_.waitFor(kSurfaceMade, 10000, made + 1))
            return false;
        QThread::msleep(300);   // shown and drawn
        keys_->chord({kEscape});
        return pryx_.waitFor(kSurfaceGone, 10000, gone + 1);
    }

    // A quick capture whose upload fails, its save question declined.
    bool failedQuickCapture()
    {
        const int asked = written(kQuestion), gone = written(kQuestionGone);
        keys_->chord({kShift, kPrint});
        if (!pryx_.waitFor(kQuestion, 15000, asked + 1))
            return false;
        // The question shown; the user puts the focus on it and declines.
        QStringList shown;
        if (!waitUntil([&] { return !(shown = shownWindows()).isEmpty(); }, 5000))
            return false;
        for (const QString &id : shown)
            QProcess::execute(QStringLiteral("xdotool"), {"windowfocus", "--sync", id});
        keys_->chord({kEscape});
        return pryx_.waitFor(kQuestionGone, 10000, gone + 1);
    }

    // The program's windows shown now, larger than a tray icon.
    QStringList shownWindows()
    {
        QProcess p;
        p.start(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--pid", QString::number(pryx_.pid())});
        p.waitForFinished(5000);
        QStringList out;
        for (const QString &id : QString::fromLatin1(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
            QProcess g;
            g.start(QStringLiteral("xdotool"), {"getwindowgeometry", id});
            g.waitForFinished(5000);
            const QString geometry = QString::fromLatin1(g.readAllStandardOutput()).section("Geometry: ", 1).trimmed();
            if (geometry.section('x', 0, 0).toInt() > 64)
                out << id;
        }
        return out;
    }

    static QStringList temporaryFiles()
    {
        return QDir(pryx::tmpPath()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

private slots:
    void initTestCase()
    {
        keys_ = new pryx::test::XKeyClient;
        QVERIFY(keys_->isOpen());
        Setting *s = Setting::instance();
        s->setValue("token", "test-token");
        s->setValue("showCloseSurfaceWindow", "0");
        s->setValue("qualityImage", "2");
        s->setValue("show_upload", "0");
        s->setValue("useSaveScreen", "0");
        QVERIFY(s->flush());
        QVERIFY(pryx_.start(pryx::test::programPath(), {"-debug"}));
        QVERIFY2(pryx_.waitFor(kLoop, 15000), pryx_.output().constData());
        QThread::msleep(1500);   // the main tool window of the start
        const QString size = qEnvironmentVariable("PRYX_TEST_SCREEN", "1920x1080x24");
        desktopMiB_ = size.section('x', 0, 0).toDouble() * size.section('x', 1, 1).toDouble() * 4 / 1048576;
    }
    void cleanupTestCase()
    {
        if (QTest::currentTestFailed())
            fprintf(stderr, "--- pryx output (last part) ---\n%s\n---\n", pryx_.output().right(4000).constData());
        pryx_.stop();
        delete keys_;
    }

    // Closed with Escape, a capture gives its grab back: after the first the
    // program holds what the capture page brought in, well under one
    // desktop picture, and further captures add nothing.
    void escapeGivesTheGrabBack()
    {
        const double idle = residentMiB(pryx_.pid());
        QVERIFY(idle > 0);
        QVERIFY2(escapeCapture(), pryx_.output().right(3000).constData());
        const double first = settledAtMost(idle + desktopMiB_ / 2);
        QVERIFY2(first <= idle + desktopMiB_ / 2,
                 qPrintable(QStringLiteral("idle %1 MiB, after one capture %2 MiB").arg(idle).arg(first)));
        for (int i = 0; i < 4; ++i)
            QVERIFY2(escapeCapture(), pryx_.output().right(3000).constData());
        const double later = settledAtMost(first + 5);
        QVERIFY2(later <= first + 5,
                 qPrintable(QStringLiteral("after one capture %1 MiB, after five %2 MiB").arg(first).arg(later)));
        QVERIFY(temporaryFiles().isEmpty());
    }

    // Quick captures whose upload fails: each capture waits in the temporary
    // folder for its save question, and leaves it when declined; the memory
    // comes back.
    void failedUploadsLeaveNothing()
    {
        QVERIFY2(failedQuickCapture(), pryx_.output().right(3000).constData());
        QVERIFY(waitUntil([] { return temporaryFiles().isEmpty(); }, 5000));
        const double first = settledAtMost(0);
        for (int i = 0; i < 4; ++i) {
            QVERIFY2(failedQuickCapture(), pryx_.output().right(3000).constData());
            QVERIFY2(waitUntil([] { return temporaryFiles().isEmpty(); }, 5000),
                     qPrintable(temporaryFiles().join(' ')));
        }
        const double later = settledAtMost(first + 5);
        QVERIFY2(later <= first + 5,
                 qPrintable(QStringLiteral("after one capture %1 MiB, after five %2 MiB").arg(first).arg(later)));
    }
};

QTEST_MAIN(TestCaptureMemory)
#include "tst_capturememory.moc"
