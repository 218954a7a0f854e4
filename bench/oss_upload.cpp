// Uploads per second of one 1920x1080 JPEG to the loopback storage peer: the model's call
// (KOssUtils::sendToOss: lock, client set-up, signing, PUT, release) against a plain libcurl
// PUT of the same bytes with a signature made once beforehand. Both use a fresh connection per
// upload; repetitions alternate between the two. The last line prints the ratio of the medians.
#include "CurlPut.h"
#include "KOssUtils.h"

#include "tw/oss.h"
#include "tw/peers.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <vector>

namespace {

// Set in main only after the loopback peers have started, and it points at a local object there,
// so both benchmarks may use it only while main's benchmark run is going on.
tw::peers::PeersProcess *g_peers = nullptr;
// Built once in main; both benchmarks send these same bytes, so their byte and upload rates
// measure the same body.
QByteArray g_jpeg;
const std::string kBucket = "classboard";
// Every upload from both benchmarks goes to this one bucket and key.
const std::string kKey = "storage/pictures/tarnwell/2026-12-12/0123456789abcdef0123456789abcdef.jpg";

QByteArray makeJpeg()
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    // A fixed seed makes the picture, and so its JPEG size, the same on every run.
    quint32 seed = 12345;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            // The top four bits of the generator give noise from 0 to 15; for example, at x = 800
            // with noise 3 the red channel is (100 + 3) & 255 = 103.
            const int noise = int(seed >> 28);
            line[x] = qRgb((x / 8 + noise) & 255, (y / 5 + noise * 2) & 255, ((x + y) / 12) & 255);
        }
    }
    QPainter p(&image);
    p.setPen(QPen(Qt::white, 6));
    for (int i = 0; i < 40; ++i)
        p.drawLine(i * 48, 0, 1920 - i * 40, 1080);
    // Painting has to be finished before the image is encoded.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "jpg");
    return bytes;
}

// The endpoint and keys are read before the loop, so only sendToOss is timed; the first refused
// upload skips the case and ends the loop.
void BM_ModelUpload(benchmark::State &state)
{
    KOssUtils utils;
    const std::string endpoint = g_peers->storageEndpoint().toStdString();
    const std::string id = tw::peers::PeersProcess::accessKeyId().toStdString();
    const std::string secret = tw::peers::PeersProcess::accessKeySecret().toStdString();
    for (auto _ : state) {
        if (!utils.sendToOss(endpoint, id, secret, kBucket, kKey, g_jpeg)) {
            state.SkipWithError("upload refused");
            break;
        }
    }
    // The items_per_second counter that this produces is what RatioReporter collects.
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * g_jpeg.size());
}

void BM_PlainCurlPut(benchmark::State &state)
{
    const std::string url = g_peers->storageEndpoint().toStdString() + "/" + kBucket + "/" + kKey;
    // The date, MD5 and signature are made once from the time at start, and every iteration reuses
    // the same headers.
    const std::string date = tw::oss::httpDate(std::time(nullptr));
    const std::string md5 = tw::oss::contentMd5({g_jpeg.toStdString()});
    const std::string sig = tw::oss::signature(tw::peers::PeersProcess::accessKeySecret().toStdString(), "PUT", md5,
                                               "image/jpeg", date, {}, "/" + kBucket + "/" + kKey);
    curl_slist *headers = nullptr;
    // An empty "Expect:" header stops libcurl from sending Expect: 100-continue and waiting for
    // the peer's go-ahead before the body.
    for (const std::string &h : {"Date: " + date, std::string("Content-Type: image/jpeg"), "Content-MD5: " + md5,
                                 "Authorization: OSS " + tw::peers::PeersProcess::accessKeyId().toStdString() + ":" + sig,
                                 std::string("Expect:")})
        headers = curl_slist_append(headers, h.c_str());
    for (auto _ : state) {
        if (bench::curlPut(url, g_jpeg.constData(), size_t(g_jpeg.size()), headers) != 200) {
            state.SkipWithError("plain PUT refused");
            break;
        }
    }
    // Freed only after the loop, because every PUT uses this list.
    curl_slist_free_all(headers);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * g_jpeg.size());
}

BENCHMARK(BM_ModelUpload)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainCurlPut)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps the uploads-per-second figure of each benchmark for the closing ratio.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // The console output stays unchanged. Only per-repetition runs are kept, not aggregate rows
    // such as mean or median, and they are grouped by function name.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            const auto it = run.counters.find("items_per_second");
            if (it != run.counters.end() && run.run_type == Run::RT_Iteration)
                m_rates[run.run_name.function_name].push_back(it->second.value);
        }
    }
    // Median over the repetitions.
    double rate(const std::string &name)
    {
        // Sorting a copy leaves the stored rates in order. An unknown name gets an empty entry and
        // a rate of 0.
        std::vector<double> v = m_rates[name];
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        // With an even count the two middle values are averaged; for example, {10, 12, 14, 20}
        // gives (12 + 14) / 2 = 13.
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    }
    std::map<std::string, std::vector<double>> m_rates;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    curl_global_init(CURL_GLOBAL_ALL);
    tw::peers::PeersProcess peers;
    if (!peers.start()) {
        std::fprintf(stderr, "oss_upload: the loopback peers did not start\n");
        return 1;
    }
    g_peers = &peers;
    g_jpeg = makeJpeg();
    std::printf("JPEG 1920x1080: %d bytes\n", g_jpeg.size());
    // The two runs alternate in repetitions so a busy machine weighs on both alike; flags given
    // on the command line come later and win.
    std::vector<char *> args{argv[0], const_cast<char *>("--benchmark_repetitions=6"),
                             const_cast<char *>("--benchmark_enable_random_interleaving=true")};
    args.insert(args.end(), argv + 1, argv + argc);
    // Initialize takes a count it can change as it consumes flags, so it gets a copy of the size,
    // not argc.
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double model = reporter.rate("BM_ModelUpload");
    const double plain = reporter.rate("BM_PlainCurlPut");
    // A rate of 0 means no repetitions were kept for that benchmark (filtered out, or skipped on
    // error), so no ratio is printed.
    if (model > 0 && plain > 0)
        std::printf("uploads/s: model %.1f, plain libcurl %.1f, ratio %.2f\n", model, plain, model / plain);
    benchmark::Shutdown();
    // The peers are stopped only after the benchmark library has shut down, since g_peers points
    // at them until then.
    peers.stop();
    curl_global_cleanup();
    return 0;
}
