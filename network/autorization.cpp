/*
 * Runs the account sign-in against the service: the e-mail check, password login, registration,
 * social login through a browser redirect caught by a loopback listener, and the user-info fetch
 * that fills the stored profile. Each request goes through send(), which tags the reply with its
 * RequestKind and a quiet timeout. The shared manager's finished signal lands in finished(), which
 * routes by that tag to the feedback answer, replyFailed or replySucceeded; success then flows to
 * takeToken and takeUserInfo. Progress is kept in status_, and the token, name, e-mail and quotas
 * live in the Setting store. Failures are logged with secrets masked.
 */
#include "network/autorization.h"
#include "network/dropboxauth.h"
#include "network/jsonreply.h"
#include "network/networklog.h"

#include <QAuthenticator>
#include <QDebug>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QXmlStreamReader>

#include <cmath>
#include <cstdlib>

#include "core/base/logging.h"
#include "core/base/paths.h"
#include "core/base/servicehosts.h"
#include "core/base/setting.h"
#include "network/analyticsevent.h"
#include "network/networkaccessmanager.h"
#include "network/networkreadreply.h"
#include "network/quietreply.h"
#include "network/uploadservices.h"
#include "network/serverlistener.h"


namespace {

// Sent as the OAuth client id, in the Basic header of the password grant and in the code exchange
// query.
const char *const kClientId = "7_dsk";
// Paired with kClientId in sendPasswordGrant and checkCode; maskedUrl hides it in logged URLs.
const char *const kClientSecret = "4hum8d2pm5su2nen9iiu2kg6uko1iw2mu2vj7pj0wf4zg7od7q";
// Dynamic property names set on each reply. The kind routes finished(), and the token ties a
// user-info reply to the login that asked for it.
const char *const kKindProperty = "pryxRequestKind";
const char *const kTokenProperty = "pryxRequestToken";
// Marker that replaces masked values in logged URLs, texts and headers.
const char *const kHidden = "<hidden>";

Setting *settings() { return Setting::instance(); }

QString authHost() { return pryx::serviceHost(pryx::Service::Auth); }

// Every request verifies the service's certificate.
void verified(QNetworkRequest &request)
{
    request.setSslConfiguration(NetworkAccessManager::sslConfiguration());
}

bool matchesEmail(const QString &email, int longestTopLevel)
{
    const QRegularExpression pattern(
        QStringLiteral("\\A\\b[A-Z0-9._%+-]+@[A-Z0-9.-]+\\.[A-Z]{2,%1}\\b\\z").arg(longestTopLevel),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(email).hasMatch();
}

// One multipart field whose form-data disposition names it; the value is sent as raw bytes.
QHttpPart formPart(const QString &name, const QByteArray &value)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"%1\"").arg(name));
    part.setBody(value);
    return part;
}

// An unsigned number from a text that may spell it as an integer or in the
// exponent form of a JSON number; 0 when it is no such number.
quint64 toQuota(const QString &text)
{
    // Example: "1024" is taken by the integer parse. "1.5e9" fails that parse and becomes
    // 1500000000 through the double path. "1.5" and "inf" give 0.
    bool ok = false;
    const quint64 value = text.trimmed().toULongLong(&ok);
    if (ok)
        return value;
    const double d = text.trimmed().toDouble(&ok);
    // 18446744073709551616 is the first value a quint64 cannot hold, so the cast below always gets
    // a value in range.
    if (!ok || !std::isfinite(d) || d < 0 || d >= 18446744073709551616.0 || std::floor(d) != d)
        return 0;
    return quint64(d);
}

// The text of the first "state" element of an XML reply; null when there is
// none or the XML breaks before it.
QString xmlState(const QByteArray &body)
{
    // Only the first state element counts, and its quotes are stripped, so
    // <state>"unknown"</state> reads as unknown.
    QXmlStreamReader xml(body);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("state")) {
            QString text = xml.readElementText();
            if (xml.hasError())
                return QString();
            return text.remove(QLatin1Char('"'));
        }
    }
    return QString();
}

