#include "network/dropboxapi.h"

#include "core/base/servicehosts.h"
#include "network/jsonreply.h"
#include "network/networkaccessmanager.h"
#include "network/networklog.h"

#include <QDebug>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <atomic>
#include <limits>

namespace pryx {

namespace {
// Read by every request through dropboxTimeout(); it is atomic so setDropboxTimeout may run on
// another thread while requests are built.
std::atomic<int> timeoutMs{60000};

QString httpsUrl(Service service, const QString &path)
{
    return QStringLiteral("https://") + serviceHost(service) + path;
}

// Builds the 32-character OAuth state from letters and digits with the system generator;
// QDropboxAuthSocket accepts a redirect only if it echoes this exact value back.
QString randomState()
{
    static const char alphabet[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString state;
    for (int i = 0; i < 32; ++i)
        state += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(62)]);
    return state;
}

QJsonObject replyObject(const QByteArray &body)
{
    return pryx::net::jsonObject(body);
}
} // namespace

// The head is complete once the blank line after the headers arrives. The 16384-byte cap also
// counts as done, so a client that never ends its head cannot make the buffer grow without bound.
bool dropboxHeadDone(const QByteArray &received)
{
    return received.contains("\r\n\r\n") || received.size() >= 16384;
}

// Parses the request line, e.g. "GET /?code=abc&state=xyz HTTP/1.1": the second space-separated
// word is the target, and the text after its first "?" is read as a query. A head without a target
// or without "?" yields an empty code and state, which clientReady treats as no redirect.
DropboxRedirect dropboxRedirect(const QByteArray &head)
{
    const QStringList lines = QString::fromUtf8(head).split(QStringLiteral("\r\n"));
    const QStringList parts = lines.value(0).split(QLatin1Char(' '));
    const QString target = parts.value(1);
    const int q = target.indexOf(QLatin1Char('?'));
    if (q < 0)
        return {};
    // FullyDecoded turns percent escapes back into characters, so the state is compared as the
    // browser meant it.
    const QUrlQuery query(target.mid(q + 1));
    return {query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded),
            query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded)};
}

QString dropboxAccessToken(const QByteArray &body)
{
    return replyObject(body).value(QStringLiteral("access_token")).toString();
}

// A missing or mistyped "name" member reads as an empty object, so all four name fields come back
// empty rather than failing.
DropboxAccount dropboxAccount(const QByteArray &body)
{
    const QJsonObject object = replyObject(body);
    const QJsonObject name = object.value(QStringLiteral("name")).toObject();
    return {name.value(QStringLiteral("given_name")).toString(),
            name.value(QStringLiteral("surname")).toString(),
            name.value(QStringLiteral("familiar_name")).toString(),
            name.value(QStringLiteral("display_name")).toString(),
            object.value(QStringLiteral("email")).toString()};
}

DropboxSpace dropboxSpace(const QByteArray &body)
{
    const QJsonObject object = replyObject(body);
    // Negatives, zero, NaN (caught by the !(d > 0) form) and non-numbers all give 0; e.g. 1.5e9
    // becomes 1500000000.
    const auto number = [](const QJsonValue &v) {
        const double d = v.toDouble();
        if (!(d > 0))
            return qulonglong(0);
        // From 2^64 on no figure fits: the largest stands for them.
        return d < 18446744073709551616.0 ? qulonglong(d) : std::numeric_limits<qulonglong>::max();
    };
    return {number(object.value(QStringLiteral("used"))),
            number(object.value(QStringLiteral("allocation")).toObject().value(
                QStringLiteral("allocated")))};
}

DropboxStored dropboxStored(const QByteArray &body)
{
    const QJsonObject stored = replyObject(body);
    return {stored.value(QStringLiteral("path_lower")).toString(),
            stored.value(QStringLiteral("path_display")).toString()};
}

QString dropboxSharedLink(const QByteArray &body)
{
    return replyObject(body).value(QStringLiteral("url")).toString();
}

QString dropboxWebUrl(const QString &path) { return httpsUrl(Service::DropboxWeb, path); }
QString dropboxApiUrl(const QString &path) { return httpsUrl(Service::DropboxApi, path); }
QString dropboxContentUrl(const QString &path) { return httpsUrl(Service::DropboxContent, path); }

int dropboxTimeout() { return timeoutMs.load(); }
void setDropboxTimeout(int ms) { timeoutMs = ms; }

