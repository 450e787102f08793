/*
 * Keeps a stack of started collectors through g_top and the below_ links, all under one mutex. The
 * static handle walks from the newest collector down, appending the message to each collector it
 * reaches until one does not pass it on. The oldest collector reached hands the message to the
 * handler that was installed before any collector. start pushes onto this stack and stop pops it,
 * so stops must mirror starts.
 */
#include "logcollector.h"

#include <QMutex>

namespace pryx::test {

namespace {
// Guards every collector's list and the chain of started collectors.
QMutex g_mutex;
// The collector started last, the first to see a message.
LogCollector *g_top = nullptr;
} // namespace

bool isWarningOrWorse(QtMsgType type)
{
    return type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg;
}

LogCollector::LogCollector(PassOn passOn, Start start) : passOn_(passOn)
{
    if (start == Start::Now)
        this->start();
}

LogCollector::~LogCollector() { stop(); }

void LogCollector::start()
{
    QMutexLocker lock(&g_mutex);
    if (started_)
        return;
    // If the replaced handler is this class's own, another collector is running and becomes the
    // next link. Otherwise this collector is the bottom of the chain, and previous_ is the outside
    // handler it passes messages to.
    previous_ = qInstallMessageHandler(&LogCollector::handle);
    below_ = previous_ == &LogCollector::handle ? g_top : nullptr;
    savedTop_ = g_top;
    g_top = this;
    started_ = true;
}

void LogCollector::stop()
{
    QMutexLocker lock(&g_mutex);
    if (!started_)
        return;
    const bool last = g_top == this;
    if (last) {
        // Puts the previous handler back unless another one replaced this
        // collector's meanwhile (QtTest's does at the end of the run).
        const QtMessageHandler current = qInstallMessageHandler(previous_);
        // If what was installed is not a collector's handler, another handler was put in after
        // this one. That handler is restored, and only the chain is popped.
        if (current != &LogCollector::handle)
            qInstallMessageHandler(current);
        g_top = savedTop_;
        started_ = false;
    }
    // Unlocked before qFatal, because qFatal's message goes through handle, which takes this same
    // non-recursive mutex.
    lock.unlock();
    if (!last)
        qFatal("LogCollector: collectors must stop in the reverse order of their start");
}

void LogCollector::handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    QtMessageHandler next = nullptr;
    {
        QMutexLocker lock(&g_mutex);
        // The message is built once and copied into each collector; a null category becomes an
        // empty string.
        const LogMessage message{type, QString::fromLatin1(context.category ? context.category : ""), text};
        for (LogCollector *c = g_top; c; c = c->below_) {
            c->messages_.append(message);
            const bool passes = c->passOn_ == PassOn::Everything
                                || (c->passOn_ == PassOn::AllButDebug && type != QtDebugMsg);
            // A collector that does not pass the message on ends the walk, so older collectors and
            // the previous handler never get it.
            if (!passes)
                return;
            if (!c->below_) {
                next = c->previous_;
                break;
            }
        }
    }
    // Outside the lock: QtTest's handler may end the program on a fatal one.
    if (next)
        next(type, context, text);
}

QList<LogMessage> LogCollector::messages() const
{
    QMutexLocker lock(&g_mutex);
    return messages_;
}

QStringList LogCollector::texts() const
{
    QMutexLocker lock(&g_mutex);
    QStringList out;
    for (const LogMessage &m : messages_)
        out << m.text;
    return out;
}

QStringList LogCollector::warnings() const
{
    QMutexLocker lock(&g_mutex);
    QStringList out;
    for (const LogMessage &m : messages_)
        if (isWarningOrWorse(m.type))
            out << m.text;
    return out;
}

QStringList LogCollector::takeWarnings()
{
    QMutexLocker lock(&g_mutex);
    QStringList out;
    // qAsConst keeps the loop from detaching the list that is cleared right after it.
    for (const LogMessage &m : qAsConst(messages_))
        if (isWarningOrWorse(m.type))
            out << m.text;
    messages_.clear();
    return out;
}

QString LogCollector::lines() const
{
    QMutexLocker lock(&g_mutex);
    QString out;
    for (const LogMessage &m : messages_)
        out += m.category + QStringLiteral(": ") + m.text + QLatin1Char('\n');
    return out;
}

int LogCollector::count(const QString &part) const
{
    QMutexLocker lock(&g_mutex);
    int n = 0;
    for (const LogMessage &m : messages_)
        n += m.text.contains(part) ? 1 : 0;
    return n;
}

void LogCollector::clear()
{
    QMutexLocker lock(&g_mutex);
    messages_.clear();
}

} // namespace pryx::test
