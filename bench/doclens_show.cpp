// From the toolbar's "查看" to the file viewer's panel built: the show request, the lesson list
// and the stickers of six lessons answered one after the other (as the host delivers them),
// the subject list completed and the panel built on "全部" with its first three pictures
// (the fly-in animation not counted). Stickers are 3840x2160 JPEG files. The counters give
// the resident and the peak memory of the process after the run of each size.
//
// Run it on a 1920x1080 display (scripts/lib/testenv gui build/bench/doclens_show); without
// one it falls back to the offscreen platform, whose 800x600 screen scales everything down.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

#include <unistd.h>

#include "Doclens.h"
#include "ProcStatus.h"
#include "KFileViewerController.h"
#include "KFileViewerData.h"

namespace {
const char *const kLessons[6] = {"语文", "数学", "外语", "其他", "值日", "通知"};

using twbench::procStatusKb;

// n distinct sticker files, each a real 3840x2160 JPEG (one encoding, hard links to it so
// 500 stickers take the disk space of one).
QStringList stickerFiles(int n)
{
    const QString dir = QDir::tempPath() + QStringLiteral("/tw-doclens-bench");
    QDir().mkpath(dir);
    const QString first = dir + QStringLiteral("/sticker0.jpg");
    if (!QFile::exists(first)) {
        QImage image(3840, 2160, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 3840, 2160);
        gradient.setColorAt(0, QColor(20, 80, 150));
        gradient.setColorAt(1, QColor(240, 210, 130));
        painter.fillRect(image.rect(), gradient);
        painter.setPen(Qt::black);
        for (int y = 0; y < 2160; y += 60)
            painter.drawText(40, y + 40, QStringLiteral("课堂作业 homework line %1").arg(y));
        painter.end();
        image.save(first, "JPG", 90);
    }
    QStringList files;
    for (int i = 0; i < n; ++i) {
        const QString path = dir + QStringLiteral("/sticker%1.jpg").arg(i);
        if (!QFile::exists(path) && ::link(QFile::encodeName(first).constData(), QFile::encodeName(path).constData()) != 0)
            QFile::copy(first, path);
        files << path;
    }
    return files;
}

// The host's answers: the lesson list, then one stickers list per lesson (n spread over six).
QStringList answers(int n)
{
    const QStringList files = stickerFiles(n);
    QJsonArray lessons;
    for (int i = 0; i < 6; ++i)
        lessons.append(QJsonObject{{"id", i + 1}, {"lesson", QString::fromUtf8(kLessons[i])}});
    QStringList texts{QString::fromUtf8(QJsonDocument(QJsonObject{{"lessonList", lessons}}).toJson())};
    QJsonArray perLesson[6];
    for (int i = 0; i < n; ++i) {
        const int lesson = i % 6;
        perLesson[lesson].append(QJsonObject{{"id", i + 1},
                                             {"lessonId", lesson + 1},
                                             {"lessonName", QString::fromUtf8(kLessons[lesson])},
                                             {"stickerName", QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('0'))},
                                             {"stickerPath", files.at(i)},
                                             {"extension", "jpg"},
                                             {"state", 2},
                                             {"createDate", QStringLiteral("2026-12-12 08:%1:00").arg(i % 60, 2, 10, QLatin1Char('0'))}});
    }
    for (const QJsonArray &list : perLesson)
        texts << QString::fromUtf8(QJsonDocument(QJsonObject{{"stickerList", list}}).toJson());
    return texts;
}

void BM_ShowToPanelBuilt(benchmark::State &state)
{
    const QStringList texts = answers(int(state.range(0)));
    QWidget container(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    container.setFixedSize(842, 624);
    container.show();
    Doclens plugin;
    plugin.createWidget(&container);
    auto deliver = [&plugin](int major, const QString &text) { plugin.sltReceiveUIMsg(TProtocol(0, 3, major, text)); };

    for (auto _ : state) {
        deliver(EKFileViewerUIShow, QStringLiteral("{}"));
        for (const QString &text : texts)
            deliver(text.startsWith(QLatin1String("{\n    \"lessonList\"")) ? EKRequestLesson : EKRequestSticker, text);
        if (!plugin.controller()->checkExist()) {
            state.SkipWithError("the panel was not built");
            break;
        }
        state.PauseTiming();
        deliver(EKFileViewerUIQuit, QStringLiteral("{\"Extra\":{\"nType\":0}}"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rss_kB"] = double(procStatusKb("VmRSS:"));
    state.counters["peak_kB"] = double(procStatusKb("VmHWM:"));
}
BENCHMARK(BM_ShowToPanelBuilt)->Arg(0)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