QByteArray asciiJson(const QJsonObject &object)
{
    const QString text = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    QByteArray out;
    // Only a lower bound: every escape makes the output longer than the text.
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            out += char(c.unicode());
        else
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toLatin1();
    }
    return out;
}

} // namespace pryx

namespace {
// Every request of the classes below starts here, so each carries the timeout as it stands when
// the request is built, not when it is sent.
QNetworkRequest timedRequest(const QString &url)
{
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(pryx::dropboxTimeout());
    // Peer verification on, with the extra authority of PRYX_EXTRA_CA_FILE.
    request.setSslConfiguration(NetworkAccessManager::sslConfiguration());
    return request;
}

const char kCannedHead[] = "Date: Wed, 11 Feb 2009 11:20:59 GMT\r\nServer: Apache\r\n"
                           "X-Powered-By: PHP/5.2.4-2ubuntu5wm1\r\n"
                           "Last-Modified: Wed, 11 Feb 2009 11:20:59 GMT\r\n"
                           "Content-Language: ru\r\n";
} // namespace

// ---------------------------------------------------------------- QDropbox

QDropbox::QDropbox(QString appKey, QString appSecret, QObject *parent)
    : QObject(parent), appKey_(std::move(appKey)), appSecret_(std::move(appSecret))
{
    // Each completed authorisation triggers updateInfo, which chains the account and space
    // requests.
    connect(this, &QDropbox::authComplete, this, &QDropbox::updateInfo);
}

// Deleting the children explicitly is sound: a deleted QObject leaves its parent's child list, so
// ~QObject does not free them a second time.
QDropbox::~QDropbox()
{
    delete dropboxAuth_;
    dropboxAuth_ = nullptr;
    delete info_;
    info_ = nullptr;
}

// Shared by setDropboxAuth and auth(). The old authorisation is deleted, and its connections and
// listener go with it. The new one is reparented to this object and has its authComplete and error
// forwarded. Passing nullptr just frees the current one.
void QDropbox::adopt(QDropboxAuth *auth)
{
    if (dropboxAuth_ == auth)
        return;
    delete dropboxAuth_;
    dropboxAuth_ = auth;
    if (auth) {
        auth->setParent(this);
        connect(auth, &QDropboxAuth::authComplete, this, &QDropbox::authComplete);
        connect(auth, &QDropboxAuth::error, this, &QDropbox::error);
    }
    // The info object follows the current authorisation, never a freed one.
    if (info_)
        info_->setDropboxAuth(auth);
}

void QDropbox::setDropboxAuth(QDropboxAuth *auth)
{
    if (dropboxAuth_ == auth)
        return;
    adopt(auth);
    emit dropboxAuthChanged(auth);
}

void QDropbox::setAppKey(const QString &key)
{
    if (appKey_ == key)
        return;
    appKey_ = key;
    emit appKeyChanged(key);
}

void QDropbox::setAppSecret(const QString &secret)
{
    if (appSecret_ == secret)
        return;
    appSecret_ = secret;
    emit appSecretChanged(secret);
}

QString QDropbox::accessToken() const
{
    return dropboxAuth_ ? dropboxAuth_->accessToken() : QString();
}

// Both credentials must be set. adopt runs before the new object's auth(), so the old listener has
// already been closed and its port is free when the new one binds.
void QDropbox::auth()
{
    if (appKey_.isEmpty()) {
        emit error(QStringLiteral("App key can`t be empty"));
        return;
    }
    if (appSecret_.isEmpty()) {
        emit error(QStringLiteral("App secret can`t be empty"));
        return;
    }
    auto *auth = new QDropboxAuth(appKey_, appSecret_, this);
    adopt(auth);
    auth->auth();
    // Emitted after auth(), so receivers see an object that is already listening or has already
    // reported its failure.
    emit dropboxAuthChanged(auth);
}

// Makes one QDropboxInfo lazily and forwards both its infoUpdated and its spaceUpdated. A full
// refresh therefore raises infoUpdated twice, then loadAllInfo once after the space figures, which
// QDropboxInfo requests only after the account reply.
void QDropbox::updateInfo()
{
    if (!dropboxAuth_) {
        emit error(QStringLiteral("Can`t update info user, auth is empty"));
        return;
    }
    if (!info_) {
        info_ = new QDropboxInfo(dropboxAuth_, this);
        connect(info_, &QDropboxInfo::infoUpdated, this, &QDropbox::infoUpdated);
        connect(info_, &QDropboxInfo::spaceUpdated, this, &QDropbox::infoUpdated);
        connect(info_, &QDropboxInfo::spaceUpdated, this, &QDropbox::loadAllInfo);
        connect(info_, &QDropboxInfo::error, this, &QDropbox::error);
    }
    // On later calls info_ already follows the current authorisation, because adopt re-points it.
    info_->updateInfo();
}

