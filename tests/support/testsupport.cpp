/*
 * Small helpers shared by the tests: file reads and writes, child processes run with time limits
 * and ended in two steps, the X clipboard read through xclip, unused display numbers and loopback
 * ports, and the test root. testRoot prefers the PRYX_TEST_ROOT folder; otherwise it creates one
 * temporary folder that lasts until the program exits.
 */
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest/QTest>

namespace pryx::test {

QByteArray readFile(const QString &path, const QByteArray &ifUnreadable)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : ifUnreadable;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Truncate makes the new bytes replace the whole old content; a short write returns false.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

void flushDeletes(int rounds)
{
    for (int i = 0; i < rounds; ++i) {
        // processEvents alone does not run DeferredDelete events, so sending them first carries
        // out pending deleteLater calls, and processEvents then handles what those deletions
        // posted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

ChildResult runChild(const QString &program, const QStringList &args, int timeoutMs,
                     const QProcessEnvironment &env, const QByteArray &stdinData)
{
    ChildResult r;
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    // When the child never started, exitCode stays -1 and err holds the start error.
    if (!p.waitForStarted(10000)) {
        r.err = p.errorString().toUtf8();
        return r;
    }
    if (!stdinData.isEmpty())
        p.write(stdinData);
    p.closeWriteChannel();
    // On a timeout the child is killed and given up to 5 s to end, so out and err still hold what
    // it wrote.
    if (!p.waitForFinished(timeoutMs)) {
        r.timedOut = true;
        p.kill();
        p.waitForFinished(5000);
    }
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    r.crashed = p.exitStatus() == QProcess::CrashExit;
    r.exitCode = p.exitCode();
    return r;
}

void endProcess(QProcess &process, int graceMs)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(graceMs)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

QByteArray readClipboard(const QByteArray &mimeType, int timeoutMs)
{
    QStringList args{QStringLiteral("-selection"), QStringLiteral("clipboard")};
    if (!mimeType.isEmpty())
        args << QStringLiteral("-t") << QString::fromLatin1(mimeType);
    args << QStringLiteral("-o");
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), args);
    // A timeout ends xclip and gives an empty array, just like a failure to start.
    if (!xclip.waitForStarted()
        || !QTest::qWaitFor([&] { return xclip.state() == QProcess::NotRunning; }, timeoutMs)) {
        endProcess(xclip);
        return QByteArray();
    }
    return xclip.readAllStandardOutput();
}

QString freshDisplay()
{
    for (;;) {
        // Tries numbers from 1000 to 30999; a number is taken when its lock file or socket exists,
        // e.g. :4711 checks /tmp/.X4711-lock and /tmp/.X11-unix/X4711.
        const int n = 1000 + int(QRandomGenerator::global()->bounded(30000));
        if (!QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n))
            && !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
            return QStringLiteral(":%1").arg(n);
    }
}

// Both paths are fixed at build time by preprocessor definitions.
QString programPath() { return QStringLiteral(PRYX_PROGRAM); }
QString supportDir() { return QStringLiteral(PRYX_TEST_SUPPORT_DIR); }

QString testRoot()
{
    const QString root = qEnvironmentVariable("PRYX_TEST_ROOT");
    if (!root.isEmpty())
        return root;
    // Static, so every call in one process gives the same folder, which is removed when the
    // program exits.
    static QTemporaryDir dir;
    return dir.path();
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs, int stepMs)
{
    QElapsedTimer clock;
    clock.start();
    // done is checked before the clock, so it runs at least once even when timeoutMs is 0.
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(ulong(stepMs));
    }
    return true;
}

int freePort()
{
    QTcpServer probe;
    // Port 0 lets the system choose. The probe closes when it goes out of scope, so the port is
    // free at that moment but held by no one.
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

bool refusedDirectly(int port)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, quint16(port));
    s.waitForConnected(5000);
    // Any other outcome, such as a timeout or an accepted connection, counts as not refused.
    return s.error() == QAbstractSocket::ConnectionRefusedError;
}

} // namespace pryx::test
