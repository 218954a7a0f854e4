/*
 * Implements the object-storage client declared in tw/oss.h on libcurl, APR, OpenSSL and Mini-XML.
 * The public calls build the request URL from the configured endpoint (parseEndpoint, then
 * objectUrl), compute Date, Content-MD5, Content-Type and the signature, and hand finished header
 * lines to perform, which runs one libcurl easy transfer. All libcurl callbacks share one Transfer
 * record: readBody streams the upload buffers, readHeader keeps the latest status line and
 * headers, writeBody sends 2xx bodies to the caller and other bodies to an error buffer, and
 * progress polls the stop flag. globalInit must have succeeded before any call, because it is what
 * sets up APR (which Pool needs) and libcurl.
 */
#include "tw/oss.h"

#include <apr_base64.h>
#include <apr_date.h>
#include <apr_general.h>
#include <apr_pools.h>
#include <apr_time.h>
#include <arpa/inet.h>
#include <curl/curl.h>
#include <mxml.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>

namespace tw::oss {

namespace {

// Guards g_initCount and g_initHook; the count is the number of successful globalInit calls not
// yet released, and the libraries are set up on 0 to 1 and torn down on 1 to 0.
std::mutex g_initMutex;
int g_initCount = 0;
std::function<int()> g_initHook;

std::string lower(std::string s)
{
    // The cast to unsigned char keeps std::tolower defined for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string trim(const std::string &s)
{
    // A string that is empty or all whitespace gives an empty result; " a b\r\n" gives "a b".
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

std::string base64(const unsigned char *data, int length)
{
    // apr_base64_encode_len counts the final zero, so a 20-byte SHA-1 MAC gives 29 here and 28
    // characters after the resize.
    std::string out(std::size_t(apr_base64_encode_len(length)), '\0');
    const int n = apr_base64_encode_binary(out.data(), data, length); // counts the final zero
    out.resize(n > 0 ? std::size_t(n - 1) : 0);
    return out;
}

// Installed by globalInit in place of Mini-XML's default error reporting, so a reply body that is
// not XML stays quiet; parseErrorBody reports that through its return value instead.
void silentXmlErrors(const char *) {}

// One exchange's state, passed as the user pointer to every callback; buffer and offset are the
// upload cursor, statusSeen the code of the latest status line, received the bytes of 2xx body so
// far.
struct Transfer
{
    const BufferRefs *upload = nullptr;
    std::size_t buffer = 0;
    std::size_t offset = 0;
    BodyList *download = nullptr;
    std::string errorBody;          // collected for replies outside the 200s
    long statusSeen = 0;
    Headers replyHeaders;
    const std::atomic<bool> *stop = nullptr;
    std::size_t maxBody = 0;        // 0: unbounded
    std::size_t received = 0;
    bool bTooLarge = false;
};

// Fills up to size*count bytes and crosses buffer boundaries: with buffers of 3 and 5 bytes and
// room 4, it copies all 3, moves to the second, copies 1 and leaves offset at 1. Zero-length
// buffers are stepped over, and returning 0 once every buffer is used ends the upload.
size_t readBody(char *dest, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t room = size * count;
    size_t done = 0;
    while (done < room && t->upload && t->buffer < t->upload->size()) {
        const BufferRef &b = (*t->upload)[t->buffer];
        const size_t n = std::min(room - done, b.size - t->offset);
        std::copy_n(b.data + t->offset, n, dest + done);
        done += n;
        t->offset += n;
        if (t->offset >= b.size) {
            ++t->buffer;
            t->offset = 0;
        }
    }
    return done;
}

// Each chunk becomes its own string, so the BodyList holds the body split as libcurl delivered it.
// With maxBody 100 and chunks of 60 and 50, the second brings received to 110 and stops the
// transfer. The error body stops growing once it reaches 64 KiB, so it can exceed that by at most
// one chunk.
size_t writeBody(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t n = size * count;
    if (t->statusSeen / 100 == 2 && t->download) {
        t->received += n;
        if (t->maxBody > 0 && t->received > t->maxBody) {
            t->bTooLarge = true;
            return 0;   // ends the transfer
        }
        t->download->emplace_back(data, n);
    }
    else if (t->errorBody.size() < 64 * 1024)
        t->errorBody.append(data, n);
    return n;
}

size_t readHeader(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const std::string line(data, size * count);
    // The line still ends in CRLF; "HTTP/1.1 404 Not Found" yields 404 from the text after the
    // first space.
    if (line.rfind("HTTP/", 0) == 0) {
        // A new status line (also after an interim answer): start over.
        t->replyHeaders.clear();
        const auto sp = line.find(' ');
        t->statusSeen = sp == std::string::npos ? 0 : std::strtol(line.c_str() + sp + 1, nullptr, 10);
    } else if (const auto colon = line.find(':'); colon != std::string::npos) {
        t->replyHeaders.emplace_back(lower(trim(line.substr(0, colon))), trim(line.substr(colon + 1)));
    }
    return size * count;
}

int progress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto *t = static_cast<Transfer *>(user);
    // A nonzero return makes libcurl abort with CURLE_ABORTED_BY_CALLBACK, which transportFailure
    // maps to StatusAborted; the flag is only seen when libcurl calls this.
    return t->stop && t->stop->load() ? 1 : 0;
}

Status transportFailure(CURLcode rc, const char *detail)
{
    Status s;
    // The handle's error buffer text is preferred over the generic text for the code.
    s.errorMessage = detail && *detail ? detail : curl_easy_strerror(rc);
    switch (rc) {
    case CURLE_OPERATION_TIMEDOUT:
        s.code = StatusTimedOut;
        s.errorCode = "RequestTimeout";
        break;
    case CURLE_ABORTED_BY_CALLBACK:
        s.code = StatusAborted;
        s.errorCode = "RequestAborted";
        break;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
        s.code = StatusBadReply;
        s.errorCode = "BadReply";
        break;
    // Every other code, resolver and TLS failures included, counts as a connection failure.
    default:
        s.code = StatusConnectFailed;
        s.errorCode = "ConnectionFailed";
        break;
    }
    return s;
}

// One HTTP exchange; the headers are complete lines ("Name: value").
Status perform(const Controller &ctl, const ClientConfig &config, const char *verb, const std::string &url,
               const std::vector<std::string> &headerLines, const BufferRefs *upload, BodyList *download,
               Headers *replyHeaders)
{
    CURL *h = curl_easy_init();
    if (!h) {
        Status s;
        s.code = StatusInitFailed;
        s.errorCode = "InitFailed";
        s.errorMessage = "cannot create a transfer";
        return s;
    }
    Transfer t;
    t.upload = upload;
    t.download = download;
    t.stop = ctl.stop;
    t.maxBody = ctl.maxReplyBytes;
    // Registered as the handle's error buffer, so it must stay alive until curl_easy_cleanup
    // below.
    char error[CURL_ERROR_SIZE] = {};
    curl_slist *list = nullptr;
    for (const std::string &line : headerLines)
        list = curl_slist_append(list, line.c_str());

    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    // Timeouts then do not rely on signals, which matters when several threads run transfers.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(h, CURLOPT_USERAGENT, "tarnwell-oss/1.0");
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, ctl.connectTimeoutSec);
    curl_easy_setopt(h, CURLOPT_DNS_CACHE_TIMEOUT, ctl.dnsCacheTimeoutSec);
    // A negative limit becomes 0, which libcurl takes as no limit.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, ctl.totalTimeoutMs > 0 ? ctl.totalTimeoutMs : 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // The config's file wins over $TARNWELL_CA_FILE; with neither, libcurl keeps its built-in
    // trust store.
    const std::string caFile = config.caFile.empty() ? defaultCaFile() : config.caFile;
    if (!caFile.empty())
        curl_easy_setopt(h, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are not followed, so a 3xx reply comes back as a status that is not ok().
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, readHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    if (t.maxBody > 0)   // a reply that announces a longer body ends before it is read
        curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(t.maxBody));
    // The progress callback only runs with progress reporting switched on.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    if (upload) {
        curl_off_t total = 0;
        for (const BufferRef &b : *upload)
            total += curl_off_t(b.size);
        curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
        // With the size known up front libcurl sends a Content-Length rather than a chunked body.
        curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, total);
        curl_easy_setopt(h, CURLOPT_READFUNCTION, readBody);
        curl_easy_setopt(h, CURLOPT_READDATA, &t);
    }
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, verb);

    const CURLcode rc = curl_easy_perform(h);
    Status s;
    // Checked before rc because writeBody's 0 return surfaces as CURLE_WRITE_ERROR, which
    // transportFailure would report as a connection failure; chunks already stored are dropped.
    if (t.bTooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
        s.code = StatusTooLarge;
        s.errorCode = "ReplyTooLarge";
        s.errorMessage = "reply body longer than " + std::to_string(t.maxBody) + " bytes";
        if (download)
            download->clear();
    } else if (rc != CURLE_OK) {
        s = transportFailure(rc, error);
    } else {
        long code = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
        s.code = int(code);
        // An XML error body fills errorCode, errorMessage and possibly requestId; any other body
        // gives the generic "HttpError".
        if (!s.ok() && !parseErrorBody(t.errorBody, s)) {
            s.errorCode = "HttpError";
            s.errorMessage = "HTTP status " + std::to_string(code);
        }
    }
    // A RequestId from the error body is kept; otherwise the first matching header of the final
    // reply is used.
    for (const auto &[name, value] : t.replyHeaders) {
        if (name == "x-oss-request-id" && s.requestId.empty())
            s.requestId = value;
    }
    if (replyHeaders)
        *replyHeaders = t.replyHeaders;
    curl_slist_free_all(list);
    curl_easy_cleanup(h);
    return s;
}

} // namespace

