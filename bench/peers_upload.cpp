// One PUT of 8, 32 and 128 MB to the loopback storage peer (unsigned: the peer reads the whole
// body, then refuses it). Bytes per second should not fall as the body grows: a peer that
// copied everything received so far on each read would be quadratic.
#include "CurlPut.h"
#include "tw/peers.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <QCoreApplication>

#include <cstdio>
#include <string>
#include <vector>

namespace {

tw::peers::PeersProcess *g_peers = nullptr;

void BM_PeerUpload(benchmark::State &state)
{
    const std::vector<char> body(size_t(state.range(0)) << 20, 'x');
    const std::string url = g_peers->storageEndpoint().toStdString() + "/classboard/large.bin";
    curl_slist *headers = curl_slist_append(nullptr, "Expect:");
    for (auto _ : state) {
        size_t sent = 0;
        if (bench::curlPut(url, body.data(), body.size(), headers, &sent) != 403 || sent != body.size()) {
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
