/*
 * Wraps the object-storage client for one upload and one download by URL. Each call first takes
 * the process-wide clientLock. A ClientSession then runs the client's global set-up and creates a
 * pool; on leaving scope it drops the pool, then releases. The lock covers that whole sequence, so
 * no two calls set up or release the client at the same time. The transfer timeout lives in one
 * atomic shared by every call and is read when each call builds its options.
 */
#include "KOssUtils.h"

#include "KNotestoreLog.h"
#include "KStickerConfig.h"

#include <tw/oss.h>

#include <cstdio>
#include <mutex>

namespace {

std::mutex &clientLock()
{
    // A function-local static, so the mutex exists before its first use from any thread.
    static std::mutex s_lock;
    return s_lock;
}

// Atomic so that setting the timeout on one thread and reading it for a transfer on another do not
// race; the default is 30 000 ms.
std::atomic<long> g_transferTimeoutMs{30000};

// Set-up, pool and release around one call, in that order.
class ClientSession
{
public:
    // Records whether global set-up returned 0; only then does the destructor call the release.
    ClientSession() : m_bInit(tw::oss::globalInit() == 0) {}
    ~ClientSession()
    {
        // The pool goes first, before the global release it depends on.
        m_pPool.reset();
        if (m_bInit)
            tw::oss::globalRelease();
    }
    bool ready()
    {
        // The pool is made on the first ready(). After a failed set-up it stays null, and the &&
        // short-circuit keeps m_pPool->valid() from being reached.
        if (m_bInit && !m_pPool)
            m_pPool = std::make_unique<tw::oss::Pool>();
        return m_bInit && m_pPool->valid();
    }

private:
    bool m_bInit;
    std::unique_ptr<tw::oss::Pool> m_pPool;
};

} // namespace

bool KOssUtils::sendToOss(const std::string &endpoint, const std::string &accessKeyId,
                          const std::string &accessKeySecret, const std::string &bucketName,
                          const std::string &objectKey, const QByteArray &data, const std::atomic<bool> *pStop)
{
    std::lock_guard<std::mutex> lock(clientLock());
    const log4cxx::LoggerPtr log = notestore::logger();
    LOG4CXX_INFO(log, "sendFileToOss objName is:" << objectKey);

    ClientSession session;
    if (!session.ready()) {
        // A client that cannot start fails this upload only; the process goes on.
        LOG4CXX_ERROR(log, "send To OSS  object-storage client set-up failed");
        return false;
    }
    tw::oss::RequestOptions options;
    options.config.endpoint = endpoint;
    options.config.accessKeyId = accessKeyId;
    options.config.accessKeySecret = accessKeySecret;
    options.config.isCname = false;
    options.ctl.connectTimeoutSec = 10;
    options.ctl.dnsCacheTimeoutSec = 60;
    // The timeout is read once per call, so a change made during a transfer applies from the next
    // call.
    options.ctl.totalTimeoutMs = g_transferTimeoutMs;
    options.ctl.stop = pStop;
    // The buffer points into data, which the caller's reference keeps alive until this call
    // returns.
    const tw::oss::BufferRefs body{{data.constData(), size_t(data.size())}};   // read in place

    LOG4CXX_INFO(log, "send To OSS begin send");
    const tw::oss::Status status = tw::oss::putObjectFromBuffer(options, bucketName, objectKey, body);
    if (status.ok()) {
        LOG4CXX_INFO(log, "send To OSS send succeeded");
        return true;
    }
    // The failure is also written to stdout, besides the log lines below.
    std::fputs("put object from buffer failed\n", stdout);
    std::fflush(stdout);
    LOG4CXX_INFO(log, "send To OSS  send failed");
    LOG4CXX_INFO(log, "send To OSS resp_status->code" << status.code);
    // The storage server's answer, and the names the downloaded service configuration gave.
    LOG4CXX_INFO(log, "send To OSS  resp_status->req_id" << notestore::outsideText(status.requestId));
    LOG4CXX_INFO(log, "send To OSS  resp_status->error_msg" << notestore::outsideText(status.errorMessage));
    LOG4CXX_INFO(log, "send To OSS  resp_status->error_code" << notestore::outsideText(status.errorCode));
    LOG4CXX_INFO(log, "send To OSS  strRegion: " << notestore::outsideText(endpoint));
    LOG4CXX_INFO(log, "send To OSS  strBucket: " << notestore::outsideText(bucketName));
    return false;
}

QByteArray KOssUtils::loadFileDataFromOss(const QString &url, const std::atomic<bool> *pStop)
{
    std::lock_guard<std::mutex> lock(clientLock());
    QByteArray result;
    ClientSession session;
    if (!session.ready()) {
        LOG4CXX_ERROR(notestore::logger(), "load form OSS, object-storage client set-up failed");
        return result;
    }
    tw::oss::RequestOptions options;   // no endpoint, no credentials
    options.ctl.totalTimeoutMs = g_transferTimeoutMs;
    options.ctl.stop = pStop;
    // The cap is the same replyLimitBytes used for HTTP replies (4 MiB by default). A larger
    // object yields StatusTooLarge, which is tested before the general failure so it gets its own
    // warning.
    options.ctl.maxReplyBytes = size_t(replyLimitBytes());
    tw::oss::BodyList body;
    const tw::oss::Status status = tw::oss::getObjectToBufferByUrl(options, url.toStdString(), body);
    if (status.code == tw::oss::StatusTooLarge) {
        LOG4CXX_WARN(notestore::logger(), "load form OSS: reply larger than " << options.ctl.maxReplyBytes
                                                                             << " bytes, not taken");
        return result;
    }
    if (!status.ok()) {
        LOG4CXX_INFO(notestore::logger(), "load form OSS, get object to buffer failed");
        return result;
    }
    // Chunk sizes are summed first so the result is allocated once before the chunks are appended.
    qsizetype total = 0;
    for (const std::string &b : body)
        total += qsizetype(b.size());
    result.reserve(int(total));
    for (const std::string &b : body)
        result.append(b.data(), int(b.size()));
    return result;
}

QString KOssUtils::ossPoint(const QString &endpoint, const QString &bucketName)
{
    return QString::fromStdString(tw::oss::bucketBaseUrl(endpoint.toStdString(), bucketName.toStdString()));
}

void KOssUtils::setTransferTimeoutMs(long ms)
{
    g_transferTimeoutMs = ms;
}

long KOssUtils::transferTimeoutMs()
{
    return g_transferTimeoutMs;
}
