#pragma once
// A running pryx (or any program) whose output a test waits on.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace pryx::test {

// Lines of pryx's -debug output that tests wait for: its event loop runs, a
// capture surface is gone.
inline const QByteArray kLoopStarted = "About to start main event loop";
inline const QByteArray kSurfaceGone = "SurfaceWidget::~SurfaceWidget";

class RunningChild
{
public:
    RunningChild() = default;
    ~RunningChild();
    RunningChild(const RunningChild &) = delete;
    RunningChild &operator=(const RunningChild &) = delete;

    bool start(const QString &program, const QStringList &args,
               const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment());
    // This build's pryx with -debug and args; true once its event loop runs
    // (one more time than the output kept so far tells).
    bool startPryx(const QStringList &args = {},
                   const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
                   int timeoutMs = 15000);
    // Waits until stderr + stdout hold `text` `times` times (or the child ends).
    bool waitFor(const QByteArray &text, int timeoutMs = 10000, int times = 1);
    // Waits for the child to end by itself.
    bool waitForExit(int timeoutMs = 10000);
    void stop();   // SIGTERM, then SIGKILL
    QByteArray output();   // everything read so far (stdout and stderr merged)
    int count(const QByteArray &text) { return output().count(text); }
    // Reads until the child has written nothing for quietMs.
    void drain(int quietMs = 50);
    // How often it has written `text`, once it is quiet for quietMs.
    int written(const QByteArray &text, int quietMs = 50)
    {
        drain(quietMs);
        return count(text);
    }
    // The last `bytes` of the output on stderr, between marks, after
    // drain(quietMs): what a failed case shows.
    void printTail(int bytes = 6000, int quietMs = 0);
    bool running() const { return process_.state() != QProcess::NotRunning; }
    QProcess &process() { return process_; }
    qint64 pid() const { return process_.processId(); }

private:
    QProcess process_;
    QByteArray output_;
};

// What a desktop shortcut does: a second start of pryx with `args` hands its
// command to the running one and ends; true when it ended with 0 in time
// (else a warning tells how it ended).
bool handOver(const QStringList &args, const QProcessEnvironment &env, int timeoutMs = 15000);

} // namespace pryx::test