// ------------------------------------------------------ QDropboxAuthSocket

QDropboxAuthSocket::QDropboxAuthSocket(QString redirectUrlAfterAuth, QString state,
                                       QObject *parent)
    : QTcpServer(parent), redirectUrlAfterAuth_(std::move(redirectUrlAfterAuth)),
      state_(std::move(state))
{
    connect(this, &QTcpServer::newConnection, this, &QDropboxAuthSocket::newClient);
}

void QDropboxAuthSocket::newClient()
{
    // Drains every pending connection, since one newConnection signal may stand for several.
    while (QTcpSocket *socket = nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, &QDropboxAuthSocket::clientReady);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // An idle client would hold its socket for as long as it likes.
        QTimer::singleShot(clientTimeoutMs_, socket, [socket] {
            if (!socket->property("answered").toBool()) {
                qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << "client sent no request in time";
                socket->abort();
                socket->deleteLater();
            }
        });
    }
}

void QDropboxAuthSocket::clientReady()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    if (!socket)
        return;
    // Collect the request head; a browser may send it in pieces.
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    if (!pryx::dropboxHeadDone(head)) {
        socket->setProperty("head", head);
        return;
    }
    socket->setProperty("head", QVariant());
    // Once the head is complete, further reads are ignored, so each connection is answered once.
    disconnect(socket, &QTcpSocket::readyRead, this, &QDropboxAuthSocket::clientReady);

    const pryx::DropboxRedirect redirect = pryx::dropboxRedirect(head);
    // An empty state_ means a code was already accepted, so any later redirect, even one with the
    // right state, is logged and dropped.
    if (!redirect.code.isEmpty() && !state_.isEmpty() && redirect.state == state_) {
        // One code per authorisation: a reload of the page, or a
        // browser's retry, must not exchange it a second time.
        state_.clear();
        emit codeComplete(redirect.code);
    }
    else if (!redirect.code.isEmpty())
        qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << "redirect with a wrong state ignored";

    // Every client gets an answer, whether or not its code was taken: with a redirect URL the
    // browser is sent on by a 303, otherwise a short plain page is shown.
    QByteArray answer;
    if (!redirectUrlAfterAuth_.isEmpty()) {
        answer = QByteArray("HTTP/1.1 303 OK\r\n") + kCannedHead + "Location: "
                 + redirectUrlAfterAuth_.toUtf8() + "\r\nContent-Length: 0\r\n\r\n";
    } else {
        answer = QByteArray("HTTP/1.1 200 OK\r\n") + kCannedHead
                 + "Connection: close\r\n\r\ndrpbox auth complete";
    }
    socket->setProperty("answered", true);
    socket->write(answer);
    // Waits for the written answer to flush before closing; the disconnected connection made in
    // newClient then deletes the socket.
    socket->disconnectFromHost();
}

// ------------------------------------------------------------ QDropboxAuth

QDropboxAuth::QDropboxAuth(QString appKey, QString appSecret, QObject *parent)
    : QObject(parent), appKey_(std::move(appKey)), appSecret_(std::move(appSecret))
{
    // Any token change, including one made through setAccessToken from outside, counts as a
    // completed authorisation; setting the same token again emits nothing.
    connect(this, &QDropboxAuth::accessTokenChanged, this, &QDropboxAuth::authComplete);
}

QDropboxAuth::~QDropboxAuth() { closeListener(); }

void QDropboxAuth::closeListener()
{
    // close() stops listening at once, so the port is free for the next listen even before the
    // deferred deletion runs.
    if (listener_) {
        listener_->close();
        listener_->deleteLater();
        listener_ = nullptr;
    }
}

bool QDropboxAuth::isListening() const { return listener_ && listener_->isListening(); }

void QDropboxAuth::setRedirectUrlAfterAuth(const QString &url)
{
    if (redirectUrlAfterAuth_ == url)
        return;
    redirectUrlAfterAuth_ = url;
    emit redirectUrlAfterAuthChanged(url);
}

void QDropboxAuth::setPort(int port)
{
    if (port_ == port)
        return;
    port_ = port;
    emit portChanged(port);
}

void QDropboxAuth::setAccessToken(const QString &token)
{
    if (accessToken_ == token)
        return;
    accessToken_ = token;
    emit accessTokenChanged(token);
}

