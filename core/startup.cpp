/*
 * Prepares the process and reads its command line. The locale name that initProcessLocale sets is
 * kept in g_localeName, and processLocaleName, checkLanguage() and unknownOptionLines all read it,
 * so initProcessLocale should run first. enableHighDpiScaling, chooseX11Platform and
 * chooseSceneGraphBackend only set attributes or environment values that Qt reads later. The
 * command-line helpers all go through plainPositions, which sets option words and the two "-beta"
 * values apart from files, but only before the first "--". parseCommandLine builds a CommandLine,
 * startAction picks one action from it in a fixed order, and carriesWork tells whether that action
 * has anything to act on.
 */
#include "core/startup.h"
#include "core/corelog.h"

#include <QDebug>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTranslator>
#include <QtGlobal>

#include <clocale>

#include "core/base/localregistry.h"
#include "core/base/setting.h"

namespace {
// Empty until initProcessLocale runs; until then processLocaleName asks the C library instead.
QString g_localeName;
}

void installFont()
{
    const QString folder = QStringLiteral(":/font/font/");
    // A font that fails to register is logged and skipped, so one bad file does not stop the
    // others.
    const QStringList entries = QDir(folder).entryList(QDir::NoFilter, QDir::Unsorted);
    for (const QString &entry : entries) {
        if (QFontDatabase::addApplicationFont(folder + entry) == -1)
            qCDebug(pryx::lcCore) << "can`t add " << entry;
    }
}

// Uses the remembered locale name when there is one, else the C library's current setting.
void checkLanguage() { checkLanguage(pryx::processLocaleName()); }

void checkLanguage(const QString &localeName)
{
    const QString key = QStringLiteral("language");
    const QString chosen = pryx::localRegistryValue(key, QString()).toString();
    Setting *setting = Setting::instance();
    if (!chosen.isEmpty()) {
        // The registry value is reset to empty, so a later start does not take the installer's
        // choice again.
        pryx::setLocalRegistryValue(key, QString());
        setting->setLanguage(chosen);
    } else if (setting->getValue(key).toString().isEmpty()) {
        // Any locale name that contains "ru" once lowercased picks Russian, e.g. "ru_RU.UTF-8";
        // "en_US.UTF-8" or "C" pick English.
        setting->setLanguage(localeName.toLower().contains("ru") ? QStringLiteral("ru")
                                                                  : QStringLiteral("en"));
    }
    setting->loadTranslation();
}

namespace pryx {

QString initProcessLocale()
{
    // The empty name makes setlocale take the locale from the environment; it returns null when
    // that locale cannot be set.
    const char *name = setlocale(LC_ALL, "");
    if (name) {
        g_localeName = QString::fromLocal8Bit(name);
    } else {
        g_localeName.clear();
        // The first non-empty variable wins, in this order; with none set the name is "C".
        for (const char *var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const QString value = qEnvironmentVariable(var);
            if (!value.isEmpty()) {
                g_localeName = value;
                break;
            }
        }
        if (g_localeName.isEmpty())
            g_localeName = QStringLiteral("C");
    }
    return g_localeName;
}

void enableHighDpiScaling()
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
}

void chooseX11Platform()
{
    const QString asked = qEnvironmentVariable("QT_QPA_PLATFORM");
    // Only a value that contains "wayland" is replaced, e.g. "wayland-egl" becomes "xcb"; an empty
    // or "xcb" value is left alone.
    if (!asked.contains(QLatin1String("wayland")))
        return;
    qputenv("QT_QPA_PLATFORM", "xcb");
}

void chooseSceneGraphBackend()
{
    // A non-empty value in either variable leaves the choice to Qt.
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") || !qEnvironmentVariableIsEmpty("QMLSCENE_DEVICE"))
        return;
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
}

QString processLocaleName()
{
    if (g_localeName.isEmpty()) {
        // A null locale argument only asks for the current setting and changes nothing.
        const char *name = setlocale(LC_ALL, nullptr);
        return name ? QString::fromLocal8Bit(name) : QString();
    }
    return g_localeName;
}

