/*
 * Asks the desktop portal for a screenshot over the session bus and blocks in a nested event loop
 * until the request's Response signal, a failed call or a timer ends the wait. A listener goes on
 * the request path built from the bus name and a per-call token before the Screenshot call is
 * sent; if the reply names another path, a second listener is added there. The first handler to
 * run sets `answered`, fills the result and quits the loop; the others then return at once.
 */
#include "platform/screenshotportal.h"

#include "platform/platformlog.h"

#include <QDBusAbstractInterface>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEventLoop>
#include <QFile>
#include <QImageReader>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include <memory>

namespace pryx::platform {

namespace {

const char kService[] = "org.freedesktop.portal.Desktop";
const char kPath[] = "/org/freedesktop/portal/desktop";
const char kScreenshot[] = "org.freedesktop.portal.Screenshot";
const char kRequest[] = "org.freedesktop.portal.Request";
constexpr int kDefaultTimeoutMs = 10000;

// The request object the portal answers on.
class PortalRequest : public QDBusAbstractInterface
{
    Q_OBJECT
public:
    // QDBusAbstractInterface listens for the bus signal of the same name and signature once a Qt
    // signal of it is connected, so connecting Response is what subscribes to the portal's answer.
    PortalRequest(const QString &path, const QDBusConnection &bus, QObject *parent = nullptr)
        : QDBusAbstractInterface(QLatin1String(kService), path, kRequest, bus, parent)
    {
    }

signals:
    void Response(uint response, const QVariantMap &results);
};

// Where the portal puts the request of `token`: the sender's unique name
// without its colon, dots made underscores.
QString requestPath(const QDBusConnection &bus, const QString &token)
{
    // Example: base service ":1.42" and token "pryx3" give
    // "/org/freedesktop/portal/desktop/request/1_42/pryx3".
    QString sender = bus.baseService();
    if (sender.startsWith(QLatin1Char(':')))
        sender.remove(0, 1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QLatin1String(kPath) + QLatin1String("/request/") + sender + QLatin1Char('/') + token;
}

GrabFailure failureOfCall(const QDBusError &error)
{
    // Access denial becomes Denied, the three no-answer types TimedOut, and any other error
    // NoPortal.
    switch (error.type()) {
    case QDBusError::AccessDenied:
        return GrabFailure::Denied;
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
        return GrabFailure::TimedOut;
    default:
        return GrabFailure::NoPortal;
    }
}

// Reads the picture the portal answered with and removes its file.
PortalPicture readAnswer(uint response, const QVariantMap &results)
{
    PortalPicture out;
    // Only response 0 goes on to read a picture: 1 counts as Denied, any other code as Refused.
    if (response == 1) {
        out.failure = GrabFailure::Denied;
        return out;
    }
    if (response != 0) {
        out.failure = GrabFailure::Refused;
        return out;
    }
    const QUrl uri(results.value(QStringLiteral("uri")).toString());
    // A uri that is missing or not a local file leaves `file` empty, so the image stays null and
    // the answer is Unreadable.
    const QString file = uri.isLocalFile() ? uri.toLocalFile() : QString();
    QImageReader reader(file);
    reader.setAutoTransform(true);
    out.image = file.isEmpty() ? QImage() : reader.read();
    if (out.image.isNull()) {
        qCWarning(pryx::lcPlatform) << Q_FUNC_INFO << "unreadable picture" << uri << reader.errorString();
        out.failure = GrabFailure::Unreadable;
    }
    // The file is removed even when it could not be read; a failed removal is only logged.
    if (!file.isEmpty() && !QFile::remove(file))
        qCDebug(pryx::lcPlatform) << Q_FUNC_INFO << "picture file not removed:" << file;
    return out;
}

// Tells the portal that the request of `path` is no longer waited for.
void closeRequest(const QDBusConnection &bus, const QString &path)
{
    QDBusMessage close = QDBusMessage::createMethodCall(QLatin1String(kService), path, QLatin1String(kRequest),
                                                        QStringLiteral("Close"));
    // Sent without waiting for a reply, so giving up on a request does not block again.
    bus.send(close);
}

} // namespace

bool isWaylandSession()
{
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
           || qEnvironmentVariable("XDG_SESSION_TYPE").compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0;
}

int portalTimeoutMs()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("PRYX_PORTAL_TIMEOUT_MS", &ok);
    // An unset, non-numeric, zero or negative value falls back to 10000.
    return ok && ms > 0 ? ms : kDefaultTimeoutMs;
}

PortalPicture portalScreenshot(int timeoutMs)
{
    // Cleared only after the nested loop returns, so a call reached from inside that loop gets
    // Busy at once instead of starting a second request.
    static bool busy = false;
    PortalPicture out;
    if (busy) {
        out.failure = GrabFailure::Busy;
        return out;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCWarning(pryx::lcPlatform) << Q_FUNC_INFO << "no session bus:" << bus.lastError().message();
        out.failure = GrabFailure::NoPortal;
        return out;
    }
    busy = true;
    static int serial = 0;
    // The serial gives each request its own token, e.g. "pryx1" then "pryx2", so a late answer to
    // an earlier request lands on a path no listener watches any more.
    const QString token = QStringLiteral("pryx%1").arg(++serial);
    QString path = requestPath(bus, token);
    QEventLoop loop;
    bool answered = false;
    const auto onResponse = [&](uint response, const QVariantMap &results) {
        if (answered)
            return;
        answered = true;
        out = readAnswer(response, results);
        loop.quit();
    };
    // Listening before the call: the answer may come before the call returns.
    std::unique_ptr<PortalRequest> request(new PortalRequest(path, bus));
    QObject::connect(request.get(), &PortalRequest::Response, &loop, onResponse);
    // Holds the listener for a path the portal chose instead; both listeners live until the
    // function returns.
    std::unique_ptr<PortalRequest> moved;

    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                       QLatin1String(kScreenshot), QStringLiteral("Screenshot"));
    const QVariantMap options{{QStringLiteral("handle_token"), token},
                              {QStringLiteral("interactive"), false},
                              {QStringLiteral("modal"), false}};
    // The empty string is the parent-window argument; no window is named.
    call << QString() << options;
    QDBusPendingCallWatcher watcher(bus.asyncCall(call, timeoutMs));
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, [&](QDBusPendingCallWatcher *w) {
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        if (answered)
            return;
        if (reply.isError()) {
            qCWarning(pryx::lcPlatform) << Q_FUNC_INFO << "screenshot call failed:" << reply.error().name()
                                        << reply.error().message();
            answered = true;
            out.failure = failureOfCall(reply.error());
            loop.quit();
            return;
        }
        // Older portals choose the request path themselves.
        const QString handle = reply.value().path();
        // `path` follows the handle too, so a timeout closes the request the portal actually made.
        if (handle != path) {
            path = handle;
            moved.reset(new PortalRequest(handle, bus));
            QObject::connect(moved.get(), &PortalRequest::Response, &loop, onResponse);
        }
    });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        if (answered)
            return;
        answered = true;
        out.failure = GrabFailure::TimedOut;
        qCWarning(pryx::lcPlatform) << Q_FUNC_INFO << "no answer within" << timeoutMs << "ms";
        closeRequest(bus, path);
        loop.quit();
    });
    timer.start(timeoutMs);
    // The loop ends when the first of the three handlers quits it; the timer bounds the wait at
    // timeoutMs.
    loop.exec(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
    busy = false;
    qCDebug(pryx::lcPlatform) << Q_FUNC_INFO << int(out.failure) << out.image.size();
    return out;
}

} // namespace pryx::platform

#include "screenshotportal.moc"
