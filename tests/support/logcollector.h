#pragma once
// Collects the program's log messages for a test to inspect.
//
// While started, every message (from any thread) is kept with its type and
// category, then handed on to the handler that was installed before, as the
// pass-on rule says, so QtTest still shows it. Collectors nest: the newer one
// sees a message first and hands it to the older one.
//
// QtTest installs its own handler when the run starts and does not hand
// messages on: a collector must be started inside the run (in initTestCase or
// a test function), never while the test object is being built.

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace pryx::test {

struct LogMessage {
    QtMsgType type = QtDebugMsg;
    QString category;
    QString text;
};

// A warning, a critical message or a fatal one.
bool isWarningOrWorse(QtMsgType type);

class LogCollector
{
public:
    enum class PassOn {
        Nothing,        // keep the messages to this collector
        AllButDebug,    // the QtTest output without the debug lines
        Everything,
    };
    enum class Start { Now, Later };

    explicit LogCollector(PassOn passOn = PassOn::AllButDebug, Start start = Start::Now);
    explicit LogCollector(Start start) : LogCollector(PassOn::AllButDebug, start) {}
    ~LogCollector();
    LogCollector(const LogCollector &) = delete;
    LogCollector &operator=(const LogCollector &) = delete;

    // Installs the handler (once); stop() puts the previous one back.
    // Collectors stop in the reverse order of their start.
    void start();
    void stop();

    QList<LogMessage> messages() const;
    // The texts of all messages, or of the warnings, criticals and fatals.
    QStringList texts() const;
    QStringList warnings() const;
    // The warnings so far; forgets every message.
    QStringList takeWarnings();
    // "category: text" a line, of every message.
    QString lines() const;
    // How many messages contain `part`.
    int count(const QString &part) const;
    void clear();

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text);

    PassOn passOn_;
    bool started_ = false;
    QtMessageHandler previous_ = nullptr;
    LogCollector *below_ = nullptr;      // the collector started before, when it is `previous_`
    LogCollector *savedTop_ = nullptr;   // the last started collector when this one started
    QList<LogMessage> messages_;
};

} // namespace pryx::test
