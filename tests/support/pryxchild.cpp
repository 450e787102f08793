/*
 * Runs a child process with stdout and stderr merged and keeps all of its output in output_; every
 * reading method adds newly read data there before looking at it. waitFor polls that buffer until
 * a text appears a given number of times. startPryx uses it for the event-loop line, while
 * handOver instead runs a second pryx to its end.
 */
#include "support/pryxchild.h"

#include "support/testsupport.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

namespace pryx::test {

RunningChild::~RunningChild() { stop(); }

bool RunningChild::start(const QString &program, const QStringList &args,
                         const QProcessEnvironment &env)
{
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setProcessEnvironment(env);
    process_.start(program, args);
    return process_.waitForStarted(10000);
}

bool RunningChild::startPryx(const QStringList &args, const QProcessEnvironment &env, int timeoutMs)
{
    // Counting before the start keeps output from an earlier run of this object from ending the
    // wait; e.g. with one loop line already kept, it waits for a second one.
    const int loops = count(kLoopStarted);
    return start(programPath(), QStringList{QStringLiteral("-debug")} + args, env)
           && waitFor(kLoopStarted, timeoutMs, loops + 1);
}

QByteArray RunningChild::output()
{
    output_ += process_.readAll();
    return output_;
}

// Checks every 50 ms. When the child ends or time runs out, it reads once more and answers by that
// last count, so text written just before an exit still counts.
bool RunningChild::waitFor(const QByteArray &text, int timeoutMs, int times)
{
    QElapsedTimer clock;
    clock.start();
    while (output().count(text) < times) {
        if (process_.state() == QProcess::NotRunning || clock.elapsed() > timeoutMs)
            return output().count(text) >= times;
        process_.waitForReadyRead(50);
    }
    return true;
}

bool RunningChild::waitForExit(int timeoutMs)
{
    const bool ok = process_.state() == QProcess::NotRunning || process_.waitForFinished(timeoutMs);
    output();
    return ok;
}

void RunningChild::stop()
{
    endProcess(process_);
    output();
}

void RunningChild::drain(int quietMs)
{
    // Loops while new data arrives within quietMs; the data stays in QProcess until output()
    // collects it. A quietMs of 0 or less reads nothing.
    while (quietMs > 0 && process_.waitForReadyRead(quietMs)) {
    }
}

void RunningChild::printTail(int bytes, int quietMs)
{
    drain(quietMs);
    std::fprintf(stderr, "--- %s output (last part) ---\n%s\n---\n",
                 qPrintable(QFileInfo(process_.program()).fileName()), output().right(bytes).constData());
}

bool handOver(const QStringList &args, const QProcessEnvironment &env, int timeoutMs)
{
    // The second pryx runs to its end; a failure or a timeout prints its exit code together with
    // its stdout and stderr.
    const ChildResult r = runChild(programPath(), args, timeoutMs, env);
    if (r.exitCode != 0 || r.timedOut)
        qWarning("pryx %s: exit %d%s\n%s%s", qPrintable(args.join(' ')), r.exitCode,
                 r.timedOut ? ", timed out" : "", r.out.constData(), r.err.constData());
    return r.exitCode == 0 && !r.timedOut;
}

} // namespace pryx::test
