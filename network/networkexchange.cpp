/*
 * Turns upload requests into HandlerUpload jobs. It picks the target from the stored settings and
 * checks a files batch against the account's size limit. Each job's signals are connected to this
 * object's relays, and the job stays in jobs_ until it completes, fails or is stopped. A job
 * leaves the list on uploadComplete or uploadFailed and is deleted later. stopUploads empties the
 * list itself and reports each link a stopped job had already announced as dropped.
 */
#include "network/networkexchange.h"

#include "core/base/setting.h"
#include "network/uploadarchive.h"
#include "network/uploadservices.h"
#include "network/networklog.h"

#include <QDebug>

NetworkExchange::NetworkExchange(QObject *parent) : QObject(parent) {}

// A missing or unknown value falls back to the web service; "ftp" becomes SFTP only when the
// is_sftp flag is set.
HandlerUpload::TargetUpload NetworkExchange::typeUpload()
{
    Setting *s = Setting::instance();
    const QString type = s->getValue(QStringLiteral("type_upload")).toString();
    qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << type;
    if (type == QLatin1String("pryx"))
        return HandlerUpload::TargetService;
    if (type == QLatin1String("ftp")) {
        return s->flag(QStringLiteral("is_sftp")) ? HandlerUpload::TargetSftp : HandlerUpload::TargetFtp;
    }
    if (type == QLatin1String("dropbox"))
        return HandlerUpload::TargetDropbox;
    if (type == QLatin1String("google"))
        return HandlerUpload::TargetGoogle;
    return HandlerUpload::TargetService;
}

bool NetworkExchange::checkUploadSize(QStringList files)
{
    // The account's limit is known once the user info has answered with one;
    // until then (nothing stored, or a reply without a usable size, stored as
    // 0) the service decides, and nothing is refused here.
    bool known = false;
    // toULongLong clears known for a missing or non-numeric value, so either case skips the check
    // below.
    const quint64 limit =
        Setting::instance()->getValue(QStringLiteral("max_post_size")).toULongLong(&known);
    if (!known || limit == 0) {
        qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << "the account's upload limit is not known yet";
        return true;
    }
    const quint64 sum = batchSize(files);
    if (limit < sum) {
        // The limit is shown in whole mebibytes, truncated by the integer division: 110000000
        // bytes shows as 104.
        const QString text = tr("Max upload total size ") + QString::number(limit / 1048576) + tr("mb");
        qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << sum << "bytes refused:" << text;
        pryx::net::services().showError(text);
        return false;
    }
    return true;
}

// The relays are connected before the job starts, so an error it reports at
// once still reaches the receivers of this object.
HandlerUpload *NetworkExchange::createJob()
{
    auto *job = new HandlerUpload(typeUpload(), this);
    connect(job, &HandlerUpload::startUpload, this, &NetworkExchange::startUpload);
    connect(job, &HandlerUpload::readyLink, this, &NetworkExchange::readyLink);
    connect(job, &HandlerUpload::error, this, &NetworkExchange::error);
    connect(job, &HandlerUpload::internetNotAvailable, this, &NetworkExchange::internetNotAvailable);
    connect(job, &HandlerUpload::captureNotUploaded, this, &NetworkExchange::captureNotUploaded);
    connect(job, &HandlerUpload::readyLinkAfterUpload, this, &NetworkExchange::readyLinkAfterUpload);
    connect(job, qOverload<HandlerUpload *>(&HandlerUpload::uploadComplete), this,
            &NetworkExchange::removeUpload);
    connect(job, &HandlerUpload::uploadFailed, this, &NetworkExchange::removeFailed);
    jobs_.append(job);
    return job;
}

void NetworkExchange::uploadFiles(QStringList files)
{
    if (!checkUploadSize(files))
        return;
    HandlerUpload *job = createJob();
    job->uploadData(files, HandlerUpload::AfterNone, HandlerUpload::UploadFiles);
}

void NetworkExchange::uploadDataZip(QStringList files)
{
    if (!checkUploadSize(files))
        return;
    HandlerUpload *job = createJob();
    job->setArchive(true);
    job->uploadData(files, HandlerUpload::AfterNone, HandlerUpload::UploadFiles);
}

// A screen upload takes no size check here, and its readyLink also reaches testReadYLink, which
// only logs it.
void NetworkExchange::uploadFile(QString file, QString description, int afterAction)
{
    HandlerUpload *job = createJob();
    connect(job, &HandlerUpload::readyLink, this, &NetworkExchange::testReadYLink);
    job->setDescription(description);
    job->uploadData({file}, HandlerUpload::TypeAfterAction(afterAction), HandlerUpload::UploadScreen);
}

void NetworkExchange::stopUploads()
{
    // The list is copied and cleared first, so removeUpload or removeFailed reached while a job
    // stops finds nothing to remove and reports no link twice.
    const QList<HandlerUpload *> jobs = jobs_;
    jobs_.clear();
    for (HandlerUpload *job : jobs) {
        // The announced link is taken before stopUpload and reported as dropped afterwards, only
        // when the job had put one out.
        const QString link = job->announcedLink();
        job->stopUpload();
        if (!link.isEmpty())
            emit linkDropped(link);
    }
}

void NetworkExchange::uploadProg(qlonglong sent, qlonglong total) { emit uploadProgress(sent, total); }

void NetworkExchange::removeUpload()
{
    // When the slot is called directly or by a non-job, sender() gives no job and nothing happens.
    auto *job = qobject_cast<HandlerUpload *>(sender());
    if (!job)
        return;
    jobs_.removeAll(job);
    job->deleteLater();
}

// A failed job has shown its error: it leaves the list, and its link with it.
void NetworkExchange::removeFailed(HandlerUpload *job)
{
    // A job already taken out, for instance by stopUploads, is ignored, so its link is not
    // reported as dropped a second time.
    if (!jobs_.contains(job))
        return;
    jobs_.removeAll(job);
    // deleteLater defers the deletion to the event loop, so the job can still be read just below.
    job->deleteLater();
    if (!job->announcedLink().isEmpty())
        emit linkDropped(job->announcedLink());
}

void NetworkExchange::testReadYLink(QString link) { qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << link; }