// The URL with the secrets of its query replaced.
QString maskedUrl(QUrl url)
{
    // QUrlQuery compares keys exactly, so only these lower-case names are masked. Each masked item
    // is removed and re-added, which moves it to the end of the query.
    QUrlQuery query(url);
    bool changed = false;
    for (const char *key : {"client_secret", "code", "password"}) {
        if (query.hasQueryItem(QLatin1String(key))) {
            const QString name = QLatin1String(key);
            query.removeAllQueryItems(name);
            query.addQueryItem(name, QLatin1String(kHidden));
            changed = true;
        }
    }
    if (changed)
        url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

// A text that may quote the URL (a reply's error string): the same secrets
// replaced wherever a query names them.
QString maskedText(QString text)
{
    // Example: "...token?code=abc&x=1 failed" becomes "...token?code=<hidden>&x=1 failed". The
    // value ends at &, # or whitespace.
    static const QRegularExpression secret(
        QStringLiteral("([?&](?:client_secret|code|password)=)[^&#\\s]*"));
    return text.replace(secret, QStringLiteral("\\1") + QLatin1String(kHidden));
}

QByteArray maskedHeader(const QByteArray &name, const QByteArray &value)
{
    // Only Authorization is masked. The scheme word is kept, so "Basic xyz" becomes "Basic
    // <hidden>", and a value with no blank becomes just the marker.
    if (name.compare("Authorization", Qt::CaseInsensitive) != 0)
        return value;
    const int blank = value.indexOf(' ');
    return (blank < 0 ? QByteArray() : value.left(blank + 1)) + kHidden;
}

} // namespace

Autorization::Autorization(QObject *parent) : QObject(parent)
{
    // QML pages call dropBoxAuth().
    qRegisterMetaType<DropboxAuth *>("DropboxAuth*");
    // Refreshes the profile once a day (86400000 ms); updateUserInfo skips the request while there
    // is no token.
    userInfoTimer_.setInterval(86400000);
    userInfoTimer_.setSingleShot(false);
    connect(&userInfoTimer_, &QTimer::timeout, this, &Autorization::updateUserInfo);
    readReply_ = new NetworkReadReply(this);

    setStatus(NoneAuth, true);
    // Managers on worker threads (the Dropbox upload) read this copy of the
    // proxy settings.
    pryx::net::proxyChoice();
    // registrationFinished reaches both statistics slots; all four of those slots have empty
    // bodies here.
    connect(this, &Autorization::authFinished, this, &Autorization::sendAuthorizationStatistic);
    connect(this, &Autorization::registrationFinished, this, &Autorization::sendRegistrationStatistic);
    connect(this, &Autorization::registrationFinished, this, &Autorization::sendAuthorizationStatistic);
    userInfoTimer_.start();
}

Autorization::~Autorization() = default;

QString Autorization::name() const
{
    return settings()->getValue(QStringLiteral("username")).toString();
}

QString Autorization::email() const
{
    return settings()->getValue(QStringLiteral("usermail")).toString();
}

// Signed in means a non-empty stored token. exit() and some failed replies clear it to an empty
// string.
bool Autorization::isAuth() { return !token().isEmpty(); }

QString Autorization::token() { return settings()->getValue(QStringLiteral("token")).toString(); }

QString Autorization::clientId() { return QString::fromLatin1(kClientId); }

QString Autorization::clientSecret() { return QString::fromLatin1(kClientSecret); }

// With announce false, status_ changes silently. The check steps use that for intermediate states
// and emit only the states the pages act on.
void Autorization::setStatus(StatusAutorization status, bool announce)
{
    status_ = status;
    if (announce)
        emit statusAutorizationChanged(status_);
}

void Autorization::listen()
{
    // The listener is made once and kept; later calls only start listening again.
    if (!listener_) {
        listener_ = new ServerListener(this);
        connect(listener_, &QTcpServer::newConnection, listener_, &ServerListener::newClient);
        connect(listener_, &ServerListener::checkCode, this, &Autorization::checkCode);
    }
    if (listener_->isListening())
        return;
    QString error;
    // Tries the redirect ports in order and keeps the first one that binds. socialLoginUrl and
    // checkCode put redirectPort_ into the redirect URI.
    for (quint16 port : ServerListener::redirectPorts()) {
        if (listener_->listen(QHostAddress::LocalHost, port)) {
            redirectPort_ = port;
            qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << "login listener on port" << port;
            return;
        }
        error = listener_->errorString();
    }
    // With no port free, the user is told and the program ends ten seconds later, because no
    // browser login can return here.
    qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << "no login port free:" << error;
    pryx::net::services().showMessage(tr("Error start socket"), error);
    // Precise: a coarse timer may end the program up to half a second early.
    QTimer::singleShot(10000, Qt::PreciseTimer, this, [] { pryx::net::services().exitApp(); });
}

