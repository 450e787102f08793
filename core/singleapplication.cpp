/*
 * Lets one copy of the program run per data folder: the first start holds a lock file and listens
 * on a local socket, and later starts send it their command line and exit. start picks the role by
 * trying the lock, retrying the send while the holder may not listen yet. A message is either a
 * fixed marker for a plain restart or the file arguments, escaped and joined with semicolons, and
 * ends with a zero byte. The server buffers each client's bytes on the socket until the
 * terminator, the size cap, a disconnect or a timeout, and dispatches only once acceptMessages has
 * run.
 */
#include "core/singleapplication.h"
#include "core/corelog.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <QTimer>

#include <sys/un.h>

#include "core/base/paths.h"
#include "core/startup.h"
#include "platform/privatedir.h"

namespace {

// Points to the first SingleApplication made while none is alive; cleared when that object is
// destroyed.
SingleApplication *s_instance = nullptr;

const char kRunningAgain[] = "running_again";
const char kBufferProperty[] = "pryxMessage";
const char kDoneProperty[] = "pryxDone";
// 1 MiB: buffered bytes beyond this without a terminator get the client dropped.
const int kMaxMessage = 1 << 20;
// Ends each message: no argument holds it.
const char kTerminator = '\0';
// How long a client may take to send its whole message.
const int kClientTimeoutMs = 3000;

bool fitsSocketAddress(const QString &path)
{
    // Strictly less than sun_path's size, so one byte stays free for the address's terminating
    // zero.
    return QFile::encodeName(path).size() < int(sizeof(sockaddr_un::sun_path));
}

} // namespace

namespace pryx {

QLockFile *instanceLock()
{
    static QLockFile *lock = nullptr;   // held until the process ends
    if (!lock) {
        lock = new QLockFile(pryx::dataPath() + "pryx.lock");
        // A zero stale time turns off the age test, so only a lock whose holder process is gone is
        // taken over.
        lock->setStaleLockTime(0);
    }
    return lock;
}

} // namespace pryx

SingleApplication::SingleApplication(QObject *parent) : QObject(parent)
{
    // Only the first object registers, so a second one does not replace what instance() returns.
    if (!s_instance)
        s_instance = this;
}

SingleApplication::~SingleApplication()
{
    if (s_instance == this)
        s_instance = nullptr;
}

SingleApplication *SingleApplication::instance() { return s_instance; }

// Beside the lock file; a data folder too deep for a socket address takes a
// name in the private runtime folder instead. Empty when neither fits.
QString SingleApplication::socketPath()
{
    const QString beside = pryx::dataPath() + QStringLiteral("pryx.socket");
    if (fitsSocketAddress(beside))
        return beside;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.startsWith(QLatin1Char('/'))) {
        // The first 16 hex characters of the data path's SHA-256 name the socket, so each data
        // folder gets its own.
        const QByteArray id = QCryptographicHash::hash(QFile::encodeName(pryx::dataPath()),
                                                       QCryptographicHash::Sha256).toHex().left(16);
        const QString path = runtime + QStringLiteral("/pryx-") + QString::fromLatin1(id)
            + QStringLiteral(".socket");
        if (fitsSocketAddress(path))
            return path;
    }
    return QString();
}

SingleApplication::Role SingleApplication::start(const QStringList &arguments, int waitMs)
{
    pryx::platform::ensurePrivateDir(pryx::dataPath());
    QLockFile *lock = pryx::instanceLock();
    const bool reachable = !socketPath().isEmpty();
    if (!reachable)
        qCDebug(pryx::lcCore) << Q_FUNC_INFO << "no usable socket address for" << pryx::dataPath();
    const QByteArray text = message(arguments, QDir::currentPath());

    // The lock decides who is first: a crashed instance's lock is stale and
    // taken over, and only the lock holder replaces the socket file.
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // isLocked() covers a second call in a process that already holds the lock; tryLock(0)
        // does not wait.
        if (lock->isLocked() || lock->tryLock(0)) {
            if (reachable)
                listen();
            return First;
        }
        // Without a socket address nothing can be sent, so this start runs on its own at once.
        if (!reachable)
            return Alone;
        // The holder may have taken the lock a moment ago and not listen yet.
        if (send(text))
            return HandedOver;
        // The loop sleeps 50 ms between tries and ends once waitMs has passed; the waits inside
        // each send count toward it.
        if (clock.elapsed() >= waitMs)
            break;
        QThread::msleep(50);
    }
    qCDebug(pryx::lcCore) << Q_FUNC_INFO << "the running instance does not answer";
    return Alone;
}

