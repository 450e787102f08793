#include "network/curlupload.h"

#include "core/base/paths.h"
#include "network/sftpknownhosts.h"
#include "network/uploadarchive.h"
#include "platform/privatedir.h"
#include "network/networklog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <curl/curl.h>

#include <cinttypes>
#include <cstdio>
#include <mutex>

namespace pryx {

namespace {

std::atomic<int> g_debug{-1};

void globalInit()
{
    // Once per process: curl_global_cleanup while another job's thread still
    // transfers would pull the ground from under it.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

QString tr(const char *context, const char *text)
{
    return QCoreApplication::translate(context, text);
}

const char *contextOf(CurlProtocol protocol)
{
    return protocol == CurlProtocol::Ftp ? "HandleFTPUpload" : "HandleSFTPUpload";
}

void trace(const QByteArray &line)
{
    qCDebug(pryx::lcNetwork).noquote() << QString::fromUtf8(line);
}

int debugCallback(CURL *, curl_infotype type, char *data, size_t size, void *)
{
    const char *prefix = nullptr;
    switch (type) {
    case CURLINFO_TEXT: prefix = "* "; break;
    case CURLINFO_HEADER_IN: prefix = "< "; break;
    case CURLINFO_HEADER_OUT: prefix = "> "; break;
    default: return 0;
    }
    const QList<QByteArray> lines = QByteArray(data, int(size)).split('\n');
    for (QByteArray line : lines) {
        while (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        // The FTP login line carries the password in clear.
        if (type == CURLINFO_HEADER_OUT && line.toUpper().startsWith("PASS "))
            line = "PASS ****";
        trace(prefix + line);
    }
    return 0;
}

size_t discardCallback(char *, size_t size, size_t count, void *)
{
    return size * count;
}

// The server's host key, checked against the trusted keys before any
// password is sent.
struct KeyCheck {
    QString host;
    int port = 22;
    bool mismatch = false;
};

int hostKeyCallback(void *clientp, int, const char *key, size_t length)
{
    auto *check = static_cast<KeyCheck *>(clientp);
    const HostKeyMatch m = trustHostKey(knownHostsPath(), check->host, check->port,
                                        QByteArray(key, int(length)));
    if (m == HostKeyMatch::Changed) {
        check->mismatch = true;
        return CURLKHMATCH_MISMATCH;
    }
    return CURLKHMATCH_OK;
}

// Options shared by the transfer and the connection check.
void applyCommon(CURL *h, CurlProtocol protocol, const QString &user, const QString &password,
                 const QString &host, int port, bool verbose, char *errorBuffer,
                 KeyCheck *keyCheck)
{
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, protocol == CurlProtocol::Ftp ? "ftp" : "sftp");
    curl_easy_setopt(h, CURLOPT_PORT, long(effectivePort(protocol, port)));
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    if (verbose) {
        curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, debugCallback);
        curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
    }
    if (!user.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_USERNAME, user.toUtf8().constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, password.toUtf8().constData());
    }
    if (protocol == CurlProtocol::Sftp) {
        pryx::platform::ensurePrivateDir(dataPath());
        keyCheck->host = host;
        keyCheck->port = effectivePort(protocol, port);
        curl_easy_setopt(h, CURLOPT_SSH_HOSTKEYFUNCTION, hostKeyCallback);
        curl_easy_setopt(h, CURLOPT_SSH_HOSTKEYDATA, keyCheck);
    }
}

QString curlErrorText(CURLcode code, const char *errorBuffer)
{
    QString text = QString::fromUtf8(curl_easy_strerror(code));
    const QString detail = QString::fromUtf8(errorBuffer).trimmed();
    if (!detail.isEmpty() && detail != text)
        text += QStringLiteral(" (") + detail + QStringLiteral(")");
    return text;
}

struct ReadContext {
    QFile *file = nullptr;
    CurlUploadCounters *counters = nullptr;
    const std::atomic<bool> *cancel = nullptr;
    bool verbose = false;
};

size_t readCallback(char *buffer, size_t size, size_t count, void *userdata)
{
    auto *ctx = static_cast<ReadContext *>(userdata);
    if (ctx->cancel->load())
        return CURL_READFUNC_ABORT;
    const qint64 n = ctx->file->read(buffer, qint64(size * count));
    if (n < 0)
        return CURL_READFUNC_ABORT;
    ctx->counters->sent += n;
    if (ctx->verbose) {
        char line[64];
        std::snprintf(line, sizeof line, "*** We read %" PRId64 " bytes from file", std::int64_t(n));
        trace(line);
    }
    return size_t(n);
}

// The path of a remote file as an SFTP quote command takes it: relative
// paths start, like the upload URL's "/~/", in the login folder.
QByteArray quotedRemotePath(const RemoteFolder &folder, const QString &name)
{
    QString full = folder.path.isEmpty() ? name : folder.path + "/" + name;
    if (folder.absolute)
        full.prepend(QLatin1Char('/'));
    QByteArray p = full.toUtf8();
    p.replace('\\', "\\\\");
    p.replace('"', "\\\"");
    return '"' + p + '"';
}

// "scheme://host[:port]/": the port only when it is not the protocol's own.
QString serverUrl(CurlProtocol protocol, const QString &host, int port)
{
    QString h = host;
    if (h.contains(QLatin1Char(':')) && !h.startsWith(QLatin1Char('[')))
        h = "[" + h + "]";
    QString url = schemeOf(protocol) + "://" + h;
    const int p = effectivePort(protocol, port);
    if (p != effectivePort(protocol, 0))
        url += ":" + QString::number(p);
    return url + "/";
}

// The folder part of a URL, ending with "/" (or empty for the FTP login
// folder). FTP paths start in the login folder, a leading "/" (an empty first
// step) goes to the root; SFTP paths start at the root, "~/" in the login
// folder.
QString folderUrlPath(CurlProtocol protocol, const RemoteFolder &folder)
{
    QString path = encodePath(folder.path);
    if (!path.isEmpty())
        path += QLatin1Char('/');
    if (protocol == CurlProtocol::Ftp)
        return folder.absolute ? "/" + path : path;
    return folder.absolute ? path : "~/" + path;
}

} // namespace