NetworkAccessManager *Autorization::manager(bool withProxyAuth)
{
    // One manager serves every sign-in request, and its finished signal drives finished().
    // proxyAuthConnected_ keeps the challenge slot from being connected twice.
    if (!manager_) {
        manager_ = new NetworkAccessManager(this);
        connect(manager_, &QNetworkAccessManager::finished, this, &Autorization::finished);
    }
    if (withProxyAuth && !proxyAuthConnected_) {
        connect(manager_, &QNetworkAccessManager::proxyAuthenticationRequired, this,
                &Autorization::proxyAuthenticationRequired);
        proxyAuthConnected_ = true;
    }
    return manager_;
}

QNetworkReply *Autorization::send(RequestKind kind, QNetworkReply *reply)
{
    // Without this property, finished() ignores the reply.
    reply->setProperty(kKindProperty, int(kind));
    // A service that accepts and never answers ends like one that is gone.
    pryx::net::abortWhenQuiet(reply, pryx::net::services().transferTimeoutMs);
    return reply;
}

// E-mail check.
void Autorization::checkEmail(QString email)
{
    // The limit of 99 admits long top-level domains here, while feedback uses 4.
    if (!matchesEmail(email, 99)) {
        emit authError(QStringLiteral("email"), tr("E-mail is not valid"));
        return;
    }
    // While a check is pending, a second call does nothing.
    if (status_ == CheckEmail)
        return;
    setStatus(CheckEmail, false);
    QUrl url(QStringLiteral("https://") + authHost() + QStringLiteral("/join/email/check.xml"));
    // The e-mail is percent-encoded, so a '+' or '&' in it stays part of the value.
    url.setQuery(QStringLiteral("email=") + QString::fromLatin1(QUrl::toPercentEncoding(email)));
    QNetworkRequest request(url);
    verified(request);
    send(RequestEmailCheck, manager(false)->get(request));
}

void Autorization::sendPasswordGrant(RequestKind kind, const QString &email, const QString &password)
{
    QNetworkRequest request(QUrl(QStringLiteral("https://") + authHost() + QStringLiteral("/oauth2/token")));
    // The client credentials go as HTTP Basic over the verified connection; the user's password
    // goes in the form body.
    request.setRawHeader("Authorization",
                         "Basic " + (clientId() + ':' + clientSecret()).toUtf8().toBase64());
    verified(request);

    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    form->append(formPart(QStringLiteral("grant_type"), "password"));
    form->append(formPart(QStringLiteral("username"), email.toUtf8()));
    form->append(formPart(QStringLiteral("password"), password.toUtf8()));
    QNetworkReply *reply = send(kind, manager(false)->post(request, form));
    // The form is parented to the reply after the post, so it lives as long as the upload and is
    // freed with the reply.
    form->setParent(reply);
}

// Password login.
void Autorization::checkPassword(QString email, QString password)
{
    // Status is set before the check, so an empty password still leaves status_ at CheckPassword.
    setStatus(CheckPassword, false);
    if (password.isEmpty()) {
        emit authError(QStringLiteral("password"), tr("No password"));
        return;
    }
    sendPasswordGrant(RequestPassword, email, password);
    // A fixed placeholder for the error report that names the fields without the real e-mail or
    // password.
    lastRequestData_ = QStringLiteral("form-data; name=\"grant_type\"\npassword\n"
                                      "form-data; name=\"username\"\nusername\n"
                                      "form-data; name=\"password\"\npassword\n");
}

// Registration: the service makes the account for a password grant of an
// e-mail it does not know.
void Autorization::checkRegistration(QString email, QString password, QString confirmPass)
{
    setStatus(CheckRegistration, false);
    if (password.isEmpty()) {
        emit authError(QStringLiteral("password"), tr("Password is empty"));
    } else if (confirmPass.isEmpty()) {
        emit authError(QStringLiteral("confirm"), tr("Confirm password is empty"));
    } else if (password == confirmPass) {
        // Registration sends the same grant as login. Only the kind differs, and takeToken uses it
        // to choose registrationFinished.
        sendPasswordGrant(RequestRegistration, email, password);
        lastRequestData_ = QStringLiteral("form-data; name=\"grant_type\"\npassword\n"
                                          "form-data; name=\"username\"usernameform-data; "
                                          "name=\"password\"password");
    } else {
        emit authError(QStringLiteral("confirm"), tr("Passwords do not match"));
    }
}