void QDropboxAuth::setAppKey(const QString &key)
{
    if (appKey_ == key)
        return;
    appKey_ = key;
    emit appKeyChanged(key);
}

void QDropboxAuth::setAppSecret(const QString &secret)
{
    if (appSecret_ == secret)
        return;
    appSecret_ = secret;
    emit appSecretChanged(secret);
}

// Adds the token as it is at the time of the call; requests built earlier keep the old one. Upload
// and share replace the Content-Type set here with their own, while info posts keep it.
QNetworkRequest QDropboxAuth::authorizedRequest(QNetworkRequest request) const
{
    request.setRawHeader("Authorization", "Bearer " + accessToken_.toUtf8());
    request.setRawHeader("Content-Type", " ");
    return request;
}

void QDropboxAuth::auth()
{
    closeListener();
    listener_ = new QDropboxAuthSocket(redirectUrlAfterAuth_, state_ = pryx::randomState());
    if (!listener_->listen(QHostAddress::LocalHost, quint16(port_))) {
        const QString why = listener_->errorString();
        closeListener();
        emit error(tr("Dropbox authorization: cannot listen on 127.0.0.1:%1 (%2)")
                       .arg(port_)
                       .arg(why));
        return;
    }
    connect(listener_, &QDropboxAuthSocket::codeComplete, this, &QDropboxAuth::codeComplete);

    // state_ holds only letters and digits, so it needs no escaping in the query.
    const QString url = pryx::dropboxWebUrl(QStringLiteral("/oauth2/authorize")) + "?client_id="
                        + appKey_ + "&redirect_uri=http://127.0.0.1:" + QString::number(port_)
                        + "&response_type=code&state=" + state_;
    const bool opened = QDesktopServices::openUrl(QUrl(url));
    qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << "browser opened:" << opened;
    // The listener keeps waiting: the address can still be opened by hand.
    if (!opened)
        emit error(tr("No web browser could be started. Open this address to authorise Pryx: %1").arg(url));
}

void QDropboxAuth::codeComplete(QString code)
{
    // App key and secret go as HTTP Basic credentials. The redirect_uri repeats the one sent from
    // auth(), with the same port_.
    QNetworkRequest request = timedRequest(pryx::dropboxApiUrl(QStringLiteral("/oauth2/token/")));
    request.setRawHeader("Authorization",
                         "Basic " + QString(appKey_ + ":" + appSecret_).toUtf8().toBase64());
    // What the HTTP layer would pick for a posted form anyway.
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArray("application/x-www-form-urlencoded"));
    const QByteArray body = "code=" + QUrl::toPercentEncoding(code)
                            + "&redirect_uri=http://127.0.0.1:" + QByteArray::number(port_)
                            + "&grant_type=authorization_code";
    // Created on demand and released in managerFinished, so each exchange uses a fresh manager.
    if (!manager_) {
        manager_ = new pryx::net::ProxiedAccessManager(this);
        connect(manager_, &QNetworkAccessManager::finished, this, &QDropboxAuth::managerFinished);
    }
    manager_->post(request, body);
}

// Frees the manager only if it sent this reply, so a reply from an older manager cannot drop a
// newer one. Success needs no network error and a non-empty access_token. Only then is the token
// stored, which emits accessTokenChanged and so authComplete, and the listener closed; on failure
// the listener stays open.
void QDropboxAuth::managerFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (manager_ == reply->manager()) {
        manager_->deleteLater();
        manager_ = nullptr;
    }
    const QByteArray body = reply->readAll();
    if (reply->error() != QNetworkReply::NoError) {
        emit error(QStringLiteral("Auth error: ") + QString::fromUtf8(body));
        return;
    }
    const QString token = pryx::dropboxAccessToken(body);
    if (token.isEmpty()) {
        // Keep what we had rather than store an empty token.
        emit error(QStringLiteral("Auth error: ") + QString::fromUtf8(body));
        return;
    }
    setAccessToken(token);
    closeListener();
}

// ------------------------------------------------------------ QDropboxFile

QDropboxFile::QDropboxFile(QDropboxAuth *auth, QObject *parent)
    : QObject(parent), dropboxAuth_(auth)
{
}

void QDropboxFile::setDropboxAuth(QDropboxAuth *auth)
{
    // The QPointer member turns null if the authorisation is deleted, so later calls report an
    // error instead of reaching a freed object.
    if (dropboxAuth_ == auth)
        return;
    dropboxAuth_ = auth;
    emit dropboxAuthChanged(auth);
}

