/*
 * Builds one Measurement Protocol event from a category, an action and an optional label, and
 * posts it to the analytics URL. Each send() makes its own proxied access manager as a child of
 * the event. finished() logs the reply and then deletes the reply and the event. So an event that
 * has sent removes itself once the answer arrives, and callers create it with new and drop the
 * pointer, as exit() in the sign-in code does.
 */
#include "network/analyticsevent.h"
#include "network/networklog.h"

#include <QDebug>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include "core/base/servicehosts.h"
#include "network/networkaccessmanager.h"
#include "network/statisticmodule.h"

namespace {
// Measurement Protocol property of the analytics account.
const char *const kTrackingId = "UA-118430627-1";
} // namespace

AnalyticsEvent::AnalyticsEvent(QObject *parent) : QObject(parent) {}

// With send false, the event only holds its values until send() is called.
AnalyticsEvent::AnalyticsEvent(int category, int action, bool send, QString label, QObject *parent)
    : QObject(parent), category_(category), action_(action), label_(label)
{
    if (send)
        this->send();
}

// Numbers outside the known categories give "undefined", and the event is still sent.
QString AnalyticsEvent::categoryText(int category)
{
    switch (category) {
    case CategorySize: return QStringLiteral("size");
    case CategoryColor: return QStringLiteral("color");
    case CategoryCapture: return QStringLiteral("capture");
    case CategoryAuth: return QStringLiteral("auth");
    case CategoryApp: return QStringLiteral("app");
    case CategoryTool: return QStringLiteral("tool");
    }
    return QStringLiteral("undefined");
}

QString AnalyticsEvent::actionText(int action)
{
    switch (action) {
    case ActionChange: return QStringLiteral("change");
    case ActionClick: return QStringLiteral("click");
    case ActionHotkey: return QStringLiteral("hotkey");
    case ActionSignout: return QStringLiteral("auth");
    case ActionExit: return QStringLiteral("signout");
    case ActionUse: return QStringLiteral("use");
    }
    return QStringLiteral("undefined");
}

QString AnalyticsEvent::body() const
{
    // The client id is read again from storage on each call. Example: CategoryTool with ActionUse
    // and no label ends in "&ec=tool&ea=use&an=Pryx". A label is appended as given after the fixed
    // fields.
    QString text = QStringLiteral("v=1&tid=%1&cid=%2&t=event&ec=%3&ea=%4&an=Pryx")
                       .arg(QString::fromLatin1(kTrackingId), StatisticModule::readClientId(),
                            categoryText(category_), actionText(action_));
    if (!label_.isEmpty())
        text += "&el=" + label_;
    return text;
}

void AnalyticsEvent::send()
{
    // Over https with the service's certificate verified, through the user's
    // proxy, like every other request.
    auto *manager = new pryx::net::ProxiedAccessManager(this);
    // The manager is a child of the event, so deleting the event in finished() frees the manager
    // too.
    connect(manager, &QNetworkAccessManager::finished, this, &AnalyticsEvent::finished);
    QNetworkRequest request{QUrl(pryx::analyticsUrl())};
    request.setSslConfiguration(NetworkAccessManager::sslConfiguration());
    // The body is posted as UTF-8 form text, verified with the shared SSL configuration.
    manager->post(request, body().toUtf8());
}

void AnalyticsEvent::finished(QNetworkReply *reply)
{
    // The reply body is read only so that it can be logged.
    qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << reply->error() << reply->readAll();
    reply->deleteLater();
    // deleteLater rather than delete, because this runs inside the signal of a manager that is the
    // event's own child.
    deleteLater();
}
