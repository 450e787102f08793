/*
 * Sets up a shared Qt environment for fuzz targets and gives them helpers that turn raw input into
 * byte arrays, files and socket-sized pieces. start() makes one temporary root and points HOME,
 * the XDG folders and TMPDIR into subfolders of it. It then silences messages, creates the
 * application object, runs the caller's preparation and registers an exit handler. folder()
 * returns that root, and targets write their input files under it. g_root also serves as the
 * started flag, so start() has to run before folder() returns anything but an empty string.
 */
#include "fuzzsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <cstdlib>

namespace pryx::fuzz {

namespace {

// Freed by the exit handler. It is null before start() and after exit, which is what folder() and
// the guard in start() test.
QTemporaryDir *g_root = nullptr;

// Drops debug, info, warning and critical messages. Only a fatal message is printed, and the
// process then aborts, so a crash still shows its cause.
void quiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg) {
        fprintf(stderr, "fatal: %s\n", qPrintable(message));
        std::abort();
    }
}

void setFolder(const char *variable, const QString &path)
{
    // The folder is made before the variable is set, so code that reads the variable finds a
    // folder that exists.
    QDir().mkpath(path);
    qputenv(variable, QFile::encodeName(path));
}

} // namespace

void start(const std::function<void()> &prepare)
{
    if (g_root)
        return;
    g_root = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/pryx-fuzz-XXXXXX"));
    const QString root = g_root->path();
    setFolder("HOME", root + QStringLiteral("/home"));
    setFolder("XDG_DATA_HOME", root + QStringLiteral("/data"));
    setFolder("XDG_CONFIG_HOME", root + QStringLiteral("/config"));
    setFolder("XDG_CACHE_HOME", root + QStringLiteral("/cache"));
    setFolder("XDG_RUNTIME_DIR", root + QStringLiteral("/run"));
    // Owner-only access on the runtime folder, as the XDG base directory rules ask for mode 0700
    // there.
    QFile::setPermissions(root + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setFolder("TMPDIR", root + QStringLiteral("/tmp"));
    qInstallMessageHandler(quiet);

    // These are static because QCoreApplication needs argc and argv to stay valid for its whole
    // life.
    static int argc = 1;
    static char name[] = "pryx-fuzz";
    static char *argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Pryx"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PRYX_VERSION));
    if (prepare)
        prepare();
    // Registered after what prepare made, so that it runs before their
    // globals go. Ends as the program does: the application object's end stops what
    // runs on other threads (the settings database) before the globals go.
    std::atexit([] {
        delete QCoreApplication::instance();
        delete g_root;
        g_root = nullptr;
    });
}

QString folder() { return g_root ? g_root->path() : QString(); }

QByteArray bytes(const uint8_t *data, size_t size)
{
    // Copies the bytes; a size of 0 gives an empty array.
    return QByteArray(reinterpret_cast<const char *>(data), int(size));
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

QList<QByteArray> pieces(const uint8_t *data, size_t size)
{
    QList<QByteArray> out;
    if (size == 0)
        return out;
    // Example: the input {3,'a','b','c','d'} gives the pieces "abc" and "d". A first byte of 0
    // gives one piece holding all the rest. A lone byte gives one empty piece if it is 0, and an
    // empty list otherwise.
    const int step = data[0];
    const QByteArray all = bytes(data + 1, size - 1);
    if (step == 0) {
        out << all;
        return out;
    }
    for (int at = 0; at < all.size(); at += step)
        out << all.mid(at, step);
    return out;
}

} // namespace pryx::fuzz
