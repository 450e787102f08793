/*
 * Runs one Dropbox upload on its own thread. upload() runs on the GUI thread: it copies the files,
 * the flags and the account's token, links the rejection signal to the account and starts run().
 * run() picks the file to send, zipping when needed, and uploadAndShare() then drives a
 * QDropboxFile inside a local event loop until a link or an error arrives. cancel() may come from
 * any thread: it sets the atomic flag and, under loopMutex_, quits the loop if one is registered.
 * Errors go through fail(), which sets failed_, so the thread's end completes only jobs that did
 * not fail.
 */
#include "network/handledropboxupload.h"

#include "network/dropboxapi.h"
#include "network/dropboxauth.h"
#include "network/uploadservices.h"
#include "network/uploadworkersupport.h"
#include "network/networklog.h"

#include "network/uploadarchive.h"

#include <QDebug>
#include <QEventLoop>
#include <QFileInfo>
#include <QMutexLocker>

namespace {
// One lookup for the whole program, held in a function-local static; until setAccountLookup is
// called it is empty and installedAccount returns null.
std::function<DropboxAuth *()> &accountLookup()
{
    static std::function<DropboxAuth *()> lookup;
    return lookup;
}
} // namespace

HandleDropboxUpload::HandleDropboxUpload(QObject *parent) : UploadWorker(parent)
{
    // Queued: the end reaches the GUI thread after everything the thread
    // emitted.
    connect(this, &QThread::finished, this, &HandleDropboxUpload::ended);
}

void HandleDropboxUpload::ended()
{
    // A failed job has already reported its error. A job whose file was stored without a link
    // still completes here.
    if (!failed_)
        emit complete();
}

void HandleDropboxUpload::fail(const QString &text)
{
    // Set before the signal, so ended() sees it when the thread finishes.
    failed_ = true;
    emit error(text);
}

void HandleDropboxUpload::linkFailed(const QString &storedName, const QString &reason)
{
    const QString text = tr("The file \"%1\" is stored in your Dropbox, but its link could not be "
                            "made: %2. No link was copied.")
                             .arg(storedName, reason);
    qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << text;
    // The error window belongs to the GUI thread, where this object lives.
    QMetaObject::invokeMethod(
        this, [text] { pryx::net::services().showError(text); }, Qt::QueuedConnection);
}

void HandleDropboxUpload::setAccountLookup(std::function<DropboxAuth *()> lookup)
{
    accountLookup() = std::move(lookup);
}

DropboxAuth *HandleDropboxUpload::installedAccount()
{
    return accountLookup() ? accountLookup()() : nullptr;
}

HandleDropboxUpload::~HandleDropboxUpload()
{
    // Quits a running transfer's loop, then waits, so the thread never outlives the object.
    cancel();
    wait();
    qCDebug(pryx::lcNetwork) << Q_FUNC_INFO;
}

void HandleDropboxUpload::upload(QStringList files, bool archive, int afterAction)
{
    // A call while the thread runs is ignored, and the running job keeps its files.
    if (isRunning())
        return;
    files_ = files;
    archive_ = archive;
    afterAction_ = afterAction;
    link_.clear();
    // Progress maxima, flags and link are reset for each job.
    maxTotal_ = maxSent_ = 0;
    cancel_ = false;
    failed_ = false;
    // The thread works with its own copy of the token: a logout or a new
    // authorisation on the GUI thread frees nothing it uses.
    token_ = account_ && account_->isAuth() ? account_->accessToken() : QString();
    // UniqueConnection keeps repeated uploads from connecting the signal more than once.
    if (account_)
        connect(this, &HandleDropboxUpload::authorizationRejected, account_.data(),
                &DropboxAuth::authorizationRejected, Qt::UniqueConnection);
    start(QThread::InheritPriority);
}

void HandleDropboxUpload::startJob(const QStringList &files, bool archive, int afterAction)
{
    setAccount(installedAccount());
    upload(files, archive, afterAction);
}

void HandleDropboxUpload::cancel()
{
    // The flag is set first, so a run() that has not reached the loop skips it. A loop already
    // running is quit through its own thread.
    cancel_ = true;
    QMutexLocker lock(&loopMutex_);
    if (loop_)
        QMetaObject::invokeMethod(loop_, &QEventLoop::quit, Qt::QueuedConnection);
}

void HandleDropboxUpload::uploadProg(qlonglong upload, qlonglong total)
{
    // Example: reports of (400, 1000) and then (0, 0) keep showing 400 of 1000.
    maxTotal_ = qMax<qint64>(maxTotal_, total);
    maxSent_ = qMax<qint64>(maxSent_, upload);
    emit uploadProgress(maxSent_, maxTotal_);
    if (maxTotal_ > 0 && maxSent_ == maxTotal_)
        qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << "emit complete()";
}

