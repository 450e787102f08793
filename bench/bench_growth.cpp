// Memory and the temporary folder over many captures, on the display it is
// given (make bench: two 3840x2160 monitors), with the program's own
// renderer choice and default settings: the resident size at rest after
// start, then after 20 captures of each ending in turn (surface closed with
// Escape from the keyboard; accepted and refused by the server, its save
// question declined; accepted and uploaded to the HTTPS stand-in; quick
// capture uploaded; saved to a file), each read at rest, and the temporary
// folder after each ending. Targets: each within 5 MiB of the rest after start, and
// the folder empty. With "opengl" the program runs on Qt Quick's OpenGL
// default, as it did before.
//   build/bench/bench_growth [captures] [opengl]

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "bench/benchsupport.h"
#include "capture/surfaceselector.h"
#include "capture/surfacewidget.h"
#include "core/base/paths.h"
#include "core/base/setting.h"
#include "core/core.h"
#include "platform/filedialogs.h"
#include "support/standin.h"
#include "support/testsupport.h"
#include "support/topwindows.h"
#include "support/xkeyclient.h"
#include "windows/messagedialog.h"

namespace {

struct Memory {
    double rss = 0, pss = 0;   // MiB
};

Memory memoryNow()
{
    Memory m;
    QFile f(QStringLiteral("/proc/self/smaps_rollup"));
    if (!f.open(QIODevice::ReadOnly))
        return m;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("Rss:"))
            m.rss = line.mid(4).trimmed().split(' ').value(0).toDouble() / 1024;
        else if (line.startsWith("Pss:"))
            m.pss = line.mid(4).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return m;
}

// The program at rest: past its heap release and its rest after a capture.
Memory atRest()
{
    QTest::qWait(12000);
    return memoryNow();
}

// Files in the temporary folder and their bytes.
QString temporaryFolder()
{
    qint64 bytes = 0;
    const QFileInfoList files = QDir(pryx::tmpPath()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &f : files)
        bytes += f.size();
    return QStringLiteral("%1 files, %2 bytes").arg(files.size()).arg(bytes);
}

SurfaceWidget *openedSurface()
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000) {
        for (SurfaceWidget *s : pryx::test::windowsOf<SurfaceWidget>())
            if (s->isExposed())
                return s;
        QTest::qWait(5);
    }
    return nullptr;
}

bool gone(SurfaceWidget *s)
{
    QPointer<SurfaceWidget> p(s);
    QElapsedTimer t;
    t.start();
    while (p && t.elapsed() < 20000)
        QTest::qWait(5);
    return p.isNull();
}

bool waitFor(const std::function<bool()> &done, int ms = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QTest::qWait(10);
    return done();
}

int putsSeen(const pryx::test::StandIn &standIn)
{
    int n = 0;
    for (const auto &r : standIn.requests())
        n += r.method == "PUT";
    return n;
}

enum class Ending { Escape, Uploaded, Quick, Refused, Saved };

// One capture with the given ending, from its start to its end.
bool capture(Ending ending, pryx::test::XKeyClient &keys, const pryx::test::StandIn &standIn)
{
    Core *core = Core::instance();
    const int puts = putsSeen(standIn);
    if (ending == Ending::Quick) {
        core->quickScreen();
        return waitFor([&] { return putsSeen(standIn) > puts; });
    }
    core->fragmentScreen();
    SurfaceWidget *s = openedSurface();
    if (!s)
        return false;
    if (ending == Ending::Escape) {
        s->requestActivate();
        if (!QTest::qWaitForWindowActive(s, 10000))
            return false;
        keys.press(XK_Escape);
        keys.release(XK_Escape);
        keys.sync();
        return gone(s);
    }
    s->selector()->setRubberRect(QRect(100, 100, 1600, 900));
    if (ending == Ending::Saved)
        s->saveScreen();
    else
        s->uploadScreen();
    if (!gone(s))
        return false;
    if (ending == Ending::Uploaded)
        return waitFor([&] { return putsSeen(standIn) > puts; });
    if (ending == Ending::Refused) {
        // The save question of the refused upload, declined.
        MessageDialog *question = nullptr;
        if (!waitFor([&] {
                const QList<MessageDialog *> shown = pryx::test::shownWindowsOf<MessageDialog>();
                question = shown.isEmpty() ? nullptr : shown.first();
                return question != nullptr;
            }))
            return false;
        question->done(1);
        QTest::qWait(50);
    }
    return true;
}

int run(int count, bool software)
{
    pryx::bench::useRenderer(software);
    int argc = 1;
    char name[] = "bench_growth";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    std::printf("renderer: %s; %d captures of each ending\n", software ? "software (the program's choice)" : "opengl",
                count);
    pryx::test::StandIn standIn;
    if (!standIn.start(0)) {   // bodies only hashed: the log stays small
        std::fprintf(stderr, "%s\n", qPrintable(standIn.error()));
        return 1;
    }
    qputenv("PRYX_EXTRA_CA_FILE", standIn.caFile().toLocal8Bit());
    QTemporaryDir saved;
    int savedCount = 0;
    pryx::platform::setDialogAnswerer([&](pryx::platform::DialogKind, const QString &, const QString &,
                                          const QString &) {
        return saved.filePath(QStringLiteral("saved %1.png").arg(++savedCount));
    });
    Core *core = Core::instance();
    core->setApiHost(standIn.host());
    Setting *settings = Setting::instance();
    settings->setValue(QStringLiteral("token"), QStringLiteral("bench-token"));
    settings->setValue(QStringLiteral("showCloseSurfaceWindow"), false);
    QTest::qWait(1500);   // the main tool window of the start shows; closed as a user closes it
    for (QWindow *w : QGuiApplication::topLevelWindows())
        if (w->isVisible() && qobject_cast<QQuickWindow *>(w))
            w->close();

    pryx::test::XKeyClient keys;
    if (!keys.isOpen())
        return 1;
    const Memory idle = atRest();
    std::printf("at rest after start: RSS %.1f MiB, PSS %.1f MiB; temporary folder %s\n", idle.rss, idle.pss,
                qPrintable(temporaryFolder()));
    static const struct {
        Ending ending;
        const char *text;
    } endings[] = {{Ending::Escape, "closed with Escape"},
                   {Ending::Refused, "accepted, upload refused, save declined"},
                   {Ending::Uploaded, "accepted and uploaded"},
                   {Ending::Quick, "quick capture uploaded"},
                   {Ending::Saved, "saved to a file"}};
    for (const auto &e : endings) {
        if (e.ending == Ending::Refused)
            core->setApiHost(QStringLiteral("127.0.0.1:9"));   // nothing listens there
        for (int i = 0; i < count; ++i) {
            if (!capture(e.ending, keys, standIn)) {
                std::fprintf(stderr, "capture %d %s failed\n", i + 1, e.text);
                return 1;
            }
        }
        core->setApiHost(standIn.host());
        const Memory m = atRest();
        std::printf("after %d captures %s: RSS %.1f MiB (%+.1f), PSS %.1f MiB (%+.1f); temporary folder %s\n",
                    count, e.text, m.rss, m.rss - idle.rss, m.pss, m.pss - idle.pss, qPrintable(temporaryFolder()));
        std::fflush(stdout);
    }
    std::printf("targets: RSS within 5 MiB of the rest after start after each ending; the temporary folder "
                "empty\n");
    settings->flush();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const bool opengl = argc > 2 && qstrcmp(argv[2], "opengl") == 0;
    return run(count, !opengl);
}