bool curlDebug()
{
    int v = g_debug.load();
    if (v < 0) {
        v = QCoreApplication::instance()
                    && QCoreApplication::arguments().contains(QStringLiteral("-debug"))
                ? 1
                : 0;
        int expected = -1;
        g_debug.compare_exchange_strong(expected, v);
        v = g_debug.load();
    }
    return v == 1;
}

void setCurlDebug(bool on) { g_debug = on ? 1 : 0; }

int effectivePort(CurlProtocol protocol, int port)
{
    if (port >= 1)
        return port;
    return protocol == CurlProtocol::Ftp ? 21 : 22;
}

QString schemeOf(CurlProtocol protocol)
{
    return protocol == CurlProtocol::Ftp ? QStringLiteral("ftp") : QStringLiteral("sftp");
}

QString encodePath(const QString &path)
{
    QStringList parts = path.split(QLatin1Char('/'));
    for (QString &part : parts)
        part = QString::fromLatin1(QUrl::toPercentEncoding(part));
    return parts.join(QLatin1Char('/'));
}

RemoteFolder remoteFolder(const QString &folder)
{
    RemoteFolder r;
    QString path = folder;
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path.remove(0, 1);
    else
        r.absolute = path.startsWith(QLatin1Char('/'));
    QStringList steps = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    r.path = steps.join(QLatin1Char('/'));
    return r;
}

QString transferUrl(CurlProtocol protocol, const QString &host, int port, const QString &path,
                    const QString &fileName)
{
    return serverUrl(protocol, host, port) + folderUrlPath(protocol, remoteFolder(path))
           + QString::fromLatin1(QUrl::toPercentEncoding(fileName));
}

QString uploadLink(const QString &baseUrl, const QString &url, const QString &fileName)
{
    if (baseUrl.isEmpty())
        return url;
    QString base = baseUrl;
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + "/" + QString::fromLatin1(QUrl::toPercentEncoding(fileName));
}

QString checkUrl(CurlProtocol protocol, const QString &host, int port, const QString &path)
{
    return serverUrl(protocol, host, port) + folderUrlPath(protocol, remoteFolder(path));
}