// Internet check: the support host echoes a random text.
bool Autorization::checkInternetAccess()
{
    setStatus(CheckInternetAccess, false);
    // 32 characters drawn from the shared alphabet; the reply must return them byte for byte.
    const int alphabet = int(qstrlen(pryx::kRandomAlphabet));
    pingValue_.clear();
    for (int i = 0; i < 32; ++i)
        pingValue_ += QLatin1Char(pryx::kRandomAlphabet[std::rand() % alphabet]);

    // Through the user's proxy, like the requests it stands for.
    pryx::net::ProxiedAccessManager pinger;
    QNetworkRequest request(QUrl(pryx::pingUrl() + pingValue_));
    verified(request);
    request.setTransferTimeout(kInternetCheckTimeoutMs);
    // A local event loop blocks this call until the reply finishes, and the transfer timeout
    // bounds the wait. Other events run meanwhile, which is why openSocialLogin returns early
    // while status_ is CheckInternetAccess.
    QEventLoop loop;
    connect(&pinger, &QNetworkAccessManager::finished, &loop, &QEventLoop::quit);
    QNetworkReply *reply = pinger.get(request);
    loop.exec();
    const QByteArray body = reply->readAll();
    qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << reply->error() << body.size();
    // Kept so that internetError() can tell the user why the check failed.
    internetCheckFailure_ = pryx::net::failureText(reply);
    delete reply;

    setStatus(NoneAuth, false);
    // Only the exact echo counts; any other body, or none, means no internet.
    return !body.isEmpty() && body == pingValue_.toLatin1();
}

QUrl Autorization::socialLoginUrl(const QString &networkPath) const
{
    const QString base = QStringLiteral("https://") + authHost();
    const QString continueUri = base
                              + QStringLiteral("/oauth2/auth?client_id=7_dsk&response_type=code"
                                               "&redirect_uri=http://localhost:")
                              + QString::number(redirectPort_);
    QUrl url(base + networkPath);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("continue_uri"),
                       QString::fromLatin1(QUrl::toPercentEncoding(continueUri)));
    url.setQuery(query);
    return url;
}

void Autorization::openSocialLogin(const QString &networkPath)
{
    if (status_ == CheckInternetAccess)
        return;
    // The blocking ping runs first. Only after it succeeds is the listener told to expect a code
    // and the browser opened.
    if (!checkInternetAccess()) {
        internetError(internetCheckFailure_);
        return;
    }
    if (listener_)
        listener_->setExpectingCode(true);
    const QUrl url = socialLoginUrl(networkPath);
    qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << url;
    QDesktopServices::openUrl(url);
}

void Autorization::openFbUrl() { openSocialLogin(QStringLiteral("/connect/facebook")); }
void Autorization::openVkUrl() { openSocialLogin(QStringLiteral("/connect/vkontakte")); }
void Autorization::openTwitterUrl() { openSocialLogin(QStringLiteral("/connect/twitter")); }
void Autorization::openOdnoklasnikiUrl() { openSocialLogin(QStringLiteral("/connect/odnoklassniki")); }

// Code exchange after the browser's redirect reached the listener.
void Autorization::checkCode(QTcpSocket *client, QString code)
{
    Q_UNUSED(client)
    setStatus(CheckToken, false);
    // The code is percent-encoded. redirectPort_ has to be the port the browser was sent back to.
    const QString url = QStringLiteral("https://") + authHost()
                      + QStringLiteral("/oauth2/token?grant_type=authorization_code&client_id=%1"
                                       "&code=%2&client_secret=%3&redirect_uri=http://localhost:")
                            .arg(clientId(), QString::fromLatin1(QUrl::toPercentEncoding(code)),
                                 clientSecret())
                      + QString::number(redirectPort_) + QLatin1Char('/');
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("User-agent", pryx::appTitle().toUtf8());
    verified(request);
    send(RequestCodeExchange, manager(false)->get(request));
}

void Autorization::getUserInfo()
{
    setStatus(GetUserInfo, false);
    QNetworkRequest request(
        QUrl(QStringLiteral("https://") + pryx::serviceHost(pryx::Service::Api) + QStringLiteral("/drive/v1/about")));
    NetworkAccessManager::getAuthRequest(request);
    // The current token is stored on the reply, so takeUserInfo can drop a reply that outlived its
    // login.
    QNetworkReply *reply = send(RequestUserInfo, manager(true)->get(request));
    // The data belong to the account that asked; a logout or another login
    // in between makes them stale.
    reply->setProperty(kTokenProperty, token());
}