bool isMacTemporaryScreenshot(const QString &path)
{
    // Both parts are needed: a temporary folder and "screencaptureui", e.g.
    // "/var/folders/x/screencaptureui/a.png" matches but "/var/folders/x/a.png" does not.
    return (path.contains("/TemporaryItems/") || path.contains("/var/folders/"))
        && path.contains("screencaptureui");
}

namespace {

const QStringList &optionWords()
{
    static const QStringList words = {"-debug", "-beta", "-z", "-o", "-updcomp", "-help", "--help", "-h",
                                      "--version", "-full-screen", "-quick-screen", "-screen"};
    return words;
}

const QString kEndOfOptions = QStringLiteral("--");

// The arguments up to the first "--": only those can be options.
QStringList optionPart(const QStringList &args)
{
    // The search starts at 1, so the program path is never taken for "--". Without "--" the whole
    // list comes back.
    const int end = args.indexOf(kEndOfOptions, 1);
    return end < 0 ? args : QStringList(args.mid(0, end));
}

// A lone "-" is one character long, so it is never taken for an option and stays plain.
bool looksLikeOption(const QString &arg) { return arg.size() > 1 && arg.startsWith(QLatin1Char('-')); }

// Positions of the arguments that are neither option words nor "-beta"
// values; with unknown set, the option-like words that are none are left
// out too and listed there.
QList<int> plainPositions(const QStringList &args, int *beta = nullptr, QStringList *unknown = nullptr)
{
    const int end = optionPart(args).size();
    QList<int> optionPositions;
    const int b = optionPart(args).indexOf("-beta");
    if (beta)
        *beta = b;
    // Both values must lie before end. For "pryx -beta a b", end is 4 and b is 1, and 1 < 2, so
    // positions 2 and 3 are values. For "pryx -beta a", 1 < 1 fails and "a" stays plain.
    if (b >= 0 && b < end - 2)
        optionPositions << b + 1 << b + 2;
    QList<int> plain;
    for (int i = 1; i < args.size(); ++i) {
        // end reaches below args.size() only when "--" is present.
        if (i == end)
            continue;   // the "--" itself
        // From "--" on, i > end, so option words there count as plain arguments.
        if (i < end && (optionPositions.contains(i) || optionWords().contains(args.at(i))))
            continue;
        // Without an unknown list, option-like words that are not option words stay among the
        // plain positions.
        if (i < end && unknown && looksLikeOption(args.at(i))) {
            *unknown << args.at(i);
            continue;
        }
        plain << i;
    }
    return plain;
}

} // namespace

CommandLine parseCommandLine(const QStringList &args)
{
    CommandLine cl;
    if (args.size() <= 1)
        return cl;
    const QStringList options = optionPart(args);
    // Flags come only from the part before "--", so "pryx -- -h" treats "-h" as a file and shows
    // no help.
    cl.help = options.contains("-help") || options.contains("--help") || options.contains("-h");
    cl.version = options.contains("--version");
    int beta = -1;
    const QList<int> positions = plainPositions(args, &beta, &cl.unknown);
    if (beta >= 0) {
        // Uses the same bound as plainPositions, so betaHelp is set exactly when the values were
        // not removed from the files.
        if (beta >= options.size() - 2) {
            cl.betaHelp = true;
        } else {
            cl.beta = true;
            cl.authHost = args.at(beta + 1);
            cl.apiHost = args.at(beta + 2);
        }
    }
    cl.updcomp = options.contains("-updcomp");
    cl.open = options.contains("-o");
    cl.zip = options.contains("-z");
    cl.fullScreen = options.contains("-full-screen");
    cl.quickScreen = options.contains("-quick-screen");
    cl.screen = options.contains("-screen");

    QStringList plain;
    for (int i : positions)
        plain << args.at(i);
    // "-updcomp" returns before files are gathered, so files and openFile stay empty.
    if (cl.updcomp)
        return cl;
    if (cl.open) {
        // Only the first plain argument is taken, and further ones are dropped; value(0) gives an
        // empty string when there is none.
        cl.openFile = plain.value(0);
        return cl;
    }
    for (const QString &arg : plain) {
        // With "-z" temporary screenshots are kept, since they go into the zip.
        if (!cl.zip && isMacTemporaryScreenshot(arg))
            cl.skipped << arg;
        else
            cl.files << arg;
    }
    return cl;
}

