/*
 * Uploads one file with an HTTP PUT through libcurl in the worker's run and reports progress and
 * the end as signals. run opens the file and builds a Transfer that the read, write and progress
 * callbacks share through curl's user pointer. It then drives the transfer through a multi handle,
 * so that cancel can wake it. cancel sets cancelled_, which the callbacks and the perform loop
 * check. A cancelled run emits nothing; any other end emits transferEnded once, with a
 * QNetworkReply error, the HTTP status, and either curl's error text or the reply's first bytes.
 */
#include "network/serviceputworker.h"

#include "network/networklog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutexLocker>
#include <QNetworkReply>

#include <curl/curl.h>

#include <cstdio>
#include <functional>

namespace {

constexpr long kBufferSize = 512 * 1024;
constexpr qint64 kProgressStep = 1 << 20;   // bytes between two progress reports
constexpr qint64 kProgressMs = 100;          // or this long

// State of one transfer, on run's stack; reported is the last byte count sent out, -1 before the
// first.
struct Transfer {
    ServicePutWorker *worker = nullptr;
    std::atomic<bool> *cancelled = nullptr;
    FILE *file = nullptr;
    QByteArray body;
    qint64 reported = -1;
    QElapsedTimer sinceReport;
};

size_t readBody(char *buf, size_t size, size_t n, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    if (t->cancelled->load())
        return CURL_READFUNC_ABORT;
    // 0 at end of file ends the body; 0 with a stream error aborts the transfer instead.
    const size_t got = std::fread(buf, 1, size * n, t->file);
    if (got == 0 && std::ferror(t->file))
        return CURL_READFUNC_ABORT;
    return got;
}

size_t keepReply(char *data, size_t size, size_t n, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t len = size * n;
    // Only for the diagnostics of a failure: the first 64 KiB.
    if (t->body.size() < 65536)
        t->body.append(data, int(qMin<size_t>(len, size_t(65536 - t->body.size()))));
    return len;
}

int progress(void *user, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow)
{
    auto *t = static_cast<Transfer *>(user);
    // A nonzero return makes curl abort the transfer.
    if (t->cancelled->load())
        return 1;
    const qint64 now = qint64(ulnow);
    // Reports only when the count moved and 1 MiB, or 100 ms, has passed since the last report, or
    // the upload has just completed. With 2 MiB reported, 2.5 MiB after 40 ms is skipped and 3 MiB
    // is sent; a count of 0 waits the 100 ms.
    if (now != t->reported
        && (now - t->reported >= kProgressStep || t->sinceReport.elapsed() >= kProgressMs
            || (ultotal > 0 && ulnow == ultotal))) {
        t->reported = now;
        t->sinceReport.restart();
        emit t->worker->uploadProgress(qlonglong(now), qlonglong(ultotal));
    }
    return 0;
}

int networkError(CURLcode rc)
{
    // Codes not listed, an abort among them, become UnknownNetworkError.
    switch (rc) {
    case CURLE_OK:
        return QNetworkReply::NoError;
    case CURLE_COULDNT_CONNECT:
        return QNetworkReply::ConnectionRefusedError;
    case CURLE_COULDNT_RESOLVE_HOST:
        return QNetworkReply::HostNotFoundError;
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QNetworkReply::ProxyNotFoundError;
    case CURLE_OPERATION_TIMEDOUT:
        return QNetworkReply::TimeoutError;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ENGINE_INITFAILED:
        return QNetworkReply::SslHandshakeFailedError;
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
        return QNetworkReply::RemoteHostClosedError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

// The request's headers, in order, and none of curl's own beyond them.
curl_slist *requestHeaders(const ServicePutWorker::Request &request)
{
    curl_slist *headers = nullptr;
    for (const auto &hv : request.headers)
        headers = curl_slist_append(headers, (hv.first + ": " + hv.second).constData());
    // A header with nothing after its colon removes curl's own: no "Expect: 100-continue" wait
    // before the body, and no default Accept.
    headers = curl_slist_append(headers, "Expect:");
    headers = curl_slist_append(headers, "Accept:");
    return headers;
}

// The PUT of the file's size bytes, verified against the request's
// authorities, with its stall limit.
void configure(CURL *h, const ServicePutWorker::Request &request, Transfer &t, curl_slist *headers,
               char *error, curl_blob *ca, long size)
{
    curl_easy_setopt(h, CURLOPT_URL, request.url.constData());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // "*" uses no proxy for any host, whatever the environment sets.
    curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
    curl_easy_setopt(h, CURLOPT_READFUNCTION, readBody);
    curl_easy_setopt(h, CURLOPT_READDATA, &t);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, keepReply);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(h, CURLOPT_UPLOAD_BUFFERSIZE, kBufferSize);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // The blob is NOCOPY, so caPem must live until the transfer ends, which it does as part of
    // request_.
    if (!request.caPem.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, ca);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    // A stall is under 1 byte/s for the limit in whole seconds, at least 1: 2500 ms gives 2 s and
    // 500 ms gives 1 s. Connecting gets the full limit in ms; 0 or less sets no limits.
    if (request.stallTimeoutMs > 0) {
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, long(qMax(1, request.stallTimeoutMs / 1000)));
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(request.stallTimeoutMs));
    }
}

