#pragma once
// Object-storage client: the calls the sticker model makes (global set-up, pools, request
// options, put an object from a buffer, get an object by URL, status checks), on libcurl, APR
// and Mini-XML. Requests carry the header signature "OSS <AccessKeyId>:<Signature>"
// (HMAC-SHA1, Base64); errors come back as the service's XML error body.
//
// An endpoint whose host is an IP address or "localhost" addresses the bucket in the path
// (scheme://host[:port]/bucket/object); any other host carries the bucket in its name
// (scheme://bucket.host/object). An endpoint without a scheme means http.

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct apr_pool_t;

namespace tw::oss {

// Process-wide set-up of the HTTP layer (libcurl and APR); 0 on success. Every successful call
// pairs with one globalRelease().
int globalInit();
void globalRelease();
// Tests replace the set-up to see its failure (an empty function restores the real one).
void setGlobalInitHook(std::function<int()> hook);

// A memory pool for one call; request data lives in it until the pool goes.
class Pool
{
public:
    Pool();
    ~Pool();
    Pool(const Pool &) = delete;
    Pool &operator=(const Pool &) = delete;
    bool valid() const { return m_pPool != nullptr; }
    apr_pool_t *get() const { return m_pPool; }

private:
    apr_pool_t *m_pPool = nullptr;
};

struct ClientConfig
{
    std::string endpoint;
    std::string accessKeyId;
    std::string accessKeySecret;
    bool isCname = false;   // the endpoint already names the bucket's host
    std::string caFile;     // extra trust anchors; empty: the system's (see defaultCaFile)
};

struct Controller
{
    long connectTimeoutSec = 10;
    long dnsCacheTimeoutSec = 60;
    long totalTimeoutMs = 30000;                 // connect and transfer together; 0 = unbounded
    const std::atomic<bool> *stop = nullptr;     // a set flag aborts the transfer in flight
    std::size_t maxReplyBytes = 0;               // a longer downloaded body fails the call; 0 = unbounded
};

struct RequestOptions
{
    ClientConfig config;
    Controller ctl;
};

using Headers = std::vector<std::pair<std::string, std::string>>;
using BodyList = std::vector<std::string>;       // buffers, in order

// Codes below zero are failures that never reached an HTTP answer.
enum : int {
    StatusInitFailed = -1,
    StatusConnectFailed = -2,
    StatusTimedOut = -3,
    StatusAborted = -4,
    StatusBadReply = -5,
    StatusBadRequest = -6,
    StatusTooLarge = -7,          // the reply's body is longer than Controller::maxReplyBytes
};

struct Status
{
    int code = 0;                 // HTTP status, or one of the negative codes above
    std::string requestId;        // "x-oss-request-id" of the reply
    std::string errorCode;        // <Code> of the XML error body, or a transport error name
    std::string errorMessage;     // <Message>, or the transport's error text
    bool ok() const { return code > 0 && code / 100 == 2; }
};

// A buffer the caller keeps alive for the call (uploads read the bytes in place).
struct BufferRef
{
    const char *data;
    std::size_t size;
};
using BufferRefs = std::vector<BufferRef>;

Status putObjectFromBuffer(const RequestOptions &options, const std::string &bucket,
                           const std::string &object, const BufferRefs &body,
                           const Headers *headers = nullptr, Headers *replyHeaders = nullptr);
Status putObjectFromBuffer(const RequestOptions &options, const std::string &bucket,
                           const std::string &object, const BodyList &body,
                           const Headers *headers = nullptr, Headers *replyHeaders = nullptr);
Status getObjectToBufferByUrl(const RequestOptions &options, const std::string &url,
                              BodyList &body, const Headers *headers = nullptr);

// --- pieces of the protocol, shared with tests and tools ---------------------------------------

struct Endpoint
{
    std::string scheme;       // "http" or "https"
    std::string host;         // without brackets for IPv6
    std::string hostPort;     // host as written, with ":port" when given
    bool bucketInPath = false;
};
bool parseEndpoint(const std::string &endpoint, Endpoint &out);
bool isIpOrLocalhost(const std::string &host);

// Where an object lives: scheme://bucket.host/object or scheme://host/bucket/object.
std::string objectUrl(const ClientConfig &config, const std::string &bucket, const std::string &object);
// The address objects of the bucket are reached under, ending in "/".
std::string bucketBaseUrl(const std::string &endpoint, const std::string &bucket);

// Base64 HMAC-SHA1 over verb, Content-MD5, Content-Type, Date, the "x-oss-" headers (lower-case
// names, sorted, "name:value") and the canonical resource "/bucket/object".
std::string signature(const std::string &secret, const std::string &verb, const std::string &contentMd5,
                      const std::string &contentType, const std::string &date, const Headers &headers,
                      const std::string &resource);
std::string contentMd5(const BufferRefs &body);
std::string contentMd5(const BodyList &body);
std::string contentTypeFor(const std::string &object);
std::string httpDate(long long secondsSinceEpoch);
// <Error><Code/><Message/><RequestId/></Error>; false when the text is no such document.
bool parseErrorBody(const std::string &xml, Status &status);
std::string percentEncodePath(const std::string &object);

// Optional extra CA file for TLS peers: $TARNWELL_CA_FILE. Verification itself is always on.
std::string defaultCaFile();

} // namespace tw::oss