// The hook runs first on every call, and a nonzero result returns before counting, so no
// globalRelease is owed for it. If libcurl fails, APR is torn down again and the count stays 0.
int globalInit()
{
    std::lock_guard<std::mutex> lock(g_initMutex);
    if (g_initHook) {
        const int rc = g_initHook();
        if (rc != 0)
            return rc;
    }
    if (g_initCount == 0) {
        if (apr_initialize() != APR_SUCCESS)
            return -1;
        if (curl_global_init(CURL_GLOBAL_ALL) != CURLE_OK) {
            apr_terminate();
            return -1;
        }
        mxmlSetErrorCallback(silentXmlErrors);
    }
    ++g_initCount;
    return 0;
}

// A release with nothing left to release does nothing.
void globalRelease()
{
    std::lock_guard<std::mutex> lock(g_initMutex);
    if (g_initCount == 0)
        return;
    if (--g_initCount == 0) {
        curl_global_cleanup();
        apr_terminate();
    }
}

void setGlobalInitHook(std::function<int()> hook)
{
    std::lock_guard<std::mutex> lock(g_initMutex);
    g_initHook = std::move(hook);
}

// Creates a root pool; on failure the pointer stays null and valid() is false.
Pool::Pool()
{
    if (apr_pool_create(&m_pPool, nullptr) != APR_SUCCESS)
        m_pPool = nullptr;
}

