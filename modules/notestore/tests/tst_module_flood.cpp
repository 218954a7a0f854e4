// Corvane with the real model, the IoT bridge and a driver in the UI host's place, flooded by
// devices through iotcored: the picture budget holds, every picture that fits is stored, and
// the teacher's own requests are answered meanwhile, also while the IoT service stalls.
#include "CorvaneRun.h"
#include "IotcoredProcess.h"
#include "NotestoreClassroom.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>
#include <testkit/Waits.h>

namespace {

const QString Channel = QStringLiteral("KStickerSDKServer8218C908DF154EC987EF875FAD014F93");

// A one-colour PNG as a device's "addSticker" request, written to a file for iot-peer.
QString pngRequestFile(const QTemporaryDir &dir, const QString &device, int side, QRgb colour)
{
    QImage picture(side, side, QImage::Format_RGB32);
    picture.fill(colour);
    const QJsonObject request{{"Category", "Sticker"}, {"Action", "addSticker"}, {"SenderID", device},
                              {"Type", "QImage"}, {"Data", QString::fromLatin1(classroom::encoded(picture, "PNG").toBase64())},
                              {"Extra", QJsonObject{{"lessonId", 7}, {"lessonName", QStringLiteral("数学")},
                                                    {"stickerData", device + ";x"}}}};
    const QString path = dir.filePath(device + ".json");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(QJsonDocument(request).toJson(QJsonDocument::Compact));
    return path;
}

// A device that sends one file and waits for the answer to it on its own address. The bridge
// also sends the teacher's lesson list to every device it has heard from, before or after
// that answer.
class Device
{
public:
    Device(const QString &address, const QString &file)
    {
        m_process.start(QStringLiteral(TW_BIN_DIR "/iot-peer"),
                        {"--channel", address, "--target", Channel, "--send-file", file, "--json",
                         "--timeout", QString::number(tw::testkit::scaledMs(60000))});
        m_process.waitForStarted(tw::testkit::scaledMs(5000));
    }
    ~Device()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(tw::testkit::scaledMs(3000));
        }
    }
    // The sticker answer's Extra; empty when none came.
    QJsonObject answer()
    {
        QJsonObject extra;
        const auto found = [this, &extra] {
            while (m_process.canReadLine()) {
                const QJsonObject line = QJsonDocument::fromJson(m_process.readLine()).object();
                const QJsonObject data = QJsonDocument::fromJson(line.value("data").toString().toUtf8()).object();
                if (data.value("Action").toString() == QLatin1String("addStickerResult")) {
                    extra = data.value("Extra").toObject();
                    return true;
                }
            }
            return m_process.state() == QProcess::NotRunning && !m_process.canReadLine();
        };
        static_cast<void>(tw::testkit::waitFor(found, 90000));
        return extra;
    }

private:
    QProcess m_process;
};

QStringList journalTargets(int nSkip, const QString &action)
{
    QStringList out;
    for (const QJsonObject &l : IotcoredProcess::journal().mid(nSkip))
        if (l.value("procedure").toInt() == 6 && l.value("data").toString().contains("\"Action\": \"" + action + "\""))
            out << l.value("target").toString();
    return out;
}

} // namespace

using classroom::logText;

class TestModuleFlood : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pngBurstStaysInBudget();
    void thousandsOfSendersWhileServiceStalls();

private:
    bool startClassroom();

    tw::peers::PeersProcess m_peers;
    IotcoredProcess m_service;
    std::unique_ptr<CorvaneRun> m_pCorvane;
};

void TestModuleFlood::initTestCase()
{
    qputenv("TARNWELL_CONFIG_KEY", classroom::ConfigKey);
    QVERIFY(m_peers.start());
    QDir().mkpath(classroom::configDir());
    QFile::remove(classroom::configDir() + "log4j.properties");
    QVERIFY(QFile::copy(TW_SOURCE_DIR "/resources/config/log4j.properties", classroom::configDir() + "log4j.properties"));
    QVERIFY(classroom::writeConfigFiles(m_peers));
    QVERIFY(m_peers.setConfigDocument(classroom::seal(classroom::serviceDocument(m_peers))));
    // No management agent: every stored sticker is answered at once, with code 5.
    classroom::seedDevice("");
}

