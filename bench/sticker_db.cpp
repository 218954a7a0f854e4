// The sticker database on its hot paths: a sticker stored one statement at a time, and the
// listing of one lesson (the panel's request) with 10,000 and 100,000 rows stored. The database
// lives in a temporary data folder.
#include "KDBOperator.h"
#include "KStickerUtils.h"

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const int kLessons = 6;
const int kDays = 365;
const QDate kToday(2021, 3, 31);

KSticker makeSticker(int n, int lessonId, const QDate &day)
{
    KSticker sticker;
    sticker.setStickerName(QStringLiteral("%1").arg(n, 32, 16, QLatin1Char('0')));
    sticker.setStickerPath(QStringLiteral("/home/t/.local/share/Veyra/Tarnwell/FileStorage/%1/%2.jpg")
                               .arg(day.toString("yyyy-MM-dd"), sticker.stickerName()));
    sticker.setExtension("jpg");
    sticker.setLessonName(QStringLiteral("数学"));
    sticker.setLessonId(lessonId);
    sticker.setState(2);
    sticker.setCreateDate(day.toString("yyyy-MM-dd") + " 10:20:30");
    sticker.setOssUrl("storage/pictures/tarnwell/" + day.toString("yyyy-MM-dd") + "/" + sticker.stickerName() + ".jpg");
    sticker.setOssPoint("http://bucket.oss.example.test/");
    return sticker;
}

void clearStickers()
{
    KDBOperator::getInstance()->deleteRecords("Tarnwell", "delete from t_sticker", {});
}

// Fills the table with nRows stickers spread evenly over the lessons and the last year, in one
// transaction.
void fill(int nRows)
{
    KDBOperator *pDb = KDBOperator::getInstance();
    clearStickers();
    QVariantList cols[9];
    for (int i = 0; i < nRows; ++i) {
        const KSticker s = makeSticker(i, 1 + i % kLessons, kToday.addDays(-(qint64(i) * kDays / nRows)));
        cols[0] << s.stickerName(); cols[1] << s.stickerPath(); cols[2] << s.extension();
        cols[3] << s.lessonName(); cols[4] << s.lessonId(); cols[5] << s.state();
        cols[6] << s.createDate(); cols[7] << s.ossUrl(); cols[8] << s.ossPoint();
    }
    pDb->updateRecords("Tarnwell", "begin", {});
    pDb->insertRecords("Tarnwell",
                       "insert into t_sticker (name, path, extension, lessonName, lessonId, state, createDate, "
                       "ossUrl, ossPoint) values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       {cols[0], cols[1], cols[2], cols[3], cols[4], cols[5], cols[6], cols[7], cols[8]});
    pDb->updateRecords("Tarnwell", "commit", {});
}

// 1,000 stickers, each its own insert statement, as the service stores them.
void BM_Insert1000OneByOne(benchmark::State &state)
{
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        clearStickers();
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i, ++n) {
            if (!KDBOperator::getInstance()->insertSticker(makeSticker(n, 1 + n % kLessons, kToday)))
                state.SkipWithError("insert failed");
        }
    }
}
BENCHMARK(BM_Insert1000OneByOne)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One lesson's stickers within a 30-day retention period (the panel's listing).
void BM_ListLessonRetention30(benchmark::State &state)
{
    fill(int(state.range(0)));
    const QString cutOff = kToday.addDays(-30).toString("yyyy-MM-dd");
    size_t nListed = 0;
    for (auto _ : state) {
        QList<KSticker> stickers;
        KDBOperator::getInstance()->getStickerByDate(cutOff, false, 3, stickers);
        nListed = size_t(stickers.size());
        benchmark::DoNotOptimize(stickers);
    }
    state.counters["rows_listed"] = double(nListed);
}
BENCHMARK(BM_ListLessonRetention30)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
    ->Repetitions(5)->ReportAggregatesOnly(true);

// Every stored sticker of one lesson (a retention period longer than the stored history).
void BM_ListLessonAll(benchmark::State &state)
{
    fill(int(state.range(0)));
    size_t nListed = 0;
    for (auto _ : state) {
        QList<KSticker> stickers;
        KDBOperator::getInstance()->getStickerByDate(kToday.addDays(-3650).toString("yyyy-MM-dd"), false, 3, stickers);
        nListed = size_t(stickers.size());
        benchmark::DoNotOptimize(stickers);
    }
    state.counters["rows_listed"] = double(nListed);
}
BENCHMARK(BM_ListLessonAll)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
    ->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