Pool::~Pool()
{
    if (m_pPool)
        apr_pool_destroy(m_pPool);
}

bool isIpOrLocalhost(const std::string &host)
{
    // 16 bytes hold an IPv6 address; "localhost" matches in any case.
    unsigned char buf[16];
    return lower(host) == "localhost" || inet_pton(AF_INET, host.c_str(), buf) == 1
        || inet_pton(AF_INET6, host.c_str(), buf) == 1;
}

namespace {
// One part of a parsed URL, or nothing when the URL does not have it.
std::string urlPart(CURLU *url, CURLUPart part)
{
    // The text libcurl returns is its own allocation and goes back through curl_free.
    char *text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || !text)
        return {};
    std::string value = text;
    curl_free(text);
    return value;
}
} // namespace

// out is reset first, so a failure leaves a default Endpoint. Only scheme, user, host and port are
// read; a path is ignored. "[::1]:9000" gives scheme "http", hostPort "[::1]:9000", host "::1" and
// bucketInPath true.
bool parseEndpoint(const std::string &endpoint, Endpoint &out)
{
    out = Endpoint();
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
    // An endpoint is often written without a scheme: then it is plain HTTP.
    std::string text = trim(endpoint);
    if (text.find("://") == std::string::npos)
        text = "http://" + text;
    // CURLU_NON_SUPPORT_SCHEME lets other schemes parse, so the check below rejects them
    // explicitly.
    if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return false;
    out.scheme = lower(urlPart(url.get(), CURLUPART_SCHEME));
    // Endpoints carrying a user name are refused.
    if ((out.scheme != "http" && out.scheme != "https") || !urlPart(url.get(), CURLUPART_USER).empty())
        return false;
    const std::string host = urlPart(url.get(), CURLUPART_HOST);
    const std::string port = urlPart(url.get(), CURLUPART_PORT);
    if (host.empty())
        return false;
    out.hostPort = port.empty() ? host : host + ":" + port;
    out.host = host.front() == '[' && host.back() == ']' ? host.substr(1, host.size() - 2) : host;
    if (out.host.empty())
        return false;
    out.bucketInPath = isIpOrLocalhost(out.host);
    return true;
}

