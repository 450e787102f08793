#include <QApplication>
#include <QDebug>
#include <QTimer>

#include <cstdio>
#include <cstring>

#include "core/core.h"
#include "core/corelog.h"
#include "core/singleapplication.h"
#include "core/startup.h"
#include "platform/debugoutput.h"

namespace {

void printLines(const QStringList &lines)
{
    for (const QString &line : lines)
        fprintf(stdout, "%s\n", line.toLocal8Bit().constData());
    fflush(stdout);
}

// The process locale, and the diagnostics on the console with "-debug".
void startDiagnostics(int argc, char **argv)
{
    pryx::initProcessLocale();

    bool debugMode = false;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "-debug") == 0)
            debugMode = true;
    }
    pryx::installMessageHandler(debugMode);
    if (debugMode)
        qCDebug(pryx::lcCore) << "=== PRYX DEBUG MODE ENABLED ===";
}

// The application object of a notification-area program.
QApplication *createApplication(int &argc, char **argv)
{
    pryx::chooseX11Platform();
    pryx::enableHighDpiScaling();
    pryx::chooseSceneGraphBackend();
    auto *app = new QApplication(argc, argv);

    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationVersion(PRYX_VERSION);
    QApplication::setApplicationName("Pryx");
    return app;
}

// The arguments as given, before the application object takes its own.
QStringList rawArguments(int argc, char **argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

// Prints the help or version that the command line asks for; true when it
// did. Needs no display, so it runs before the application object exists.
bool answerHelp(const QStringList &args)
{
    if (args.size() <= 1)
        return false;
    const pryx::CommandLine cl = pryx::parseCommandLine(args);
    qCDebug(pryx::lcCore) << "indexOf help" << args.indexOf("-help");
    if (cl.help) {
        printLines(pryx::helpLines());
        return true;
    }
    if (cl.version) {
        printLines({pryx::versionLine()});
        return true;
    }
    if (cl.betaHelp) {
        printLines(pryx::betaHelpLines());
        return true;
    }
    return false;
}

// An option the program does not know is refused, never taken for a file.
bool refuseUnknownOption(const pryx::CommandLine &cl)
{
    if (cl.unknown.isEmpty())
        return false;
    for (const QString &line : pryx::unknownOptionLines(cl.unknown.first()))
        fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    fflush(stderr);
    return true;
}

// True when a program that already runs has taken this start's command line.
bool handedToRunningInstance(SingleApplication &guard, const QStringList &args)
{
    switch (guard.start(args)) {
    case SingleApplication::HandedOver:
        qCDebug(pryx::lcCore) << "SingleApplication: Pryx already runs, the command line was handed to it";
        return true;
    case SingleApplication::Alone:
        qCDebug(pryx::lcCore) << "SingleApplication: another instance runs but does not answer";
        break;
    case SingleApplication::First:
        break;
    }
    return false;
}

void applyBeta(const pryx::CommandLine &cl)
{
    if (!cl.beta)
        return;
    printLines({"!!!!!!! ------------------- START BETA MODE --------------------- !!!!!!",
                "!!!!!!! ------------------- " + cl.authHost + " " + cl.apiHost
                    + "  --------------------- !!!!!!"});
    Core::instance()->setApiHost(cl.apiHost);
    Core::instance()->setAuthHost(cl.authHost);
}

// What later starts hand over goes to Core.
void connectLaterStarts(SingleApplication &guard, Core *core)
{
    QObject::connect(&guard, &SingleApplication::runnigSecondCopy, core, &Core::showMainWindow);
    QObject::connect(&guard, &SingleApplication::uploadFile, core, &Core::uploadData);
    QObject::connect(&guard, &SingleApplication::uploadFileInZip, core, &Core::uploadDataZip);
    QObject::connect(&guard, &SingleApplication::openAudioImageFile, core, &Core::openAudioImage);
    QObject::connect(&guard, &SingleApplication::fullScreen, core, &Core::fullScreen);
    QObject::connect(&guard, &SingleApplication::quickScreen, core, &Core::quickScreen);
    QObject::connect(&guard, &SingleApplication::screen, core, &Core::fragmentScreen);
}

// The files, the player or the capture this start's command line asks for.
void runStartAction(Core *core, const QStringList &args, const pryx::CommandLine &cl)
{
    if (args.size() <= 1 || cl.updcomp)
        return;
    if (pryx::carriesWork(cl))
        core->workAtStart();
    switch (pryx::startAction(cl)) {
    case pryx::StartAction::Open:
        qCDebug(pryx::lcCore) << "Opening image with audio:" << cl.openFile;
        if (!cl.openFile.isEmpty())
            core->openAudioImage(cl.openFile);
        break;
    case pryx::StartAction::Zip:
        qCDebug(pryx::lcCore) << "Files to upload in zip:" << cl.files;
        core->uploadDataZip(cl.files);
        break;
    case pryx::StartAction::FullScreen:
        qCDebug(pryx::lcCore) << "Full screen capture at start";
        core->captureAtStart(&Core::fullScreen);
        break;
    case pryx::StartAction::QuickScreen:
        qCDebug(pryx::lcCore) << "Quick capture at start";
        core->captureAtStart(&Core::quickScreen);
        break;
    case pryx::StartAction::Screen:
        qCDebug(pryx::lcCore) << "Region capture at start";
        core->captureAtStart(&Core::fragmentScreen);
        break;
    case pryx::StartAction::Upload:
    case pryx::StartAction::None:
        for (const QString &path : cl.skipped)
            qCDebug(pryx::lcCore) << "Ignoring macOS temporary screenshot:" << path;
        qCDebug(pryx::lcCore) << "Arguments:" << args;
        qCDebug(pryx::lcCore) << "Files to upload:" << cl.files;
        if (!cl.files.isEmpty())
            core->uploadData(cl.files);
        break;
    }
}

int runEventLoop()
{
    qCDebug(pryx::lcCore) << "About to start main event loop with gApp.exec()";
    if (QApplication::instance()) {
        qCDebug(pryx::lcCore) << "QApplication is valid, starting event loop...";
        return QApplication::exec();
    }
    qCDebug(pryx::lcCore) << "ERROR: QApplication instance is null!";
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    startDiagnostics(argc, argv);
    if (answerHelp(rawArguments(argc, argv)))
        return 0;
    QApplication *app = createApplication(argc, argv);

    const QStringList args = QApplication::arguments();
    const pryx::CommandLine cl = pryx::parseCommandLine(args);
    if (refuseUnknownOption(cl)) {
        delete app;
        return 2;
    }

    // A program that already runs takes this start's command line.
    SingleApplication guard;
    if (handedToRunningInstance(guard, args)) {
        delete app;
        return 0;
    }

    applyBeta(cl);

    qCDebug(pryx::lcCore) << "Calling Core::instance()->updateHook()...";
    Core::instance()->updateHook();
    // The fonts are for the pages: registered once the tray icon is up,
    // before the first page loads.
    installFont();

    qCDebug(pryx::lcCore) << "Setting up signal/slot connections...";
    Core *core = Core::instance();
    connectLaterStarts(guard, core);
    qCDebug(pryx::lcCore) << "Processing command line arguments...";
    runStartAction(core, args, cl);

    qCDebug(pryx::lcCore) << "Calling checkLanguage()...";
    checkLanguage();

    // The login window (without a stored login) once the loop runs: the
    // tray icon does not wait for its page.
    qCDebug(pryx::lcCore) << "About to call checkAutorization()";
    QTimer::singleShot(0, core, [core] { core->checkAutorization(); });

    guard.acceptMessages();

    return runEventLoop();
}