void HandleDropboxUpload::sharedLinkReceived(QString link) { qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << link; }

void HandleDropboxUpload::run()
{
    // Without a token nothing is sent, and the error goes through fail, so the job does not
    // complete.
    if (token_.isEmpty()) {
        fail(tr("Dropbox account is not auth"));
        return;
    }
    // An empty list ends the thread quietly, and the job completes.
    if (files_.isEmpty())
        return;
    emit startUpload();

    QString file;
    // A stop during zipping ends the thread without an error.
    if (!fileToSend(&file) || cancel_)
        return;
    QString link;
    if (!uploadAndShare(file, &link))
        return;
    emit readyLinkAfterUpload(link);
    // The share step opens a browser, so it runs on the GUI thread; queued
    // before the thread's end reaches the job.
    QMetaObject::invokeMethod(
        this,
        [this, link] {
            // Runs on the thread this object lives in, so link_ is written there and not on the
            // worker thread.
            link_ = link;
            pryx::openShareUrl(link_, afterAction_);
        },
        Qt::QueuedConnection);
}

bool HandleDropboxUpload::fileToSend(QString *fileName)
{
    *fileName = files_.first();
    // One plain file goes as it is; several files, a folder or the archive flag make a zip.
    if (files_.size() == 1 && !archive_ && !QFileInfo(*fileName).isDir())
        return true;
    emit archiveChange(true);
    const QString zipPath = archiveFileName(files_);
    *fileName = zipPath;
    emit archiveProgress(0, 100);
    QString zipError = QStringLiteral("no archive name");
    const bool ok = !zipPath.isEmpty() && writeZipArchive(
        zipPath, files_,
        [this](qint64 done, qint64 total) {
            // Reported as a percent: 250 of 1000 bytes gives 25, and a total of 0 reports 100.
            emit archiveProgress(total > 0 ? done * 100 / total : 100, 100);
        },
        [this] { return cancel_.load(); }, &zipError);
    emit archiveChange(false);
    if (!ok) {
        qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << "zip error" << zipError;
        // A stop is not reported as an error.
        if (!cancel_)
            fail(tr("Could not build the archive: %1").arg(zipError));
        return false;
    }
    return true;
}

bool HandleDropboxUpload::uploadAndShare(const QString &fileName, QString *link)
{
    QEventLoop loop;
    QDropboxAuth auth{QLatin1String(DropboxAuth::appKey), QLatin1String(DropboxAuth::appSecret)};
    auth.setAccessToken(token_);
    QDropboxFile file(&auth);
    // done covers signals that arrive inside upload(), so the loop is not entered for an answer
    // already given.
    bool done = false;
    QString failure;
    // Through the largest-seen counters: the transfer ends with a (0, 0) report.
    connect(&file, &QDropboxFile::uploadProgress, this, &HandleDropboxUpload::uploadProg);
    connect(&file, &QDropboxFile::shareLinkComplete, &loop, [&](const QString &l) {
        *link = l;
        done = true;
        loop.quit();
    });
    connect(&file, &QDropboxFile::error, &loop, [&](const QString &e) {
        failure = e;
        done = true;
        loop.quit();
    });
    {
        QMutexLocker lock(&loopMutex_);
        // Published under the mutex, so cancel() sees either no loop or a live one.
        loop_ = &loop;
    }
    file.setShortUrl(true);
    file.upload(fileName, true);
    if (!done && !cancel_)
        loop.exec();
    {
        QMutexLocker lock(&loopMutex_);
        // Cleared before the loop goes out of scope, so cancel() never quits a freed loop.
        loop_ = nullptr;
    }
    if (cancel_)
        return false;
    // No failure text means the link arrived.
    if (failure.isEmpty())
        return true;
    const QString renew = tr("Dropbox must be authorised again: it no longer accepts this "
                             "program's authorisation (it was revoked or has expired)");
    if (file.authorizationRejected())
        emit authorizationRejected(token_);
    // A stored file is reported through linkFailed, not fail, so the job still completes. A
    // leading slash is dropped from the name, so "/a.zip" shows as "a.zip".
    if (file.fileStored()) {
        const QString name = file.serverDisplayName().isEmpty() ? file.serverFileName()
                                                                : file.serverDisplayName();
        linkFailed(name.mid(name.startsWith(QLatin1Char('/')) ? 1 : 0),
                   file.authorizationRejected() ? renew : file.failureReason());
    } else {
        fail(file.authorizationRejected() ? renew : failure);
    }
    return false;
}