// Returns empty if an escape fails. Empty segments add nothing, so repeated slashes survive: "a//b
// c" becomes "a//b%20c".
std::string percentEncodePath(const std::string &object)
{
    // Each segment escaped on its own: the slashes of the key stay.
    std::string out;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t slash = object.find('/', begin);
        const std::string segment = object.substr(begin, slash == std::string::npos ? std::string::npos : slash - begin);
        if (!segment.empty()) {
            char *escaped = curl_easy_escape(nullptr, segment.data(), int(segment.size()));
            if (!escaped)
                return {};
            out += escaped;
            curl_free(escaped);
        }
        if (slash == std::string::npos)
            return out;
        out += '/';
        begin = slash + 1;
    }
}

std::string objectUrl(const ClientConfig &config, const std::string &bucket, const std::string &object)
{
    Endpoint ep;
    if (!parseEndpoint(config.endpoint, ep))
        return {};
    const std::string key = percentEncodePath(object);
    if (config.isCname)
        return ep.scheme + "://" + ep.hostPort + "/" + key;
    if (ep.bucketInPath)
        return ep.scheme + "://" + ep.hostPort + "/" + bucket + "/" + key;
    return ep.scheme + "://" + bucket + "." + ep.hostPort + "/" + key;
}

std::string bucketBaseUrl(const std::string &endpoint, const std::string &bucket)
{
    Endpoint ep;
    const bool parsed = parseEndpoint(endpoint, ep);
    if (parsed && ep.bucketInPath)
        return ep.scheme + "://" + ep.hostPort + "/" + bucket + "/";
    const auto sep = endpoint.find("://");
    if (sep == std::string::npos)
        return "http://" + bucket + "." + endpoint + "/";
    // Scheme as written, then the bucket in front of whatever followed the scheme.
    const std::string rest = endpoint.substr(sep + 3);
    return endpoint.substr(0, sep) + "://" + bucket + "." + rest.substr(0, rest.find("://")) + "/";
}