void QDropboxFile::setShortUrl(bool on)
{
    if (shortUrl_ == on)
        return;
    shortUrl_ = on;
    emit shortUrlChanged(on);
}

// Created lazily and released at the end of each chain, so a share chained from an upload reuses
// the upload's manager.
QNetworkAccessManager *QDropboxFile::manager()
{
    if (!manager_) {
        manager_ = new pryx::net::ProxiedAccessManager(this);
        connect(manager_, &QNetworkAccessManager::finished, this, &QDropboxFile::managerFinished);
    }
    return manager_;
}

void QDropboxFile::releaseManager()
{
    if (manager_) {
        manager_->deleteLater();
        manager_ = nullptr;
    }
}

// Clears the previous result and failure first, so after this call the getters describe only this
// upload. With link true, managerFinished chains shareUrl once the upload succeeds.
void QDropboxFile::upload(QString localFileName, bool link)
{
    if (!dropboxAuth_) {
        emit error(QStringLiteral("DropboxFile auth is empty"));
        return;
    }
    link_ = link;
    serverFileName_.clear();
    serverDisplayName_.clear();
    authorizationRejected_ = false;
    failureReason_.clear();
    // The name as it is on disk: "#", "?" and "%" are part of it.
    const QString name = QFileInfo(localFileName).fileName();

    // The file becomes the reply's child below, so it lives as long as the upload reads it and is
    // freed with the reply.
    auto *file = new QFile(localFileName);
    if (!QFileInfo(localFileName).isFile() || !file->open(QIODevice::ReadOnly)) {
        delete file;
        emit error(QStringLiteral("DropboxFile: cannot read ") + localFileName);
        return;
    }

    QNetworkRequest request = dropboxAuth_->authorizedRequest(
        timedRequest(pryx::dropboxContentUrl(QStringLiteral("/2/files/upload"))));
    request.setRawHeader("Content-Type", "application/octet-stream");
    QJsonObject arg;
    // The file always goes to the root: "C:/docs/report.pdf" is sent as "/report.pdf". The stored
    // path is taken from the reply, not from this name.
    arg.insert(QStringLiteral("path"), QStringLiteral("/") + name);
    arg.insert(QStringLiteral("mode"), QStringLiteral("add"));
    arg.insert(QStringLiteral("autorename"), true);
    arg.insert(QStringLiteral("mute"), true);
    request.setRawHeader("Dropbox-API-Arg", pryx::asciiJson(arg));

    QNetworkReply *reply = manager()->post(request, file);
    reply->setProperty("dropboxCall", QStringLiteral("upload"));
    file->setParent(reply);
    connect(reply, &QNetworkReply::uploadProgress, this, &QDropboxFile::uploadProgress);
}

// Needs the stored path of an earlier upload; e.g. after one stored "/report.pdf" it posts
// {"path":"/report.pdf","short_url":false}.
void QDropboxFile::shareUrl()
{
    if (!dropboxAuth_) {
        emit error(QStringLiteral("DropboxFile auth is empty"));
        return;
    }
    if (serverFileName_.isEmpty()) {
        emit error(QStringLiteral("DropboxFile serverFileName is empty"));
        return;
    }
    QNetworkRequest request = dropboxAuth_->authorizedRequest(
        timedRequest(pryx::dropboxApiUrl(QStringLiteral("/2/sharing/create_shared_link"))));
    request.setRawHeader("Content-Type", "application/json");
    QJsonObject body;
    body.insert(QStringLiteral("path"), serverFileName_);
    body.insert(QStringLiteral("short_url"), shortUrl_);
    QNetworkReply *reply = manager()->post(request, pryx::asciiJson(body));
    reply->setProperty("dropboxCall", QStringLiteral("share"));
}

// A 401 sets authorizationRejected, and any HTTP status gives text such as "HTTP 409 Conflict".
// Without a status (no connection, timeout), Qt's error text is used. serverFileName_ is left as
// it was, so fileStored() tells whether the upload had succeeded before a share failed.
void QDropboxFile::replyFailed(QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    authorizationRejected_ = status == 401;
    if (status > 0)
        failureReason_ = QStringLiteral("HTTP %1 %2").arg(status).arg(
            reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()).trimmed();
    else
        failureReason_ = reply->errorString();
    emit error(QStringLiteral("DropboxFile: ") + reply->errorString());
}