void Autorization::updateUserInfo()
{
    if (isAuth())
        getUserInfo();
}

void Autorization::exit()
{
    // The event deletes itself after its post.
    new AnalyticsEvent(AnalyticsEvent::CategoryAuth, AnalyticsEvent::ActionSignout, true, QString());
    // Clears the token, the profile and the stored FTP and SFTP logins by writing empty strings,
    // after which isAuth() is false.
    for (const char *key : {"token", "usermail", "username", "ftp_host", "ftp_port", "ftp_user",
                            "ftp_password", "ftp_path", "sftp_host", "sftp_port", "sftp_user",
                            "sftp_password", "sftp_path"})
        settings()->setValue(QLatin1String(key), QString(QLatin1String("")));
    if (listener_)
        listener_->setExpectingCode(false);
    setStatus(NoneAuth, true);
    // Also signs out of Dropbox, creating its object first if none exists yet.
    dropBoxAuth()->logout();
    emit authChanged(false);
}

void Autorization::resetAutorization()
{
    if (listener_)
        listener_->setExpectingCode(false);
    setStatus(NoneAuth, true);
}

void Autorization::sendFeedback(QString email, QString data)
{
    setStatus(SendFeedBack, false);
    // A null e-mail is refused here. An empty but non-null one fails the format check below
    // instead.
    if (email.isNull()) {
        emit feedBackResponse(tr("Email not specified"));
        return;
    }
    // A stricter top-level limit than checkEmail uses: 2 to 4 letters.
    if (!matchesEmail(email, 4)) {
        emit feedBackResponse(tr("E-mail is not valid"));
        return;
    }
    if (data.isNull()) {
        emit feedBackResponse(tr("Feedback not specified"));
        return;
    }
    QNetworkRequest request{QUrl(pryx::supportTicketsUrl())};
    NetworkAccessManager::getAuthRequest(request);

    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    // The log file is a child of the form, so it goes with the form. When the file is missing or
    // unreadable, the ticket is sent without it.
    auto *log = new QFile(pryx::logFilePath(), form);
    if (log->exists() && log->open(QIODevice::ReadOnly)) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
        part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"log\""));
        part.setBodyDevice(log);
        form->append(part);
    }
    form->append(formPart(QStringLiteral("email"), email.toUtf8()));
    form->append(formPart(QStringLiteral("body"), data.toUtf8()));
    QNetworkReply *reply = send(RequestFeedback, manager(true)->post(request, form));
    form->setParent(reply);
}

// The stored proxy login went with the request (see ProxiedAccessManager):
// a challenge means the proxy refused it, and it is not sent again.
void Autorization::proxyAuthenticationRequired(QNetworkProxy proxy, QAuthenticator *authenticator)
{
    // The authenticator is left untouched, so Qt fails the request with a proxy authentication
    // error instead of retrying.
    qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << proxy.hostName() << authenticator->realm();
}

void Autorization::sendAuthorizationStatistic() {}
void Autorization::sendRegistrationStatistic() {}
void Autorization::sendOAuthStatistic() {}
void Autorization::sendAutentificationStatistic() {}

DropboxAuth *Autorization::dropBoxAuth()
{
    // Made on first use with this object as parent. Its auth changes copy the quota and usage into
    // the settings.
    if (!dropBoxAuth_) {
        dropBoxAuth_ = new DropboxAuth(this);
        connect(dropBoxAuth_, &DropboxAuth::isAuthChanged, this, &Autorization::dropboxISAuthChanged);
        connect(dropBoxAuth_, &DropboxAuth::error, this, &Autorization::dropboxError);
    }
    return dropBoxAuth_;
}

void Autorization::dropboxISAuthChanged()
{
    if (dropBoxAuth_ && dropBoxAuth_->isAuth()) {
        // Stored as signed 64-bit values.
        settings()->setValue(QStringLiteral("drop_box_quota"), qint64(dropBoxAuth_->total()));
        settings()->setValue(QStringLiteral("drop_box_usage"), qint64(dropBoxAuth_->usage()));
    }
}

