/*
 * Drives one upload job from the GUI thread. For the FTP, SFTP and Dropbox targets, init() hands
 * the files to a worker thread and relays its signals. For the web service, it first posts a
 * request that returns an id and a link. It can then zip the files on a pool thread, and it sends
 * one file by PUT (possibly through libcurl) or several by POST under that id, at most five at a
 * time. Each reply and the put worker end in fileEnded, which starts the next file and completes
 * the job once nothing is queued or running. fail, failOffline, finishStopped and uploadComplete
 * all set ended_, so a job reports one outcome.
 */
#include "network/handlerupload.h"

#include "core/base/paths.h"
#include "core/base/servicehosts.h"
#include "core/base/setting.h"
#include "network/handledropboxupload.h"
#include "network/handleftpupload.h"
#include "network/handlesftpupload.h"
#include "network/networkaccessmanager.h"
#include "network/quietreply.h"
#include "network/serviceputworker.h"
#include "network/uploadarchive.h"
#include "network/uploadmodel.h"
#include "network/uploadservices.h"
#include "network/uploadworkersupport.h"
#include "network/networklog.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QThread>
#include <QTimer>
#include <QtConcurrent>

namespace {

// Several-file requests run at most this many at once, and each finished one starts the next. With
// 12 files, 5 start, and the last to end with nothing queued or running completes the job.
const int kMaxInFlight = 5;

// The worker thread of a target; none for the web service's own protocol.
UploadWorker *newWorker(HandlerUpload::TargetUpload target, QObject *parent)
{
    // The web service and Google targets get no worker, and init() then talks to the web service
    // itself.
    switch (target) {
    case HandlerUpload::TargetFtp: return new HandleFTPUpload(parent);
    case HandlerUpload::TargetSftp: return new HandleSFTPUpload(parent);
    case HandlerUpload::TargetDropbox: return new HandleDropboxUpload(parent);
    case HandlerUpload::TargetService:
    case HandlerUpload::TargetGoogle: break;
    }
    return nullptr;
}

bool hasControlChars(const QString &s)
{
    // True for any C0 control character (below 0x20) or DEL (0x7f).
    for (const QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

// Errors that say the connection itself is lost, whatever was sent.
bool connectionLost(int code)
{
    return code == QNetworkReply::RemoteHostClosedError || code == QNetworkReply::HostNotFoundError
        || code == QNetworkReply::TimeoutError;
}

bool successStatus(int status) { return status >= 200 && status <= 299; }

} // namespace

HandlerUpload::HandlerUpload(TargetUpload target, QObject *parent)
    : QObject(parent), target_(target)
{
    // The job is added to the upload model, when one exists, as soon as it is made.
    if (UploadModel *model = pryx::net::services().uploadModel())
        model->addItem(this);
    // archiveEnded emits sendedFile, so sending starts on the GUI thread after the zip is written.
    // Both link signals record the link in announcedLink_.
    connect(this, &HandlerUpload::sendedFile, this, &HandlerUpload::sendFile);
    connect(this, &HandlerUpload::readyLink, this, &HandlerUpload::rememberLink);
    connect(this, &HandlerUpload::readyLinkAfterUpload, this, &HandlerUpload::rememberLink);
}

HandlerUpload::~HandlerUpload()
{
    // Never leave a task or thread running on a freed job.
    if (archiveTask_)
        archiveTask_->stop = true;
    if (archiveWatcher_ && archiveWatcher_->isRunning())
        archiveWatcher_->waitForFinished();
    if (worker_ && worker_->isRunning()) {
        worker_->cancel();
        worker_->wait();
    }
    // The archive is ours: it goes with the job.
    if (!zipPath_.isEmpty())
        QFile::remove(zipPath_);
}

void HandlerUpload::uploadData(QStringList files, TypeAfterAction after, TypeUpload type)
{
    typeUpload_ = type;
    afterAction_ = after;
    // Only a single-file screen upload has a capture file. It is the one named on failure and
    // removed by dropCaptureFile.
    captureFile_ = type == UploadScreen && files.size() == 1 ? files.first() : QString();
    for (const QString &entry : files) {
        // In archive mode, folders stay entries for the zip; otherwise each folder is replaced by
        // the files below it.
        if (archive_ || !QFileInfo(entry).isDir())
            files_.append(entry);
        else
            files_ += filesBelow(entry);
    }
    // Emptiness is judged on the real files, so an empty folder fails the job here before any
    // request is made.
    const QStringList real = archive_ ? expandFiles(files_) : files_;
    if (real.isEmpty()) {
        fail(tr("There are no files to upload"));
        return;
    }
    init();
}

void HandlerUpload::init()
{
    UploadWorker *worker = newWorker(target_, this);
    if (!worker) {
        initPryxUpload();
        return;
    }
    // Each worker signal is relayed to the job. Errors go through workerError, so the web service
    // can take over as a fallback.
    worker_ = worker;
    connect(worker, &UploadWorker::startUpload, this, &HandlerUpload::startUpload);
    connect(worker, &UploadWorker::readyLink, this, &HandlerUpload::readyLink);
    connect(worker, &UploadWorker::readyLinkAfterUpload, this, &HandlerUpload::readyLinkAfterUpload);
    connect(worker, &UploadWorker::uploadProgress, this, &HandlerUpload::uploadProg);
    connect(worker, &UploadWorker::complete, this, qOverload<>(&HandlerUpload::uploadComplete));
    connect(worker, &UploadWorker::error, this, &HandlerUpload::workerError);
    connect(worker, &UploadWorker::archiveChange, this, &HandlerUpload::setArchiveChange);
    connect(worker, &UploadWorker::archiveProgress, this, &HandlerUpload::setArchiveProgress);
    worker->startJob(files_, archive_, afterAction_);
}

HandlerUpload::ServerParams HandlerUpload::serverParams(TargetUpload target)
{
    Setting *s = Setting::instance();
    // SFTP keys start with sftp_, and all others with ftp_.
    const QString p = target == TargetSftp ? QStringLiteral("sftp_") : QStringLiteral("ftp_");
    ServerParams r;
    r.user = s->getValue(p + QStringLiteral("user"), true).toString();
    r.password = s->getValue(p + QStringLiteral("password"), true).toString();
    r.host = s->getValue(p + QStringLiteral("host")).toString();
    r.path = s->getValue(p + QStringLiteral("path")).toString();
    r.baseUrl = s->getValue(p + QStringLiteral("base_url")).toString();
    const int port = s->getValue(p + QStringLiteral("port")).toInt();
    // A missing or non-positive port falls back to the protocol default: an unset FTP port reads 0
    // and becomes 21, and an unset SFTP port becomes 22.
    r.port = port >= 1 ? port : (target == TargetSftp ? 22 : 21);
    return r;
}

NetworkAccessManager *HandlerUpload::newManager(void (HandlerUpload::*finishedSlot)(QNetworkReply *))
{
    auto *m = new NetworkAccessManager(this);
    // Each manager is kept in managers_, so abortRequests can reach every reply it made.
    managers_.append(m);
    connect(m, &QNetworkAccessManager::finished, this, finishedSlot);
    return m;
}

void HandlerUpload::watch(QNetworkReply *reply)
{
    // A request that moves no byte for the timeout fails as timed out.
    pryx::net::abortWhenQuiet(reply, pryx::net::services().transferTimeoutMs);
}

int HandlerUpload::replyError(QNetworkReply *reply) const { return pryx::net::replyError(reply); }

QByteArray HandlerUpload::createBody(const QString &description, int fileCount, bool archive, TypeUpload type)
{
    QJsonObject o;
    if (!description.isNull())
        o.insert(QStringLiteral("description"), description);
    // Example: three loose files as a screen upload get the folder type, which the screenshot type
    // then overwrites. With no description and one file, the body is empty.
    if (fileCount > 1 && !archive)
        o.insert(QStringLiteral("mimeType"), QStringLiteral("application/vnd.pryx.folder"));
    if (type == UploadScreen)
        o.insert(QStringLiteral("mimeType"), QStringLiteral("image/vnd.pryx.screenshot"));
    if (o.isEmpty())
        return QByteArray();
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

void HandlerUpload::initPryxUpload()
{
    // Also reached as a fallback after a worker error, so it resets failed_ before the new
    // request.
    if (ended_ || stopped_)
        return;
    failed_ = false;
    QString url = pryx::filesApiUrl();
    if (Setting::instance()->flag(QStringLiteral("shortLink")))
        url += QStringLiteral("&direct=1");
    NetworkAccessManager *m = newManager(&HandlerUpload::initFinished);
    // A manager whose proxy could not be set up fails the job before anything is sent.
    if (!m->proxyError().isEmpty()) {
        fail(m->proxyError());
        return;
    }
    QNetworkRequest request{QUrl(url)};
    NetworkAccessManager::getAuthRequest(request);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const QByteArray body = createBody(description_, files_.size(), archive_, typeUpload_);
    qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << url << body;
    QNetworkReply *reply = m->post(request, body);
    running_.insert(reply);
    watch(reply);
}

void HandlerUpload::initFinished(QNetworkReply *reply)
{
    // deleteLater, not delete, because the manager that emitted finished is still using the reply.
    reply->deleteLater();
    running_.remove(reply);
    if (ended_ || failed_)
        return;
    const int code = replyError(reply);
    if (code != QNetworkReply::NoError) {
        qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << code << reply->errorString() << reply->readAll();
        const QString cause = pryx::net::failureText(reply);
        // A reason from the server wins. Lost connections, and an unknown network error on a
        // screen upload, count as offline; other codes get errorText.
        if (!cause.isEmpty())
            fail(cause);
        else if (connectionLost(code) || (code == QNetworkReply::UnknownNetworkError && typeUpload_ == UploadScreen))
            failOffline();
        else
            fail(errorText(code));
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QMap<QString, QString> map = reader_.readInit(reply->readAll());
    id_.clear();
    alternateLink_.clear();
    selfLink_.clear();
    id_ = map.value(QStringLiteral("id"));
    alternateLink_ = map.value(QStringLiteral("alternateLink"));
    // A 2xx status is required, along with the id that the file requests go under and the link the
    // user gets.
    if (!successStatus(status) || id_.isEmpty() || alternateLink_.isEmpty()) {
        // No link to give and nowhere to send the bytes.
        id_.clear();
        alternateLink_.clear();
        fail(tr("The server sent an invalid reply"));
        return;
    }
    // The link goes out before any byte is sent, and a stop during that signal ends the job here.
    emit readyLink(alternateLink_);
    if (ended_ || stopped_)
        return;
    if (archive_)
        startArchive();
    else
        sendFile();
}

void HandlerUpload::startArchive()
{
    setArchiveChange(true);
    const QString zipPath = archiveFileName(files_);
    if (zipPath.isEmpty()) {
        setArchiveChange(false);
        fail(tr("Could not create the archive"));
        return;
    }
    zipPath_ = zipPath;
    const QStringList entries = files_;
    // From here files_ holds only the zip path, so sendFile uploads it as a single file. Until
    // then, progress counts percent of the zip.
    files_ = QStringList{zipPath};
    uploaded_ = 0;
    total_ = 100;
    emit uploadProgress(0, 100);

    archiveTask_ = std::make_shared<ArchiveTask>();
    // The pool thread shares the task through a shared_ptr, so the stop flag, the percent and the
    // error it uses stay allocated while it runs.
    std::shared_ptr<ArchiveTask> task = archiveTask_;
    archiveWatcher_ = new QFutureWatcher<bool>(this);
    connect(archiveWatcher_, &QFutureWatcher<bool>::finished, this, &HandlerUpload::archiveEnded);
    archiveTimer_ = new QTimer(this);
    archiveTimer_->setInterval(100);
    // Polled every 100 ms on the GUI thread; the job reads the percent from the task, and the pool
    // thread never signals it.
    connect(archiveTimer_, &QTimer::timeout, this, &HandlerUpload::archivePoll);
    archiveTimer_->start();
    archiveWatcher_->setFuture(QtConcurrent::run([task, zipPath, entries] {
        return writeZipArchive(zipPath, entries, *task);
    }));
}

void HandlerUpload::archivePoll()
{
    if (!archiveTask_ || ended_ || failed_)
        return;
    const int p = archiveTask_->percent;
    if (p != uploaded_)
        setArchiveProgress(p, 100);
}

void HandlerUpload::archiveEnded()
{
    archiveTimer_->stop();
    const bool ok = archiveWatcher_->result();
    // A stop during zipping waited for the pool thread. The half-written archive is removed, and
    // the stop finishes here.
    if (stopPending_) {
        QFile::remove(files_.value(0));
        finishStopped();
        return;
    }
    if (ended_ || stopped_)
        return;
    if (!ok) {
        qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << archiveTask_->error;
        setArchiveChange(false);
        QFile::remove(files_.value(0));
        fail(tr("Could not create the archive"));
        return;
    }
    setArchiveProgress(100, 100);
    emit sendedFile();
}

bool HandlerUpload::sendOne(bool single)
{
    const QString path = files_.takeFirst();
    NetworkAccessManager *m = newManager(&HandlerUpload::uploadFinished);
    if (!m->proxyError().isEmpty()) {
        fail(m->proxyError());
        return false;
    }
    auto *file = new QFile(path);
    if (!file->open(QIODevice::ReadOnly)) {
        const QString why = file->errorString();
        delete file;
        fail(tr("Cannot read the file %1: %2").arg(QFileInfo(path).fileName(), why));
        return false;
    }
    const QString name = QFileInfo(path).fileName();
    QNetworkRequest request;
    QNetworkReply *reply = nullptr;
    // The id is percent-encoded before it goes into the path or the query.
    const QString idPart = QString::fromLatin1(QUrl::toPercentEncoding(id_));
    // One file is PUT to the id itself; several are POSTed one by one as children with parent=id.
    if (single) {
        request.setUrl(QUrl(pryx::uploadApiUrl() + '/' + idPart + QStringLiteral("?fields=id")));
        NetworkAccessManager::getAuthRequest(request);
        request.setRawHeader("Content-Disposition", singleFileDisposition(name));
        if (m->proxy().type() == QNetworkProxy::NoProxy) {
            // Without a proxy the bytes go through libcurl on a thread of
            // its own, at the speed of the connection.
            delete file;
            managers_.removeAll(m);
            m->deleteLater();
            putThroughCurl(request, path);
            return true;
        }
        reply = m->put(request, file);
    } else {
        request.setUrl(QUrl(pryx::uploadApiUrl() + QStringLiteral("?fields=id&parent=") + idPart));
        NetworkAccessManager::getAuthRequest(request);
        request.setRawHeader("Content-Disposition", severalFilesDisposition(name));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
        reply = m->post(request, file);
    }
    // The QFile now belongs to the reply and is freed with it. The reply's progress starts at 0
    // under its own key.
    file->setParent(reply);
    connect(reply, &QNetworkReply::uploadProgress, this, &HandlerUpload::calcUploadProgress);
    progress_[reply] = 0;
    running_.insert(reply);
    watch(reply);
    return true;
}

void HandlerUpload::putThroughCurl(const QNetworkRequest &request, const QString &path)
{
    ServicePutWorker::Request r;
    // The worker gets a plain copy of the request: the encoded URL, each raw header, and the
    // request's CA certificates as PEM.
    r.url = request.url().toEncoded();
    for (const QByteArray &name : request.rawHeaderList())
        r.headers.append({name, request.rawHeader(name)});
    r.file = path;
    for (const QSslCertificate &ca : request.sslConfiguration().caCertificates())
        r.caPem += ca.toPem();
    r.stallTimeoutMs = pryx::net::services().transferTimeoutMs;
    auto *w = new ServicePutWorker(r, this);
    // It becomes the job's worker, so stopUpload and the destructor cancel and wait for it as they
    // do any other. Its progress is keyed by the worker object.
    worker_ = w;
    connect(w, &UploadWorker::uploadProgress, this, &HandlerUpload::calcUploadProgress);
    connect(w, &ServicePutWorker::transferEnded, this, &HandlerUpload::putEnded);
    progress_[w] = 0;
    running_.insert(w);
    w->startJob({path}, false, 0);
}

void HandlerUpload::putEnded(int code, int status, QByteArray detail)
{
    // sender() is the put worker, which went into running_ under that key.
    running_.remove(sender());
    if (ended_ || failed_ || stopped_)
        return;
    if (code != QNetworkReply::NoError || !successStatus(status))
        qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << code << "status" << status << detail;
    // Only a timeout gets its own text; other failures get the text fileEnded picks.
    fileEnded(code, status,
              code == QNetworkReply::TimeoutError
                  ? pryx::net::timeoutText(QUrl(pryx::uploadApiUrl()), pryx::net::services().transferTimeoutMs)
                  : QString());
}

void HandlerUpload::fileEnded(int code, int status, const QString &cause)
{
    if (code != QNetworkReply::NoError) {
        if (!cause.isEmpty())
            fail(cause);
        else if (connectionLost(code) || code == QNetworkReply::UnknownNetworkError)
            failOffline();
        else
            fail(errorText(code));
        return;
    }
    if (!successStatus(status)) {
        fail(tr("The server sent an invalid reply"));
        return;
    }
    // A finished several-file request starts the next queued file, which keeps the number in
    // flight.
    if (!files_.isEmpty()) {
        sendOne(false);
        return;
    }
    // Only the last request to end opens the share link and completes the job.
    if (running_.isEmpty()) {
        shareLink();
        ended_ = true;
        dropCaptureFile();
        emit uploadComplete(this);
    }
}

QByteArray HandlerUpload::singleFileDisposition(const QString &fileName)
{
    // The name is sent as UTF-8 with a language tag and percent-encoded, so "a b.png" becomes
    // filename*=UTF-8'ru'a%20b.png.
    return "attachment; filename*=UTF-8'ru'" + QUrl::toPercentEncoding(fileName);
}

QByteArray HandlerUpload::severalFilesDisposition(const QString &fileName)
{
    // Control characters would break the header: such a name goes encoded.
    if (hasControlChars(fileName))
        return singleFileDisposition(fileName);
    // Other names go raw as UTF-8.
    return "attachment; filename=" + fileName.toUtf8();
}

void HandlerUpload::sendFile()
{
    if (ended_ || failed_ || stopped_)
        return;
    setArchiveChange(false);
    // total_ is the sum of the file sizes: with files of 300 and 700 bytes, progress is shown out
    // of 1000.
    total_ = 0;
    for (const QString &f : files_)
        total_ += QFileInfo(f).size();
    if (files_.size() == 1) {
        sendOne(true);
        return;
    }
    // The loop stops once a sendOne has failed, so no further requests start.
    for (int i = 0; i < kMaxInFlight && !files_.isEmpty() && !failed_; ++i)
        sendOne(false);
}

void HandlerUpload::uploadFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    running_.remove(reply);
    // The manager served only this reply, so it is freed with it.
    if (QObject *m = reply->manager()) {
        managers_.removeAll(m);
        m->deleteLater();
    }
    if (ended_ || failed_)
        return;
    const int code = replyError(reply);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (code != QNetworkReply::NoError || !successStatus(status))
        qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << code << "status" << status << reply->errorString()
                                 << reply->readAll() << reply->rawHeaderPairs();
    fileEnded(code, status, pryx::net::failureText(reply));
}

void HandlerUpload::calcUploadProgress(qlonglong sent, qlonglong)
{
    if (ended_ || failed_)
        return;
    // A report of 0 does not reset a reply's count, so the sum never drops back. With replies at
    // 300 and 500, the job shows 800.
    if (sent != 0)
        progress_[sender()] = sent;
    qint64 sum = 0;
    for (qint64 v : qAsConst(progress_))
        sum += v;
    uploaded_ = sum;
    emit uploadProgress(uploaded_, total_);
}

void HandlerUpload::uploadProg(qlonglong sent, qlonglong total)
{
    // Keeps the largest counts the worker has reported, compared as unsigned.
    if (quint64(sent) > quint64(uploaded_))
        uploaded_ = sent;
    if (quint64(total) > quint64(total_))
        total_ = total;
    emit uploadProgress(uploaded_, total_);
}

void HandlerUpload::setArchiveProgress(qlonglong prog, qlonglong total)
{
    uploaded_ = prog;
    total_ = total;
    emit uploadProgress(uploaded_, total_);
}

void HandlerUpload::setArchiveChange(bool archiving) { archiving_ = archiving; }

bool HandlerUpload::fallsBackToService()
{
    // Only the FTP and Dropbox targets have a fallback setting; other targets have none.
    Setting *s = Setting::instance();
    return (target_ == TargetFtp && s->flag(QStringLiteral("is_ftp_error_upload_pryx")))
           || (target_ == TargetDropbox && s->flag(QStringLiteral("is_dropbox_error_upload_pryx")));
}

void HandlerUpload::checkFeaturesError()
{
    qCDebug(pryx::lcNetwork) << Q_FUNC_INFO
                             << Setting::instance()->getValue(QStringLiteral("is_ftp_error_upload_pryx"));
    if (fallsBackToService())
        initPryxUpload();
}

void HandlerUpload::workerError(const QString &text)
{
    if (ended_ || stopped_)
        return;
    // The job is not ended here: initPryxUpload starts the same files again against the web
    // service.
    if (fallsBackToService()) {
        // The worker's error is told; the files go on to the web service.
        emit error(text);
        checkFeaturesError();
        return;
    }
    fail(text);
}

void HandlerUpload::rememberLink(const QString &link) { announcedLink_ = link; }

void HandlerUpload::uploadComplete()
{
    if (ended_ || stopped_)
        return;
    ended_ = true;
    dropCaptureFile();
    emit uploadComplete(this);
}

void HandlerUpload::fail(const QString &text)
{
    // Once the job has ended, a later failure is dropped, so each job reports one outcome.
    if (ended_)
        return;
    failed_ = true;
    abortRequests();
    // A failed screen capture carries its file, so the receiver can offer to keep it.
    if (captureFile_.isEmpty())
        emit error(text);
    else
        emit captureNotUploaded(text, captureFile_);
    finishFailed();
}

void HandlerUpload::failOffline()
{
    if (ended_)
        return;
    failed_ = true;
    abortRequests();
    emit internetNotAvailable(captureFile_);
    finishFailed();
}

void HandlerUpload::finishFailed()
{
    if (ended_)
        return;
    ended_ = true;
    emit uploadFailed(this);
}

void HandlerUpload::abortRequests()
{
    // Disconnect first: an aborted reply reports nothing more to this job.
    for (QObject *m : qAsConst(managers_)) {
        m->disconnect(this);
        for (QNetworkReply *r : m->findChildren<QNetworkReply *>()) {
            r->disconnect(this);
            if (r->isRunning())
                r->abort();
        }
        // Not deleted here: a manager may still be delivering the reply that
        // led to this call, further up the stack. The managers go with the
        // job.
    }
    managers_.clear();
    // With running_ emptied, no later fileEnded sees the job as done.
    running_.clear();
}

void HandlerUpload::stopUpload()
{
    // A stop already waiting for the zip or the thread is not started again.
    if (ended_ || stopPending_)
        return;
    abortRequests();
    stopped_ = true;
    if (archiveTask_)
        archiveTask_->stop = true;
    if (archiveWatcher_ && archiveWatcher_->isRunning()) {
        stopPending_ = true;     // archiveEnded() finishes the stop
        return;
    }
    // A worker that ends at once on cancel is waited for right here, and the stop finishes in this
    // call.
    if (worker_ && worker_->endsAtOnceWhenCancelled()) {
        // A cancelled transfer ends at once, like an aborted reply.
        worker_->cancel();
        worker_->wait();
        finishStopped();
        return;
    }
    if (worker_) {
        // Connected before the look: a thread that ends right after it still
        // ends the job (finishStopped runs once).
        connect(worker_, &QThread::finished, this, &HandlerUpload::finishStopped,
                Qt::UniqueConnection);
        if (worker_->isRunning()) {
            // Otherwise the thread's finished signal finishes the stop, and stopPending_ blocks a
            // second stop meanwhile.
            stopPending_ = true;
            worker_->cancel();
            return;
        }
    }
    finishStopped();
}

void HandlerUpload::finishStopped()
{
    if (ended_)
        return;
    ended_ = true;
    dropCaptureFile();
    emit uploadStoped(this);
}

// The capture file the program wrote for this upload is not kept once it
// went up or the upload was stopped; after a failure it waits for the
// answer to its save question. A file outside the temporary folder is
// never the job's to remove.
void HandlerUpload::dropCaptureFile()
{
    if (captureFile_.isEmpty())
        return;
    const QFileInfo file(captureFile_);
    // Compared through canonical paths, so another spelling of the temporary folder still matches.
    if (file.absoluteDir().canonicalPath() != QDir(pryx::tmpPath()).canonicalPath())
        return;
    // A failed removal is logged only when the file is still there.
    if (!QFile::remove(file.absoluteFilePath()) && file.exists())
        qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << "not removed:" << captureFile_;
}

QUrl HandlerUpload::shareUrl(int afterAction, const QString &link)
{
    const QString url = shareUrlFor(afterAction, link);
    // An empty URL gives an invalid QUrl; any other is parsed in tolerant mode.
    return url.isEmpty() ? QUrl() : QUrl(url, QUrl::TolerantMode);
}

void HandlerUpload::shareLink()
{
    // Opens the link the web service returned in initFinished.
    pryx::openShareUrl(alternateLink_, afterAction_);
}

QString HandlerUpload::errorText(int code)
{
    // The codes are QNetworkReply::NetworkError values, and any other code gets the fallback text.
    switch (code) {
    case 0: return tr("No error");
    case 1: return tr("Connection refused");
    case 2: return tr("Remote host closed");
    case 3: return tr("Host not found");
    case 4: return tr("Timeout");
    case 5: return tr("Operation canceled");
    case 6: return tr("Ssl handshake failed");
    case 7: return tr("Temporary network failure");
    case 99: return tr("Unknown network");
    case 101: return tr("Proxy connection refused");
    case 102: return tr("Proxy connection closed");
    case 103: return tr("Proxy not found");
    case 104: return tr("Proxy timeout");
    case 105: return tr("Proxy authentication required");
    case 199: return tr("Unknown proxy");
    case 201: return tr("Content access denied");
    case 202: return tr("Content operation not permitted");
    case 203: return tr("Content not found");
    case 204: return tr("Authentication required");
    case 205: return tr("Content re send");
    case 299: return tr("Unknown content");
    case 301: return tr("Protocol unknown");
    case 302: return tr("Protocol invalid operation");
    case 399: return tr("ProtocolFailure");
    default: return tr("Uncknown error");
    }
}