namespace {

// The file a job sends: its one file as it is, or the zip of its entries.
struct FileToSend {
    QString path;
    QString name;
};

// Announces the link, then zips several entries, an asked-for archive or a
// folder into one file. False when the zip failed or was canceled; the
// result then says which.
bool prepareFile(CurlProtocol protocol, const CurlUploadParams &params,
                 const CurlUploadEvents &events, const std::atomic<bool> &cancel,
                 FileToSend *send, CurlUploadResult *result)
{
    const bool zipped = params.files.size() > 1 || params.archive
                        || QFileInfo(params.files.first()).isDir();
    if (zipped) {
        events.archiveChange(true);
        send->path = archiveFileName(params.files);
    } else {
        send->path = params.files.first();
    }
    send->name = QFileInfo(send->path).fileName();
    const QString url = transferUrl(protocol, params.host, params.port, params.path, send->name);
    result->link = uploadLink(params.baseUrl, url, send->name);
    events.readyLink(result->link);
    if (!zipped)
        return true;

    events.archiveProgress(0, 100);
    QString zipError;
    const bool ok = writeZipArchive(
        send->path, params.files,
        [&](qint64 done, qint64 total) {
            events.archiveProgress(total > 0 ? done * 100 / total : 100, 100);
        },
        [&] { return cancel.load(); }, &zipError);
    events.archiveChange(false);
    if (!ok) {
        if (cancel.load())
            result->status = CurlUploadResult::Canceled;
        else
            result->error = tr(contextOf(protocol), "Could not build the archive: %1").arg(zipError);
    }
    return ok;
}

// The commands run after the transfer: the file goes under a temporary name
// (sentName) and is renamed when it is complete, so a broken transfer never
// leaves a part of it under its own name. A file of that name is removed
// first (an SFTP rename does not replace one, nor do some FTP servers).
struct curl_slist *postTransferCommands(CurlProtocol protocol, const QString &path,
                                        const QString &name, QString *sentName)
{
    struct curl_slist *post = nullptr;
    *sentName = name + ".part";
    if (protocol == CurlProtocol::Sftp) {
        const RemoteFolder folder = remoteFolder(path);
        post = curl_slist_append(post, ("*rm " + quotedRemotePath(folder, name)).constData());
        post = curl_slist_append(post, ("rename " + quotedRemotePath(folder, *sentName) + " "
                                        + quotedRemotePath(folder, name))
                                           .constData());
    } else {
        // FTP commands run in the folder of the URL.
        post = curl_slist_append(post, ("*DELE " + name).toUtf8().constData());
        post = curl_slist_append(post, ("RNFR " + *sentName).toUtf8().constData());
        post = curl_slist_append(post, ("RNTO " + name).toUtf8().constData());
    }
    return post;
}

// Deletes what a failed or stopped FTP transfer left under its temporary
// name, on a connection of its own; a server that is gone or refuses keeps
// it (the next upload of the name replaces it).
void removePartialFtpFile(const CurlUploadParams &params, const QString &partName)
{
    CURL *h = curl_easy_init();
    if (!h)
        return;
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    KeyCheck keyCheck;
    struct curl_slist *post = curl_slist_append(nullptr, ("DELE " + partName).toUtf8().constData());
    curl_easy_setopt(h, CURLOPT_URL,
                     checkUrl(CurlProtocol::Ftp, params.host, params.port, params.path)
                         .toUtf8()
                         .constData());
    applyCommon(h, CurlProtocol::Ftp, params.user, params.password, params.host, params.port,
                params.verbose, errorBuffer, &keyCheck);
    // Into the folder, the one command, no listing.
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(h, CURLOPT_POSTQUOTE, post);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 3L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, 6L);
    const CURLcode code = curl_easy_perform(h);
    qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << partName
                             << (code == CURLE_OK ? QStringLiteral("removed")
                                                  : curlErrorText(code, errorBuffer));
    curl_easy_cleanup(h);
    curl_slist_free_all(post);
}

