/*
 * Collects usage events in memory and posts them as one form-encoded body to the analytics
 * address. addEvent stamps each event with the time, a sequence number and a client id kept in the
 * local registry. body() joins every queued event into one text. prepEventInfo freezes that text
 * and signals it, and sendStatistic posts the frozen text if there is one, else the current queue.
 * finishStat only logs the reply and schedules it for deletion.
 */
#include "network/statisticmodule.h"
#include "network/networkaccessmanager.h"
#include "network/networklog.h"

#include <QDateTime>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QUuid>

#include "core/base/localregistry.h"
#include "core/base/servicehosts.h"

StatisticModule::StatisticModule(QObject *parent)
    : QObject(parent), appName_(QStringLiteral("Pryx"))
{
}

QString StatisticModule::readClientId()
{
    QString cid = pryx::localRegistryValue(QStringLiteral("cid"), QString()).toString();
    // The id is made once and stored, so every later event from this installation carries the same
    // id; the braces of QUuid's text form are stripped before saving.
    if (cid.isEmpty()) {
        cid = QUuid::createUuid().toString();
        cid.remove('{').remove('}');
        pryx::setLocalRegistryValue(QStringLiteral("cid"), cid);
    }
    return cid;
}

void StatisticModule::addEvent(QString eventAction, QString category, QString value, QString label)
{
    EventInfo info;
    info.hitType = QStringLiteral("event");
    info.action = eventAction;
    info.category = category;
    info.value = value;
    info.label = label;
    info.time = QDateTime::currentMSecsSinceEpoch();
    info.appName = appName_;
    // Numbered from 1 by queue position at the time of adding; body() does not send it.
    info.sequence = queue_.size() + 1;
    info.clientId = readClientId();
    queue_.append(info);
}

QString StatisticModule::body() const
{
    QString text;
    const bool several = queue_.size() > 1;
    for (int i = 0; i < queue_.size(); ++i) {
        const EventInfo &e = queue_.at(i);
        // With two events the fields read "[0]t=event&[0]ec=..." and then "&[1]t=event&[1]ec=...";
        // a single event gets bare names. An empty label or value is left out.
        const QString idx = several ? QStringLiteral("[%1]").arg(i) : QString();
        if (!text.isEmpty())
            text += '&';
        text += idx + "t=" + e.hitType;
        text += "&" + idx + "ec=" + e.category;
        text += "&" + idx + "ea=" + e.action;
        text += "&" + idx + "cid=" + e.clientId;
        if (!e.label.isEmpty())
            text += "&" + idx + "el=" + e.label;
        if (!e.value.isEmpty())
            text += "&" + idx + "ev=" + e.value;
    }
    return text;
}

void StatisticModule::prepEventInfo()
{
    preparedBody_ = body();
    emit preparedEventInfo();
}

void StatisticModule::sendStatistic()
{
    auto *manager = new NetworkAccessManager(this);
    connect(manager, &QNetworkAccessManager::finished, this, &StatisticModule::finishStat);
    QNetworkRequest request{QUrl(pryx::analyticsUrl())};
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    request.setSslConfiguration(NetworkAccessManager::sslConfiguration());
    // An empty prepared body (prepEventInfo not called yet, or called on an empty queue) falls
    // back to the current queue.
    manager->post(request, (preparedBody_.isEmpty() ? body() : preparedBody_).toUtf8());
}

void StatisticModule::finishStat(QNetworkReply *reply)
{
    qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << reply->error() << reply->errorString();
    reply->deleteLater();
}