bool SingleApplication::listen()
{
    if (isListening())
        return true;
    const QString path = socketPath();
    if (path.isEmpty())
        return false;
    if (!server_) {
        server_ = new QLocalServer(this);
        // Bound in a private folder and given mode 0700 before it takes its name.
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        // If acceptMessages already ran, the connection is made here; otherwise acceptMessages
        // makes it, so it is made once.
        if (accepting_)
            connect(server_, &QLocalServer::newConnection, this, &SingleApplication::newConnection);
    }
    // Only the lock holder gets here: a socket file left is a dead one's.
    QLocalServer::removeServer(path);
    if (!server_->listen(path)) {
        qCDebug(pryx::lcCore) << Q_FUNC_INFO << "cannot listen on" << path << server_->errorString();
        return false;
    }
    qCDebug(pryx::lcCore) << Q_FUNC_INFO << path;
    return true;
}

void SingleApplication::stopListening()
{
    if (server_)
        server_->close();
}

bool SingleApplication::isListening() const { return server_ && server_->isListening(); }

void SingleApplication::acceptMessages()
{
    if (accepting_)
        return;
    accepting_ = true;
    if (server_) {
        connect(server_, &QLocalServer::newConnection, this, &SingleApplication::newConnection);
        // Called directly because clients queued before the connection was made will not raise the
        // signal again.
        newConnection();   // those that came while start-up ran
    }
}

QByteArray SingleApplication::message(const QStringList &arguments, const QString &workingDir)
{
    // A start that asks for nothing sends the fixed marker instead of its arguments.
    if (pryx::startAction(pryx::parseCommandLine(arguments)) == pryx::StartAction::None)
        return QByteArray(kRunningAgain);
    QStringList escaped;
    for (QString arg : pryx::absoluteFileArguments(arguments, workingDir)) {
        // Backslashes are doubled before semicolons are escaped, or the backslash added before
        // each semicolon would be doubled too. Example: a;b\c becomes a\;b\\c.
        arg.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        arg.replace(QLatin1Char(';'), QLatin1String("\\;"));
        escaped << arg;
    }
    return escaped.join(QLatin1Char(';')).toUtf8();
}

QStringList SingleApplication::splitMessage(const QByteArray &message)
{
    const QString text = QString::fromUtf8(message);
    QStringList out;
    QString current;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A backslash takes the next character literally; a trailing backslash is kept as is.
        // Example: a\;b\\c;d gives "a;b\c" and "d".
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            current += text.at(++i);
        } else if (c == QLatin1Char(';')) {
            out << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // The last piece is always added, so an empty message gives one empty string.
    out << current;
    return out;
}

bool SingleApplication::send(const QByteArray &message, int timeoutMs)
{
    const QString path = socketPath();
    if (path.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(path, QIODevice::WriteOnly);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    const QByteArray framed = message + kTerminator;
    if (socket.write(framed) != framed.size())
        return false;
    // Loops because one wait may flush only part of the buffer.
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(timeoutMs))
            return false;
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    qCDebug(pryx::lcCore) << Q_FUNC_INFO << "handed to the running instance:" << message;
    return true;
}

void SingleApplication::newConnection()
{
    // Drains every pending client, since one signal may stand for several.
    while (server_ && server_->hasPendingConnections()) {
        QLocalSocket *socket = server_->nextPendingConnection();
        // A client that has not sent a whole message by then is dropped.
        auto *timer = new QTimer(socket);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, socket] { expire(socket); });
        timer->start(kClientTimeoutMs);
        connect(socket, &QLocalSocket::readyRead, this, &SingleApplication::dataReady);
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { finish(socket); });
        read(socket);
        // A client that sent everything and closed before its signals were connected gets no later
        // disconnected signal, so it is finished here.
        if (socket->state() == QLocalSocket::UnconnectedState)
            finish(socket);
    }
}