void TestModuleFlood::init()
{
    QFile::remove(IotcoredProcess::journalPath());
    QVERIFY(m_service.start());
    m_pCorvane = std::make_unique<CorvaneRun>();
    m_pCorvane->addBridge();
}

void TestModuleFlood::cleanup()
{
    ::kill(m_service.process().processId(), SIGCONT);
    m_pCorvane.reset();
    m_service.stop();
}

bool TestModuleFlood::startClassroom()
{
    if (!m_pCorvane->start())
        return false;
    // The bridge has subscribed.
    return m_service.waitForLine(QStringLiteral("^subscribe .* ") + Channel + "$", 15000, 1,
                                 tw::testkit::Watch(m_pCorvane->process(), QStringLiteral("Corvane")));
}

void TestModuleFlood::pngBurstStaysInBudget()
{
    // Room for two 1500x1500 pictures at a time (9 MB each, decoded), not for one of 4000x4000.
    constexpr qint64 Budget = 20000000;
    QVERIFY(classroom::writeJson("appConfig.json", QJsonObject{{"AddSticker", QJsonObject{{"terminalExist", 0}}},
                                                               {"Limits", QJsonObject{{"pictureBudgetBytes", Budget},
                                                                                      {"eventThreads", 3}}}}));
    QVERIFY(startClassroom());
    QTemporaryDir dir;
    std::vector<std::unique_ptr<Device>> devices;
    for (int i = 0; i < 8; ++i) {
        const QString name = QStringLiteral("board%1").arg(i);
        devices.push_back(std::make_unique<Device>(name, pngRequestFile(dir, name, 1500, qRgb(20 * i, 90, 200))));
    }
    Device tooLarge("wall", pngRequestFile(dir, "wall", 4000, qRgb(1, 2, 3)));
    // The teacher asks for the lessons as soon as the first picture is being handled.
    TW_TRY_VERIFY(logText().contains("picture bytes in flight: "), 30000);
    m_pCorvane->send(QJsonObject{{"Category", "Sticker"}, {"Action", "getLesson"}, {"Extra", QJsonObject()}});

    QSet<QString> names;
    for (auto &device : devices) {
        const QJsonObject extra = device->answer();
        QCOMPARE(extra.value("resultCode").toInt(), 5);
        QVERIFY(!extra.value("stickerName").toString().isEmpty());
        names.insert(extra.value("stickerName").toString());
    }
    QCOMPARE(names.size(), 8);
    const QJsonObject refused = tooLarge.answer();
    QCOMPARE(refused.value("resultCode").toInt(), 6);
    QCOMPARE(refused.value("stickerName").toString(), QString());
    QCOMPARE(refused.value("stickerData").toString(), QStringLiteral("wall;x"));

    // The teacher's list came while pictures were still waiting for their turn.
    int nLesson = -1;
    int nLastSticker = -1;
    auto order = [&nLesson, &nLastSticker](const QList<CorvaneRun::Answer> &answers) {
        nLesson = nLastSticker = -1;
        for (int i = 0; i < answers.size(); ++i) {
            const QString action = answers.at(i).json.value("Action").toString();
            if (action == "getLessonResult")
                nLesson = i;
            else if (action == "addStickerResult")
                nLastSticker = i;
        }
        return nLesson >= 0 && nLesson < nLastSticker;
    };
    order(m_pCorvane->answersOnce(order));
    QVERIFY(nLesson >= 0);
    QVERIFY2(nLesson < nLastSticker, qPrintable(QStringLiteral("lesson list at %1, last sticker at %2").arg(nLesson).arg(nLastSticker)));
    m_pCorvane->take("getLessonResult");
    // Every picture that fits is stored and listed.
    m_pCorvane->send(QJsonObject{{"Category", "Sticker"}, {"Action", "getSticker"}, {"Extra", QJsonObject{{"lessonId", 7}}}});
    QSet<QString> listed;
    for (const QJsonValue &v : m_pCorvane->take("getStickerResult").json.value("Extra").toObject().value("stickerList").toArray())
        listed.insert(v.toObject().value("stickerName").toString());
    QCOMPARE(listed, names);

    // The model's own accounting: never more in flight than the budget, and the too large one
    // refused before it was decoded.
    const QString log = logText();
    const QRegularExpression inFlight(QStringLiteral("picture bytes in flight: (\\d+) of (\\d+)"));
    int nLines = 0;
    for (auto it = inFlight.globalMatch(log); it.hasNext(); ++nLines) {
        const QRegularExpressionMatch m = it.next();
        QCOMPARE(m.captured(2).toLongLong(), Budget);
        QVERIFY2(m.captured(1).toLongLong() <= Budget, qPrintable(m.captured(0)));
    }
    QCOMPARE(nLines, 8);
    QVERIFY(log.contains(QStringLiteral("addSticker refused: picture needs ")));
}