std::string signature(const std::string &secret, const std::string &verb, const std::string &contentMd5,
                      const std::string &contentType, const std::string &date, const Headers &headers,
                      const std::string &resource)
{
    // The map sorts the x-oss- headers and keeps only the last value of a repeated name; other
    // headers are not signed.
    std::map<std::string, std::string> ossHeaders;
    for (const auto &[name, value] : headers) {
        const std::string key = lower(trim(name));
        if (key.rfind("x-oss-", 0) == 0)
            ossHeaders[key] = trim(value);
    }
    std::string text = verb + "\n" + contentMd5 + "\n" + contentType + "\n" + date + "\n";
    for (const auto &[name, value] : ossHeaders)
        text += name + ":" + value + "\n";
    text += resource;
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int macLength = 0;
    // An HMAC failure gives an empty signature.
    if (!HMAC(EVP_sha1(), secret.data(), int(secret.size()), reinterpret_cast<const unsigned char *>(text.data()),
              text.size(), mac, &macLength))
        return {};
    return base64(mac, int(macLength));
}

namespace {
// The references point into body's strings, so body must outlive them.
BufferRefs refsOf(const BodyList &body)
{
    BufferRefs refs;
    refs.reserve(body.size());
    for (const std::string &b : body)
        refs.push_back({b.data(), b.size()});
    return refs;
}
} // namespace

std::string contentMd5(const BodyList &body)
{
    return contentMd5(refsOf(body));
}

// The digest covers the buffers concatenated, so how the data is split does not change it; any
// OpenSSL failure gives an empty string, and a 16-byte digest gives 24 characters.
std::string contentMd5(const BufferRefs &body)
{
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) == 1;
    for (const BufferRef &b : body)
        ok = ok && EVP_DigestUpdate(ctx, b.data, b.size) == 1;
    ok = ok && EVP_DigestFinal_ex(ctx, md, &n) == 1;
    EVP_MD_CTX_free(ctx);
    return ok ? base64(md, int(n)) : std::string();
}

std::string contentTypeFor(const std::string &object)
{
    static const std::map<std::string, std::string> types = {
        {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"png", "image/png"}, {"gif", "image/gif"},
        {"bmp", "image/bmp"},  {"json", "application/json"}, {"txt", "text/plain"},
        {"xml", "application/xml"}, {"dat", "application/octet-stream"},
    };
    const auto slash = object.find_last_of('/');
    const auto dot = object.find_last_of('.');
    // Only a dot after the last slash starts an extension, matched in any case: "a/B.PNG" gives
    // image/png, "dir.v2/file" and "file." fall through to octet-stream.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        const auto it = types.find(lower(object.substr(dot + 1)));
        if (it != types.end())
            return it->second;
    }
    return "application/octet-stream";
}

std::string httpDate(long long secondsSinceEpoch)
{
    char text[APR_RFC822_DATE_LEN] = {};
    // apr_time_from_sec converts to APR's microseconds; 0 becomes "Thu, 01 Jan 1970 00:00:00 GMT".
    if (apr_rfc822_date(text, apr_time_from_sec(secondsSinceEpoch)) != APR_SUCCESS)
        return {};
    return text;
}

bool parseErrorBody(const std::string &xml, Status &status)
{
    // The substring test skips parsing bodies that cannot hold an Error element.
    if (xml.find("<Error") == std::string::npos)
        return false;
    // MXML_OPAQUE_CALLBACK keeps each element's text as one value, so a Message with spaces comes
    // back whole.
    mxml_node_t *tree = mxmlLoadString(nullptr, xml.c_str(), MXML_OPAQUE_CALLBACK);
    if (!tree)
        return false;
    const char *rootName = mxmlGetElement(tree);
    // When the loaded top node is not Error itself, the first Error element below it is used.
    mxml_node_t *error = rootName && std::string(rootName) == "Error"
        ? tree : mxmlFindElement(tree, tree, "Error", nullptr, nullptr, MXML_DESCEND);
    auto text = [&](const char *name) {
        mxml_node_t *node = error ? mxmlFindElement(error, error, name, nullptr, nullptr, MXML_DESCEND) : nullptr;
        const char *value = node ? mxmlGetOpaque(node) : nullptr;
        return std::string(value ? value : "");
    };
    // Missing Code or Message give empty strings, and a missing RequestId leaves status.requestId
    // unchanged; the result is true whenever an Error element is found.
    if (error) {
        status.errorCode = text("Code");
        status.errorMessage = text("Message");
        if (const std::string id = text("RequestId"); !id.empty())
            status.requestId = id;
    }
    mxmlDelete(tree);
    return error != nullptr;
}