StartAction startAction(const CommandLine &cl)
{
    // The first matching test wins, e.g. "-z -full-screen" gives Zip and "-o" with files gives
    // Open.
    if (cl.updcomp)
        return StartAction::None;
    if (cl.open)
        return StartAction::Open;
    if (cl.zip)
        return StartAction::Zip;
    if (cl.fullScreen)
        return StartAction::FullScreen;
    if (cl.quickScreen)
        return StartAction::QuickScreen;
    if (cl.screen)
        return StartAction::Screen;
    if (!cl.files.isEmpty())
        return StartAction::Upload;
    return StartAction::None;
}

bool carriesWork(const CommandLine &cl)
{
    // Upload is chosen only with files, but Zip and Open can come with nothing to act on, which
    // here counts as no work.
    switch (startAction(cl)) {
    case StartAction::None:
        return false;
    case StartAction::Open:
        return !cl.openFile.isEmpty();
    case StartAction::Zip:
    case StartAction::Upload:
        return !cl.files.isEmpty();
    case StartAction::FullScreen:
    case StartAction::QuickScreen:
    case StartAction::Screen:
        return true;
    }
    // Reached only by a value outside the enum's listed ones.
    return false;
}

QStringList absoluteFileArguments(const QStringList &args, const QString &workingDir)
{
    QStringList out = args;
    const QDir dir(workingDir);
    // Only plain positions from 1 on are rewritten, so the program path, option words and "-beta"
    // values stay as given. For example, "a/../b.png" against "/home/u" becomes "/home/u/b.png".
    for (int i : plainPositions(args)) {
        const QString arg = args.at(i);
        if (!arg.isEmpty() && QDir::isRelativePath(arg))
            out[i] = QDir::cleanPath(dir.absoluteFilePath(arg));
    }
    return out;
}

QStringList helpLines()
{
    return {"Pryx help -----------------------------",
            "-full-screen - capture full screen",
            "-quick-screen - capture screen and send to pryx",
            "-screen - capture fragment screen",
            "<filename> - send file to pryx",
            "<filename> -z - send file to pryx in zip",
            "-debug - enable debug console output"};
}

QStringList betaHelpLines()
{
    return {"Pryx beta help -----------------------------",
            "-beta <auth url> <api url> - for use beta server"};
}

QString versionLine() { return QStringLiteral("Pryx " PRYX_VERSION); }

QStringList unknownOptionLines(const QString &option)
{
    // Said before the settings exist: the language is the process locale's.
    QTranslator translator;
    // Without a Russian locale nothing is loaded, and text() falls back to the English source.
    if (processLocaleName().toLower().contains(QLatin1String("ru")))
        translator.load(QStringLiteral(":/translate/pryx.qm"));
    const auto text = [&](const char *source) {
        const QString translated = translator.translate("CommandLine", source);
        // translate gives an empty string when there is no translation, so the source text is
        // used.
        return translated.isEmpty() ? QString::fromUtf8(source) : translated;
    };
    // QT_TRANSLATE_NOOP marks the text under the same "CommandLine" context that translate looks
    // it up by.
    return {text(QT_TRANSLATE_NOOP("CommandLine", "pryx: unknown option \"%1\"")).arg(option),
            text(QT_TRANSLATE_NOOP("CommandLine", "Try \"pryx --help\" for the options; a file whose name "
                                                  "starts with \"-\" goes after \"--\"."))};
}

} // namespace pryx
