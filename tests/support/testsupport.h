#pragma once
// Shared helpers of the test programs.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

class QProcess;

namespace pryx::test {

struct ChildResult {
    int exitCode = -1;
    bool crashed = false;     // ended by a signal
    int signal = 0;           // the signal, when crashed (needs the shell wrapper below)
    bool timedOut = false;
    QByteArray out;
    QByteArray err;
};

// Runs a program as a child process (singletons live for a whole process, so
// restarts and start-up paths are tested in children). The child inherits this
// test's isolated folders unless env says otherwise.
ChildResult runChild(const QString &program, const QStringList &args,
                     int timeoutMs = 30000,
                     const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
                     const QByteArray &stdinData = QByteArray());

// Ends a child process: SIGTERM, then SIGKILL when it is still there after
// graceMs; nothing when it does not run.
void endProcess(QProcess &process, int graceMs = 3000);

// The pryx executable of this build.
QString programPath();
// A folder of the source tree's tests/support.
QString supportDir();
// This test's private root (made by isolate.sh), or a fresh temporary folder.
QString testRoot();

// A display name (":N") for an X server a test starts: a random number that
// no server holds now. A server picking the lowest free number itself
// (-displayfd alone) may take one that a server of another test is still
// giving up, whose last act removes the new server's socket.
QString freshDisplay();

// Polls done() every stepMs, without running the event loop, until it holds
// (true) or timeoutMs have passed (false). For what another process or the
// X server does; QTest::qWaitFor serves what this process's events do.
bool waitUntil(const std::function<bool()> &done, int timeoutMs, int stepMs = 20);

// The bytes of a file, or `ifUnreadable` when it cannot be opened (a mark
// there keeps a missing file from passing for an empty one).
QByteArray readFile(const QString &path, const QByteArray &ifUnreadable = QByteArray());
// Writes a file anew; true when every byte was written.
bool writeFile(const QString &path, const QByteArray &bytes);

// What xclip reads from the clipboard: the MIME type's bytes, or its text
// when the type is empty. The event loop runs meanwhile, since this process
// may own the selection. Empty when xclip did not start or end in time.
QByteArray readClipboard(const QByteArray &mimeType = QByteArray(), int timeoutMs = 10000);

// Runs the deferred deletions and the events they post, `rounds` times (a
// deletion may schedule another).
void flushDeletes(int rounds = 1);

// A loopback port no one listens on at this moment (0 when none is found).
int freePort();
// True when a connection to the loopback port is refused, i.e. nothing
// listens there.
bool refusedDirectly(int port);

} // namespace pryx::test
