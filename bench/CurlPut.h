#pragma once
// A plain libcurl PUT of a buffer on a fresh connection: the floor and the load of the
// benchmarks that upload to the loopback storage peer.
#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace bench {

struct PutSource
{
    const char *data;
    size_t size;
    size_t offset = 0;
};

inline size_t readPutSource(char *dest, size_t size, size_t count, void *user)
{
    auto *s = static_cast<PutSource *>(user);
    const size_t n = std::min(size * count, s->size - s->offset);
    std::memcpy(dest, s->data + s->offset, n);
    s->offset += n;
    return n;
}

inline size_t discardBody(char *, size_t size, size_t count, void *) { return size * count; }

// The answer's HTTP status, 0 when the transfer failed; *pSent: the bytes curl sent.
inline long curlPut(const std::string &url, const char *data, size_t size, curl_slist *headers,
                    size_t *pSent = nullptr)
{
    CURL *h = curl_easy_init();
    PutSource source{data, size};
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
    curl_easy_setopt(h, CURLOPT_READFUNCTION, readPutSource);
    curl_easy_setopt(h, CURLOPT_READDATA, &source);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, discardBody);
    long code = 0;
    const CURLcode rc = curl_easy_perform(h);
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
    curl_easy_cleanup(h);
    if (pSent)
        *pSent = source.offset;
    return rc == CURLE_OK ? code : 0;
}

} // namespace bench