// Everything one transfer hands to libcurl's callbacks and reads back.
struct Transfer {
    CURL *easy = nullptr;
    struct curl_slist *post = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    KeyCheck keyCheck;
    ReadContext read;
};

void configureTransfer(Transfer &t, CurlProtocol protocol, const CurlUploadParams &params,
                       const QString &sendUrl, qint64 size)
{
    CURL *easy = t.easy;
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, readCallback);
    curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(easy, CURLOPT_URL, sendUrl.toUtf8().constData());
    curl_easy_setopt(easy, CURLOPT_POSTQUOTE, t.post);
    curl_easy_setopt(easy, CURLOPT_READDATA, &t.read);
    applyCommon(easy, protocol, params.user, params.password, params.host, params.port,
                params.verbose, t.errorBuffer, &t.keyCheck);
    curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
    // A server that stops answering ends the job instead of hanging it.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, 60L);
}

// Errors of a transfer whose connection ended under it.
bool connectionBroke(CURLcode code)
{
    return code == CURLE_SSH || code == CURLE_SEND_ERROR || code == CURLE_RECV_ERROR
        || code == CURLE_PARTIAL_FILE || code == CURLE_GOT_NOTHING;
}

struct LoopOutcome {
    CURLMcode code = CURLM_OK;
    bool canceled = false;
};

// Drives the transfer until it ends, the multi interface fails or the job is
// canceled, reporting the progress at most every 100 ms.
LoopOutcome runTransferLoop(CURLM *multi, bool verbose, const CurlUploadEvents &events,
                            const CurlUploadCounters &counters, const std::atomic<bool> &cancel)
{
    LoopOutcome loop;
    int running = 0;
    QElapsedTimer sinceReport;
    sinceReport.start();
    qint64 reported = -1;
    loop.code = curl_multi_perform(multi, &running);
    while (running && loop.code == CURLM_OK) {
        if (cancel.load()) {
            loop.canceled = true;
            break;
        }
        // Wait at most 200 ms, so that a cancel is seen soon.
        long timeoutMs = -1;
        curl_multi_timeout(multi, &timeoutMs);
        if (timeoutMs < 0 || timeoutMs > 200)
            timeoutMs = 200;
        loop.code = curl_multi_wait(multi, nullptr, 0, int(timeoutMs), nullptr);
        if (loop.code != CURLM_OK) {
            if (verbose)
                trace("error upload: curl_multi_wait failed, code " + QByteArray::number(int(loop.code)));
            break;
        }
        loop.code = curl_multi_perform(multi, &running);
        const qint64 sent = counters.sent.load();
        if (sent != reported && sinceReport.elapsed() >= 100) {
            events.uploadProgress(sent, counters.size.load());
            reported = sent;
            sinceReport.restart();
        }
    }
    return loop;
}

// What the ended transfer comes to: canceled, failed with its text, or
// completed with a last progress report. Returns libcurl's result of the
// transfer (CURLE_OK when it did not end by itself).
CURLcode transferOutcome(CURLM *multi, const Transfer &t, const LoopOutcome &loop,
                         CurlProtocol protocol, const CurlUploadEvents &events,
                         const CurlUploadCounters &counters, const std::atomic<bool> &cancel,
                         CurlUploadResult *result)
{
    const char *ctx = contextOf(protocol);
    const bool loopFailed = loop.code != CURLM_OK && !loop.canceled;
    CURLcode code = CURLE_OK;
    bool done = false;
    int queued = 0;
    while (CURLMsg *msg = curl_multi_info_read(multi, &queued)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == t.easy) {
            code = msg->data.result;
            done = true;
        }
    }
    if (loop.canceled || cancel.load()) {
        result->status = CurlUploadResult::Canceled;
    } else if (loopFailed || !done) {
        result->error = tr(ctx, protocol == CurlProtocol::Ftp ? "FTP upload failed: %1"
                                                              : "SFTP upload failed: %1")
                            .arg(QString::fromUtf8(curl_multi_strerror(loop.code)));
    } else if (code != CURLE_OK && t.keyCheck.mismatch) {
        result->error = hostKeyChangedText(t.keyCheck.host, t.keyCheck.port);
    } else if (code != CURLE_OK && protocol == CurlProtocol::Sftp && counters.sent.load() > 0
               && connectionBroke(code)) {
        // libssh2 gives no more than "Error in the SSH layer" when the
        // server goes away under a transfer.
        result->error = QCoreApplication::translate("HandleSFTPUpload",
                                                    "SFTP upload failed: the connection to %1 was lost (%2)")
                            .arg(t.keyCheck.host + QLatin1Char(':') + QString::number(t.keyCheck.port),
                                 curlErrorText(code, t.errorBuffer));
    } else if (code != CURLE_OK) {
        result->error = tr(ctx, protocol == CurlProtocol::Ftp ? "FTP upload failed: %1"
                                                              : "SFTP upload failed: %1")
                            .arg(curlErrorText(code, t.errorBuffer));
    } else {
        events.uploadProgress(counters.sent.load(), counters.size.load());
        result->status = CurlUploadResult::Completed;
    }
    return code;
}

} // namespace