void TestModuleFlood::thousandsOfSendersWhileServiceStalls()
{
    QVERIFY(classroom::writeJson("appConfig.json", QJsonObject{{"AddSticker", QJsonObject{{"terminalExist", 0}}}}));
    QVERIFY(startClassroom());
    // 3000 devices, each heard once.
    constexpr int Senders = 3000;
    QProcess flood;
    flood.start(QStringLiteral(TW_BIN_DIR "/iot-peer"), {"--channel", "flood", "--target", Channel, "--stdin"});
    QVERIFY(flood.waitForStarted(tw::testkit::scaledMs(5000)));
    // In batches the service queues whole for the bridge (it holds 1000 per client).
    constexpr int Batch = 500;
    for (int i = 0; i < Senders; ++i) {
        flood.write(QStringLiteral(R"({"Category":"Sticker","Action":"getSticker","SenderID":"dev%1"})" "\n").arg(i).toUtf8());
        if ((i + 1) % Batch == 0) {
            QVERIFY(flood.waitForBytesWritten(tw::testkit::scaledMs(10000)) || flood.bytesToWrite() == 0);
            TW_TRY_COMPARE(m_service.linesMatching(QStringLiteral("^fetch .* 1$")).size(), i + 1, 60000);
        }
    }
    flood.closeWriteChannel();
    QVERIFY(flood.waitForFinished(60000));

    // The teacher's own list goes to the most recently heard devices only.
    const int nBefore = IotcoredProcess::journal().size();
    m_pCorvane->send(QJsonObject{{"Category", "Sticker"}, {"Action", "getLesson"}, {"Extra", QJsonObject()}});
    QVERIFY(!m_pCorvane->take("getLessonResult").json.isEmpty());
    TW_TRY_COMPARE(journalTargets(nBefore, "getLessonResult").size(), 64, 30000);
    QStringList expected;
    for (int i = Senders - 64; i < Senders; ++i)
        expected << QStringLiteral("dev%1").arg(i);
    QCOMPARE(journalTargets(nBefore, "getLessonResult"), expected);

    // The service stops answering: the teacher's "查看" (a lesson list, then the stickers) is
    // still answered at once, while the bridge's sends wait.
    QVERIFY(::kill(m_service.process().processId(), SIGSTOP) == 0);
    for (int round = 0; round < 3; ++round) {
        m_pCorvane->send(QJsonObject{{"Category", "Sticker"}, {"Action", "getLesson"}, {"Extra", QJsonObject()}});
        QVERIFY(!m_pCorvane->take("getLessonResult", 10000).json.isEmpty());
        m_pCorvane->send(QJsonObject{{"Category", "Sticker"}, {"Action", "getSticker"}, {"Extra", QJsonObject{{"lessonId", 1}}}});
        QVERIFY(!m_pCorvane->take("getStickerResult", 10000).json.isEmpty());
    }
    QVERIFY(::kill(m_service.process().processId(), SIGCONT) == 0);
}

QTEST_GUILESS_MAIN(TestModuleFlood)
#include "tst_module_flood.moc"