std::string defaultCaFile()
{
    const char *file = std::getenv("TARNWELL_CA_FILE");
    return file ? file : "";
}

Status putObjectFromBuffer(const RequestOptions &options, const std::string &bucket, const std::string &object,
                           const BodyList &body, const Headers *headers, Headers *replyHeaders)
{
    // The strings in body live for the whole call, so the references refsOf makes stay valid.
    return putObjectFromBuffer(options, bucket, object, refsOf(body), headers, replyHeaders);
}

Status putObjectFromBuffer(const RequestOptions &options, const std::string &bucket, const std::string &object,
                           const BufferRefs &body, const Headers *headers, Headers *replyHeaders)
{
    const std::string url = objectUrl(options.config, bucket, object);
    // The signed resource below uses the raw bucket and object names, while the URL carries the
    // percent-encoded key.
    if (url.empty() || bucket.empty() || object.empty()) {
        Status s;
        s.code = StatusBadRequest;
        s.errorCode = "InvalidArgument";
        s.errorMessage = "endpoint, bucket or object name missing or malformed";
        return s;
    }
    const std::string date = httpDate(std::time(nullptr));
    const std::string md5 = contentMd5(body);
    std::string type = contentTypeFor(object);
    Headers extra = headers ? *headers : Headers();
    // A caller's Content-Type, matched in any case, replaces the guess (the last one wins) and is
    // removed so it is sent and signed only once.
    for (auto it = extra.begin(); it != extra.end();) {
        if (lower(it->first) == "content-type") {
            type = it->second;
            it = extra.erase(it);
        } else {
            ++it;
        }
    }
    std::vector<std::string> lines = {
        "Date: " + date, "Content-Type: " + type, "Content-MD5: " + md5,
        "Expect:", // no 100-continue round trip
    };
    for (const auto &[name, value] : extra)
        lines.push_back(name + ": " + value);
    // Without an access key id the request goes out unsigned; the caller's extra headers are
    // passed in so their x-oss- ones are signed.
    if (!options.config.accessKeyId.empty()) {
        const std::string sig = signature(options.config.accessKeySecret, "PUT", md5, type, date, extra,
                                          "/" + bucket + "/" + object);
        lines.push_back("Authorization: OSS " + options.config.accessKeyId + ":" + sig);
    }
    return perform(options.ctl, options.config, "PUT", url, lines, &body, nullptr, replyHeaders);
}

Status getObjectToBufferByUrl(const RequestOptions &options, const std::string &url, BodyList &body,
                              const Headers *headers)
{
    Endpoint ep;
    // parseEndpoint would accept an address without a scheme, so a scheme is required here
    // separately.
    if (!parseEndpoint(url, ep) || url.find("://") == std::string::npos) {
        Status s;
        s.code = StatusBadRequest;
        s.errorCode = "InvalidArgument";
        s.errorMessage = "not an http or https address";
        return s;
    }
    std::vector<std::string> lines;
    if (headers) {
        for (const auto &[name, value] : *headers)
            lines.push_back(name + ": " + value);
    }
    // The caller's headers are sent unsigned; body is emptied before the transfer and again on any
    // failure, so it only holds data after an ok() reply.
    body.clear();
    Status s = perform(options.ctl, options.config, "GET", url, lines, nullptr, &body, nullptr);
    if (!s.ok())
        body.clear();
    return s;
}

} // namespace tw::oss