CurlUploadResult runCurlUpload(CurlProtocol protocol, const CurlUploadParams &params,
                               const CurlUploadEvents &events, CurlUploadCounters &counters,
                               const std::atomic<bool> &cancel)
{
    const char *ctx = contextOf(protocol);
    CurlUploadResult result;
    if (params.files.isEmpty()) {
        result.error = tr(ctx, "There is no file to upload");
        return result;
    }
    FileToSend send;
    if (!prepareFile(protocol, params, events, cancel, &send, &result))
        return result;

    const QFileInfo info(send.path);
    QFile file(send.path);
    if (!info.exists() || !file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("Couldnt open file ") + QDir::toNativeSeparators(send.path);
        return result;
    }
    counters.size = info.size();

    globalInit();
    CURLM *multi = curl_multi_init();
    Transfer t;
    t.easy = curl_easy_init();
    if (!multi || !t.easy) {
        if (t.easy)
            curl_easy_cleanup(t.easy);
        if (multi)
            curl_multi_cleanup(multi);
        result.error = tr(ctx, "Could not start the transfer library");
        return result;
    }

    QString sentName;
    t.post = postTransferCommands(protocol, params.path, send.name, &sentName);
    t.read = ReadContext{&file, &counters, &cancel, params.verbose};
    configureTransfer(t, protocol, params,
                      transferUrl(protocol, params.host, params.port, params.path, sentName),
                      info.size());
    curl_multi_add_handle(multi, t.easy);

    const LoopOutcome loop = runTransferLoop(multi, params.verbose, events, counters, cancel);
    const CURLcode code = transferOutcome(multi, t, loop, protocol, events, counters, cancel, &result);

    curl_multi_remove_handle(multi, t.easy);
    curl_easy_cleanup(t.easy);
    curl_multi_cleanup(multi);
    curl_slist_free_all(t.post);
    file.close();
    // Bytes went out, or the finished file could not be renamed: the server
    // may hold the temporary file.
    if (protocol == CurlProtocol::Ftp && result.status != CurlUploadResult::Completed
        && (counters.sent.load() > 0 || code == CURLE_QUOTE_ERROR))
        removePartialFtpFile(params, sentName);
    return result;
}

QString checkCurlConnection(CurlProtocol protocol, const QString &user, const QString &password,
                            const QString &host, const QString &path, int port, bool verbose,
                            int timeoutSeconds)
{
    globalInit();
    CURL *h = curl_easy_init();
    if (!h)
        return tr(contextOf(protocol), "Could not start the transfer library");
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    KeyCheck keyCheck;
    curl_easy_setopt(h, CURLOPT_URL, checkUrl(protocol, host, port, path).toUtf8().constData());
    applyCommon(h, protocol, user, password, host, port, verbose, errorBuffer, &keyCheck);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, long(timeoutSeconds));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, discardCallback);
    const CURLcode code = curl_easy_perform(h);
    curl_easy_cleanup(h);
    if (code == CURLE_OK)
        return QString();
    if (keyCheck.mismatch)
        return hostKeyChangedText(keyCheck.host, keyCheck.port);
    return QString::fromUtf8(curl_easy_strerror(code));
}

} // namespace pryx
