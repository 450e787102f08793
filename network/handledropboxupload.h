#pragma once
// One Dropbox upload job's worker thread: zips the files when needed,
// uploads the file to the Dropbox root inside its own event loop, asks for a
// shared link and hands it to the job after the transfer. The thread's end
// completes the job unless it reported an error.

#include <QMutex>
#include <QPointer>

#include <atomic>
#include <functional>

#include "network/dropboxauth.h"
#include "network/uploadworker.h"

class QEventLoop;

class HandleDropboxUpload : public UploadWorker
{
    Q_OBJECT
public:
    explicit HandleDropboxUpload(QObject *parent = nullptr);
    // Stops a running transfer and waits for the thread.
    ~HandleDropboxUpload() override;

    // The account whose token the next upload uses (read on the GUI thread
    // when upload is called).
    void setAccount(DropboxAuth *account) { account_ = account; }
    DropboxAuth *account() const { return account_; }

    // The program's Dropbox account object (made on first use) through the
    // lookup the program installs at start; null without one. GUI thread.
    static DropboxAuth *installedAccount();
    static void setAccountLookup(std::function<DropboxAuth *()> lookup);

    // Copies the files, the flags and the account's token, then starts the
    // thread (GUI thread).
    void upload(QStringList files, bool archive, int afterAction);
    // Takes the program's account (on the GUI thread, so the thread never
    // makes it) and uploads.
    void startJob(const QStringList &files, bool archive, int afterAction) override;
    // Ends a running transfer; thread-safe. A stopped job emits no error and
    // no link.
    void cancel() override;

    QString link() const { return link_; }

public slots:
    void uploadProg(qlonglong upload, qlonglong total);
    void sharedLinkReceived(QString link);

signals:
    // Dropbox refused this token: the account must be authorised again.
    void authorizationRejected(QString token);

protected:
    void run() override;

private:
    // The one file the thread sends: the job's file, or the zip of its
    // entries; false when zipping failed or was stopped.
    bool fileToSend(QString *fileName);
    // Uploads the file and asks for its shared link inside the thread's own
    // event loop; false when stopped or failed (the error is reported).
    bool uploadAndShare(const QString &fileName, QString *link);
    void fail(const QString &text);
    // The file is in Dropbox but has no link: said to the user, the job
    // still completes (nothing is lost).
    void linkFailed(const QString &storedName, const QString &reason);
    void ended();

    QStringList files_;
    qint64 maxTotal_ = 0;
    qint64 maxSent_ = 0;
    int afterAction_ = 0;
    QString link_;
    bool archive_ = false;

    QPointer<DropboxAuth> account_;
    QString token_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> failed_{false};
    QMutex loopMutex_;
    QEventLoop *loop_ = nullptr;
};