// Replies are routed by their "dropboxCall" tag; any error records the failure, releases the
// manager and ends the chain.
void QDropboxFile::managerFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        replyFailed(reply);
        releaseManager();
        return;
    }
    const QString call = reply->property("dropboxCall").toString();
    if (call == QLatin1String("upload")) {
        const pryx::DropboxStored stored = pryx::dropboxStored(reply->readAll());
        serverFileName_ = stored.pathLower;
        serverDisplayName_ = stored.pathDisplay;
        if (link_)
            shareUrl();
        else
            releaseManager();
    } else if (call == QLatin1String("share")) {
        const QString url = pryx::dropboxSharedLink(reply->readAll());
        // Released before emitting, so a handler that starts a new upload gets a fresh manager.
        releaseManager();
        if (url.isEmpty()) {
            failureReason_ = QStringLiteral("the reply holds no shared link");
            emit error(QStringLiteral("DropboxFile: ") + failureReason_);
        } else {
            emit shareLinkComplete(url);
        }
    }
}

void QDropboxFile::uploadFinished(QNetworkReply *reply)
{
    // Reads only path_lower and leaves serverDisplayName_ as it was.
    serverFileName_ = pryx::dropboxStored(reply->readAll()).pathLower;
}

// ------------------------------------------------------------ QDropboxInfo

QDropboxInfo::QDropboxInfo(QDropboxAuth *auth, QObject *parent)
    : QObject(parent), dropboxAuth_(auth)
{
    // Each account reply triggers the space request, so one updateInfo call fetches both in
    // sequence.
    connect(this, &QDropboxInfo::infoUpdated, this, &QDropboxInfo::updateSpace);
}

QDropboxInfo::~QDropboxInfo() { qCDebug(pryx::lcNetwork) << Q_FUNC_INFO; }

void QDropboxInfo::releaseManager()
{
    if (manager_) {
        manager_->deleteLater();
        manager_ = nullptr;
    }
}

// Posts an empty body and tags the reply with the path itself, which managerFinished compares
// against.
void QDropboxInfo::post(const QString &path)
{
    if (!dropboxAuth_) {
        emit error(QStringLiteral("DropboxFile auth is empty"));
        return;
    }
    if (!manager_) {
        manager_ = new pryx::net::ProxiedAccessManager(this);
        connect(manager_, &QNetworkAccessManager::finished, this, &QDropboxInfo::managerFinished);
    }
    const QNetworkRequest request =
        dropboxAuth_->authorizedRequest(timedRequest(pryx::dropboxApiUrl(path)));
    QNetworkReply *reply = manager_->post(request, QByteArray());
    reply->setProperty("dropboxCall", path);
}

void QDropboxInfo::updateInfo() { post(QStringLiteral("/2/users/get_current_account")); }

void QDropboxInfo::updateSpace() { post(QStringLiteral("/2/users/get_space_usage")); }

// The manager is kept after a success for the next request and released only on error. infoUpdated
// and spaceUpdated are emitted on every successful reply, even when no field changed.
void QDropboxInfo::managerFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        emit error(QStringLiteral("Dropbox info ") + reply->errorString());
        releaseManager();
        return;
    }
    const QByteArray body = reply->readAll();
    const QString call = reply->property("dropboxCall").toString();
    // Generic over QString and qulonglong members: a field is assigned, and its own signal
    // emitted, only when the new value differs.
    auto store = [](auto &member, const auto &value, auto notify) {
        if (member != value) {
            member = value;
            notify(value);
        }
    };
    if (call == QLatin1String("/2/users/get_current_account")) {
        const pryx::DropboxAccount account = pryx::dropboxAccount(body);
        store(giveName_, account.givenName, [this](const QString &v) { emit giveNameChanged(v); });
        store(surname_, account.surname, [this](const QString &v) { emit surnameChanged(v); });
        store(familiarName_, account.familiarName,
              [this](const QString &v) { emit familiarNameChanged(v); });
        store(displayName_, account.displayName,
              [this](const QString &v) { emit displayNameChanged(v); });
        store(email_, account.email, [this](const QString &v) { emit emailChanged(v); });
        emit infoUpdated();
    } else if (call == QLatin1String("/2/users/get_space_usage")) {
        const pryx::DropboxSpace space = pryx::dropboxSpace(body);
        store(used_, space.used, [this](qulonglong v) { emit usedChanged(v); });
        store(allocated_, space.allocated, [this](qulonglong v) { emit allocatedChanged(v); });
        emit spaceUpdated();
    }
}
