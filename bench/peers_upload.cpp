// One PUT of 8, 32 and 128 MB to the loopback storage peer (unsigned: the peer reads the whole
// body, then refuses it). Bytes per second should not fall as the body grows: a peer that
// copied everything received so far on each read would be quadratic.
#include "tw/peers.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

tw::peers::PeersProcess *g_peers = nullptr;

size_t discard(char *, size_t size, size_t count, void *) { return size * count; }

struct Source
{
    const std::vector<char> *data;
    size_t offset = 0;
};

size_t readSource(char *dest, size_t size, size_t count, void *user)
{
    auto *s = static_cast<Source *>(user);
    const size_t n = std::min(size * count, s->data->size() - s->offset);
    std::memcpy(dest, s->data->data() + s->offset, n);
    s->offset += n;
    return n;
}

void BM_PeerUpload(benchmark::State &state)
{
    const std::vector<char> body(size_t(state.range(0)) << 20, 'x');
    const std::string url = g_peers->storageEndpoint().toStdString() + "/classboard/large.bin";
    curl_slist *headers = curl_slist_append(nullptr, "Expect:");
    for (auto _ : state) {
        CURL *h = curl_easy_init();
        Source source{&body};
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, curl_off_t(body.size()));
        curl_easy_setopt(h, CURLOPT_READFUNCTION, readSource);
        curl_easy_setopt(h, CURLOPT_READDATA, &source);
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, discard);
        long code = 0;
        const CURLcode rc = curl_easy_perform(h);
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
        curl_easy_cleanup(h);
        if (rc != CURLE_OK || code != 403 || source.offset != body.size()) {
            state.SkipWithError("the peer did not read the whole body");
            break;
        }
    }
    curl_slist_free_all(headers);
    state.SetBytesProcessed(state.iterations() * int64_t(body.size()));
}

BENCHMARK(BM_PeerUpload)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    curl_global_init(CURL_GLOBAL_ALL);
    tw::peers::PeersProcess peers;
    if (!peers.start()) {
        std::fprintf(stderr, "peers_upload: the loopback peers did not start\n");
        return 1;
    }
    g_peers = &peers;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    peers.stop();
    curl_global_cleanup();
    return 0;
}