// Replies.
QString Autorization::errorReport(QNetworkReply *reply, const QByteArray &body) const
{
    QString text = QStringLiteral("------------ Autorization ERROR ------------\n"
                                  "************ ERROR INFO ************\n");
    // A reply aborted by the quiet timer reads as "No answer in time". Other error strings are
    // masked, since they may quote the URL.
    text += QStringLiteral("Error id:") + QString::number(int(pryx::net::replyError(reply)))
          + QLatin1Char('\n');
    text += QStringLiteral("Error string:")
          + (pryx::net::timedOut(reply) ? QStringLiteral("No answer in time")
                                        : maskedText(reply->errorString()));
    text += QStringLiteral("\n************ ********** ************");
    text += QStringLiteral("\n************ HEADER INFO ************");
    text += QLatin1Char('\n');
    switch (reply->operation()) {
    case QNetworkAccessManager::HeadOperation: text += QStringLiteral("Method: HEAD\n"); break;
    case QNetworkAccessManager::GetOperation: text += QStringLiteral("Method: GET\n"); break;
    case QNetworkAccessManager::PutOperation: text += QStringLiteral("Method: PUT\n"); break;
    case QNetworkAccessManager::PostOperation: text += QStringLiteral("Method: POST\n"); break;
    case QNetworkAccessManager::DeleteOperation: text += QStringLiteral("Method: DELETE\n"); break;
    case QNetworkAccessManager::CustomOperation: text += QStringLiteral("Method: CUSTOM\n"); break;
    default: break;
    }
    const QNetworkRequest request = reply->request();
    // The URL and headers are masked. lastRequestData_ is the placeholder form set by the last
    // login or registration, not the real body.
    text += QStringLiteral("Url: ") + maskedUrl(request.url()) + QLatin1Char('\n');
    for (const QByteArray &name : request.rawHeaderList()) {
        text += QString::fromUtf8(name) + QStringLiteral(": ")
              + QString::fromUtf8(maskedHeader(name, request.rawHeader(name))) + QLatin1Char('\n');
    }
    text += lastRequestData_;
    text += QStringLiteral("************ ********** ************\n");
    // Only a null body, as finished() passes for a timed-out reply, leaves out the data section.
    if (!body.isNull())
        text += QStringLiteral("************ DATA INFO ************\n") + QString::fromUtf8(body)
              + QLatin1Char('\n');
    text += QStringLiteral("************ ********** ************\n");
    text += QStringLiteral("------------ ------------ ------------\n");
    return text;
}

void Autorization::writeReport(QNetworkReply *reply, const QByteArray &body)
{
    Logging log;
    log.writeMessage(errorReport(reply, body));
}

void Autorization::internetError(const QString &cause)
{
    setStatus(InternetError, false);
    emit authError(QStringLiteral("internet"), cause.isEmpty() ? tr("Internet connect not found") : cause);
}

void Autorization::finished(QNetworkReply *reply)
{
    // deleteLater comes first, so the reply is freed on every return path below.
    reply->deleteLater();
    qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << reply->error();
    bool known = false;
    // A reply without the kind property, such as one not made through send(), is ignored.
    const auto kind = RequestKind(reply->property(kKindProperty).toInt(&known));
    if (!known)
        return;
    // A reply ended by its time-out is closed: it has no body.
    const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();

    const QNetworkReply::NetworkError error = pryx::net::replyError(reply);
    // Feedback is logged and answered here whether it failed or not, and it never reaches the
    // login handlers.
    if (kind == RequestFeedback) {
        setStatus(SendFeedBack, false);
        writeReport(reply, body);
        const QString cause = pryx::net::failureText(reply);
        emit feedBackResponse(error == QNetworkReply::NoError ? tr("Your review posted!")
                              : !cause.isEmpty()              ? cause
                                                              : reply->errorString());
        return;
    }
    if (error != QNetworkReply::NoError)
        replyFailed(kind, reply, body);
    else
        replySucceeded(kind, reply, body);
}