// Runs the transfer through the multi interface, so that a cancel wakes the
// wait at once; publish hands the multi handle to cancel() while it runs
// (null after).
CURLcode perform(CURL *h, const std::atomic<bool> &cancelled,
                 const std::function<void(CURLM *)> &publish)
{
    CURLM *multi = curl_multi_init();
    curl_multi_add_handle(multi, h);
    publish(multi);
    CURLcode rc = CURLE_OK;
    // Ends when curl has nothing running or cancelled_ is set; a failing multi call ends the loop
    // with CURLE_FAILED_INIT.
    for (int running = 1; running && !cancelled.load();) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            rc = CURLE_FAILED_INIT;
            break;
        }
        if (running)
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    int left = 0;
    // After a cancel there may be no DONE message and rc stays CURLE_OK, which run does not
    // report.
    while (CURLMsg *msg = curl_multi_info_read(multi, &left))
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == h)
            rc = msg->data.result;
    // Cleared under multiMutex_ before the handle is freed, so cancel never wakes a freed multi
    // handle.
    publish(nullptr);
    curl_multi_remove_handle(multi, h);
    curl_multi_cleanup(multi);
    return rc;
}

} // namespace

ServicePutWorker::ServicePutWorker(const Request &request, QObject *parent)
    : UploadWorker(parent), request_(request)
{
}

ServicePutWorker::~ServicePutWorker()
{
    cancel();
    wait();
}

void ServicePutWorker::startJob(const QStringList &, bool, int)
{
    // Cleared before start, so a cancel from an earlier job does not stop this one; the arguments
    // are unused because the request came with the constructor.
    cancelled_ = false;
    start();
}

void ServicePutWorker::cancel()
{
    // Set before the lock, so the perform loop sees it once woken; with no transfer running, only
    // the flag changes.
    cancelled_ = true;
    QMutexLocker lock(&multiMutex_);
    if (multi_)
        curl_multi_wakeup(multi_);
}

int ServicePutWorker::errorForStatus(int status)
{
    // 502 and 504 are not listed and give UnknownServerError, 499 gives UnknownContentError, and
    // 2xx, 3xx and 0 give NoError.
    switch (status) {
    case 400:
    case 418:
        return QNetworkReply::ProtocolInvalidOperationError;
    case 401:
        return QNetworkReply::AuthenticationRequiredError;
    case 403:
        return QNetworkReply::ContentAccessDenied;
    case 404:
        return QNetworkReply::ContentNotFoundError;
    case 405:
        return QNetworkReply::ContentOperationNotPermittedError;
    case 407:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409:
        return QNetworkReply::ContentConflictError;
    case 410:
        return QNetworkReply::ContentGoneError;
    case 500:
        return QNetworkReply::InternalServerError;
    case 501:
        return QNetworkReply::OperationNotImplementedError;
    case 503:
        return QNetworkReply::ServiceUnavailableError;
    default:
        if (status > 500)
            return QNetworkReply::UnknownServerError;
        if (status >= 400)
            return QNetworkReply::UnknownContentError;
        return QNetworkReply::NoError;
    }
}

void ServicePutWorker::run()
{
    Transfer t;
    t.worker = this;
    t.cancelled = &cancelled_;
    t.file = std::fopen(QFile::encodeName(request_.file).constData(), "rb");
    if (!t.file) {
        emit transferEnded(QNetworkReply::UnknownNetworkError, 0,
                           QByteArray("cannot read ") + QFile::encodeName(request_.file));
        return;
    }
    std::fseek(t.file, 0, SEEK_END);
    // Taken once, before the upload, as the Content-Length.
    const long size = std::ftell(t.file);
    std::fseek(t.file, 0, SEEK_SET);
    // The file is read once, front to back, in large blocks.
    std::setvbuf(t.file, nullptr, _IONBF, 0);

    CURL *h = curl_easy_init();
    curl_slist *headers = requestHeaders(request_);
    char error[CURL_ERROR_SIZE] = {0};
    curl_blob ca{const_cast<char *>(request_.caPem.constData()), size_t(request_.caPem.size()),
                 CURL_BLOB_NOCOPY};
    configure(h, request_, t, headers, error, &ca, size);
    t.sinceReport.start();
    const CURLcode rc = perform(h, cancelled_, [this](CURLM *multi) {
        QMutexLocker lock(&multiMutex_);
        multi_ = multi;
    });
    long status = 0;
    // Stays 0 when no response came.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(h);
    curl_slist_free_all(headers);
    std::fclose(t.file);
    // Returns without a signal even when the transfer had already ended.
    if (cancelled_.load())
        return;   // stopped: nothing more is reported
    if (rc != CURLE_OK) {
        qCDebug(pryx::lcNetwork) << Q_FUNC_INFO << int(rc) << error;
        emit transferEnded(networkError(rc), int(status), QByteArray(error));
        return;
    }
    // Only a finished transfer is judged by its status; a 4xx or 5xx reply carries up to 64 KiB of
    // the server's body.
    emit transferEnded(errorForStatus(int(status)), int(status), t.body);
}