void SingleApplication::dataReady()
{
    if (auto *socket = qobject_cast<QLocalSocket *>(sender()))
        read(socket);
}

// A message ends with its terminator; the client is let go once it is in.
void SingleApplication::read(QLocalSocket *socket)
{
    // Once a socket is dropped, later calls from readyRead, disconnect or the timer do nothing.
    if (socket->property(kDoneProperty).toBool())
        return;
    QByteArray buffer = socket->property(kBufferProperty).toByteArray();
    buffer += socket->readAll();
    QByteArray message;
    switch (frame(buffer, &message)) {
    case Framing::Complete:
        // The client is released before its message is acted on; a lone terminator gives an empty
        // message, which is not handled.
        drop(socket);
        if (!message.isEmpty())
            handle(message);
        return;
    case Framing::TooLong:
        qCDebug(pryx::lcCore) << Q_FUNC_INFO << "message too long, dropped";
        drop(socket);
        return;
    case Framing::Waiting:
        break;
    }
    // Partial data is kept on the socket for the next call.
    socket->setProperty(kBufferProperty, buffer);
}

SingleApplication::Framing SingleApplication::frame(const QByteArray &received, QByteArray *message)
{
    // Bytes after the first terminator are discarded. Example: "ab\0cd" gives "ab".
    const int end = received.indexOf(kTerminator);
    if (end >= 0) {
        *message = received.left(end);
        return Framing::Complete;
    }
    // Exactly kMaxMessage bytes without a terminator still wait; one more is too long.
    return received.size() > kMaxMessage ? Framing::TooLong : Framing::Waiting;
}

void SingleApplication::finish(QLocalSocket *socket)
{
    // Reads what is left first, so a message whose last bytes came with the close is still
    // handled.
    read(socket);
    if (socket->property(kDoneProperty).toBool())
        return;
    // Closed in the middle of a message (the sender ended or broke off):
    // nothing of it is acted on.
    qCDebug(pryx::lcCore) << Q_FUNC_INFO << "closed before its message was complete, dropped";
    drop(socket);
}

void SingleApplication::expire(QLocalSocket *socket)
{
    // Reads once more, in case bytes arrived but their readyRead was not yet handled.
    read(socket);
    if (socket->property(kDoneProperty).toBool())
        return;
    qCDebug(pryx::lcCore) << Q_FUNC_INFO << "no complete message within" << kClientTimeoutMs << "ms, dropped";
    drop(socket);
}

void SingleApplication::drop(QLocalSocket *socket)
{
    // Marked done first, so a disconnected signal raised by abort finds the socket finished and
    // does nothing more.
    socket->setProperty(kDoneProperty, true);
    socket->setProperty(kBufferProperty, QVariant());
    socket->abort();
    // Deleted later because this may run inside one of the socket's own signals.
    socket->deleteLater();
}

void SingleApplication::handle(const QByteArray &text)
{
    qCDebug(pryx::lcCore) << Q_FUNC_INFO << text;
    if (text == kRunningAgain) {
        emit runnigSecondCopy();
        return;
    }
    // splitMessage undoes the escaping that message() added.
    const pryx::CommandLine cl = pryx::parseCommandLine(splitMessage(text));
    switch (pryx::startAction(cl)) {
    case pryx::StartAction::Open:
        emit openAudioImageFile(cl.openFile);
        break;
    case pryx::StartAction::Zip:
        emit uploadFileInZip(cl.files);
        break;
    case pryx::StartAction::FullScreen:
        emit fullScreen();
        break;
    case pryx::StartAction::QuickScreen:
        emit quickScreen();
        break;
    case pryx::StartAction::Screen:
        emit screen();
        break;
    case pryx::StartAction::Upload:
    case pryx::StartAction::None:
        for (const QString &path : cl.skipped)
            qCDebug(pryx::lcCore) << "SingleApplication: Ignoring macOS temporary screenshot:" << path;
        // A message with no files left, such as one of only skipped paths, brings the running copy
        // forward instead.
        if (!cl.files.isEmpty())
            emit uploadFile(cl.files);
        else
            emit runnigSecondCopy();
        break;
    }
}