void Autorization::replyFailed(RequestKind kind, QNetworkReply *reply, const QByteArray &body)
{
    writeReport(reply, body);

    // Checks run in order: a JSON error body, then a body without any "state", then an XML state.
    // Example: {"error":"invalid_grant"} reports a wrong password, and any other error value is
    // reported as an internet error.
    if (body.contains("error")) {
        const QJsonObject json = pryx::net::jsonObject(body);
        if (json.value(QStringLiteral("error")).toString() == QLatin1String("invalid_grant"))
            emit authError(QStringLiteral("password"), tr("Wrong password"));
        else
            internetError();
        return;
    }
    // Without a state, the kind decides. The e-mail check and password login also clear the token,
    // registration and code exchange only report, and user info is only logged.
    if (!body.contains("state")) {
        const QString cause = pryx::net::failureText(reply);
        if (kind == RequestEmailCheck || kind == RequestPassword) {
            internetError(cause);
            settings()->setValue(QStringLiteral("token"), QString(QLatin1String("")));
        } else if (kind == RequestRegistration || kind == RequestCodeExchange) {
            internetError(cause);
        }
        return;
    }
    // An unknown state on a failed reply still means the e-mail is new, so registration is
    // offered.
    if (xmlState(body) == QLatin1String("unknown")) {
        setStatus(CheckRegistration, true);
        return;
    }
    setStatus(InternetError, false);
    emit authChanged(false);
    settings()->setValue(QStringLiteral("token"), QString(QLatin1String("")));
    emit authError(QStringLiteral("internet"), tr("Internet connect not found"));
}

void Autorization::replySucceeded(RequestKind kind, QNetworkReply *reply, const QByteArray &body)
{
    switch (kind) {
    case RequestEmailCheck: {
        // A reply without a readable state is treated as a broken connection. "unknown" leads to
        // registration, and any other state leads to the password step.
        const QString state = xmlState(body);
        if (state.isNull()) {
            writeReport(reply, body);
            internetError();
            return;
        }
        setStatus(state == QLatin1String("unknown") ? CheckRegistration : CheckPassword, true);
        return;
    }
    case RequestPassword:
    case RequestRegistration:
    case RequestCodeExchange:
        takeToken(kind, reply, body);
        return;
    case RequestUserInfo:
        takeUserInfo(reply, body);
        return;
    // Feedback replies are answered in finished() and never reach this switch.
    case RequestFeedback:
        return;
    }
}

void Autorization::takeToken(RequestKind kind, QNetworkReply *reply, const QByteArray &body)
{
    const QJsonObject json = pryx::net::jsonObject(body);
    const QString token = json.value(QStringLiteral("access_token")).toString();
    // A success without access_token counts as a failure, and the stored token is left as it was.
    if (token.isEmpty()) {
        qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << "reply without an access token";
        writeReport(reply, body);
        setStatus(InternetError, false);
        emit authError(QStringLiteral("internet"), tr("The service sent no access token"));
        return;
    }
    settings()->setValue(QStringLiteral("token"), token);
    // Password login emits authFinished, registration emits registrationFinished, and the code
    // exchange also announces authChanged(true). All three then fetch the profile.
    if (kind == RequestPassword) {
        emit authFinished();
    } else if (kind == RequestRegistration) {
        emit registrationFinished();
    } else {
        emit authChanged(true);
        emit authFinished();
    }
    getUserInfo();
}

void Autorization::takeUserInfo(QNetworkReply *reply, const QByteArray &body)
{
    qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << body;
    // Drops the reply if the token changed or was cleared since the request, so a profile never
    // lands on another login.
    if (reply->property(kTokenProperty).toString() != token() || token().isEmpty()) {
        qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << "user info of an earlier login dropped";
        return;
    }
    if (!pryx::net::isJsonObject(body)) {
        writeReport(reply, body);
        return;
    }
    const QMap<QString, QString> info = readReply_->readUserInfo(body);
    // Quotas go through toQuota, so a missing or malformed number is stored as 0.
    settings()->setValue(QStringLiteral("quota"), toQuota(info.value(QStringLiteral("quotaBytesTotal"))));
    settings()->setValue(QStringLiteral("usage"), toQuota(info.value(QStringLiteral("quotaBytesUsed"))));
    settings()->setValue(QStringLiteral("max_post_size"), toQuota(info.value(QStringLiteral("maxUploadSizes"))));
    settings()->setValue(QStringLiteral("username"), info.value(QStringLiteral("displayName")));
    settings()->setValue(QStringLiteral("usermail"), info.value(QStringLiteral("emailAddress")));
    settings()->setValue(QStringLiteral("useravatar"), info.value(QStringLiteral("picture")));
    emit nameChanged(name());
    emit emailChanged(email());
    // These signals come after the profile is stored, so listeners read the new name and e-mail.
    emit authChanged(true);
    emit authFinished();
}
