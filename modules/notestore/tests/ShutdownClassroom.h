#pragma once
// Test helper for the ends of Corvane with devices on the IoT channel: large pictures as a
// device's "addSticker", devices that send one text and keep what comes back, the stored
// stickers' folder, and the numbers of the model's and the bridge's teardown lines.

#include "Classroom.h"
#include "KDBOperator.h"
#include "NotestoreClassroom.h"

#include <QDirIterator>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <testkit/ProcessOwner.h>
#include <testkit/Waits.h>

#include <memory>
#include <vector>

namespace classroom {

// A classroom for Corvane: the configuration files pointing at the loopback peers, the statistics
// address and secret, the sealed service configuration, the device identity and the product's
// logging.
inline bool seedClassroom(tw::peers::PeersProcess &peers)
{
    qputenv("TARNWELL_CONFIG_KEY", ConfigKey);
    seedDevice("DEV-0001");
    return writeConfigFiles(peers)
        && writeJson("buryingpoint.json",
                     QJsonObject{{"BuryingPoint", QJsonObject{{"url", peers.statsUrl() + "/api/useraction/adduseraction"},
                                                              {"secret", QString::fromLatin1(peers.statsSecret())}}}})
        && peers.setConfigDocument(seal(serviceDocument(peers)))
        && QFile::copy(TW_SOURCE_DIR "/resources/config/log4j.properties", configDir() + "log4j.properties");
}

// The model's limits for the ends of Corvane: two of the large pictures at a time (the others
// wait in the pool), three event threads, and the given teardown wait.
inline bool writeLimits(int nTeardownWaitMs)
{
    return writeJson("appConfig.json",
                     QJsonObject{{"AddSticker", QJsonObject{{"terminalExist", 0}}},
                                 {"Limits", QJsonObject{{"pictureBudgetBytes", 20000000}, {"eventThreads", 3},
                                                        {"teardownWaitMs", nTeardownWaitMs}}}});
}

// Starts Corvane from appDir, ready once it answers a device's question. A Corvane that ends
// meanwhile fails the start at once, naming how it ended; a failed start leaves nothing running,
// and a start ends first what an earlier function's failed check left.
inline bool startAnswering(QProcess &corvane, tw::testkit::ProcessOwner &owner, const QString &appDir)
{
    owner.endAll();
    corvane.setWorkingDirectory(appDir);
    corvane.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    corvane.setStandardOutputFile(QProcess::nullDevice());
    corvane.start(appDir + "/Corvane", QStringList());
    if (waitUntilAnswering("probe", tw::testkit::scaledMs(30000), tw::testkit::Watch(corvane, "Corvane")))
        return true;
    owner.endAll();
    return false;
}

// A large one-colour PNG (9 MB once decoded) as a device's "addSticker".
inline QByteArray pngSticker(const QString &device, int nColour)
{
    QImage picture(1500, 1500, QImage::Format_RGB32);
    picture.fill(qRgb(nColour * 20 % 256, 90, 200));
    return QJsonDocument(QJsonObject{{"Category", "Sticker"}, {"Action", "addSticker"}, {"SenderID", device},
                                     {"Type", "QImage"},
                                     {"Data", QString::fromLatin1(encoded(picture, "PNG").toBase64())},
                                     {"Extra", QJsonObject{{"lessonId", 1}, {"lessonName", QStringLiteral("语文")},
                                                           {"stickerData", device + ";x"}}}})
        .toJson(QJsonDocument::Compact);
}

// A device on the IoT channel that sends one text to Corvane and takes what comes back.
class Device
{
public:
    Device(const QString &address, const QByteArray &text)
    {
        m_process.start(QStringLiteral(TW_BIN_DIR "/iot-peer"),
                        {"--channel", address, "--json", "--timeout", "600000", "--count", "1", "--target",
                         Channel, "--send", QString::fromUtf8(text)});
        m_process.waitForStarted(5000);
    }
    ~Device()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // The data texts received so far.
    QList<QJsonObject> received()
    {
        m_out += m_process.readAllStandardOutput();
        int end;
        while ((end = m_out.indexOf('\n')) >= 0) {
            const QByteArray line = m_out.left(end);
            m_out.remove(0, end + 1);
            if (!line.isEmpty())
                m_received << QJsonDocument::fromJson(
                    QJsonDocument::fromJson(line).object().value("data").toString().toUtf8()).object();
        }
        return m_received;
    }

private:
    QProcess m_process;
    QByteArray m_out;
    QList<QJsonObject> m_received;
};

// The numbers of the last line in text that matches pattern; empty when none does.
inline QList<int> lastNumbers(const QString &text, const QString &pattern)
{
    QRegularExpressionMatch last;
    auto it = QRegularExpression(pattern).globalMatch(text);
    while (it.hasNext())
        last = it.next();
    QList<int> numbers;
    for (int i = 1; last.hasMatch() && i <= last.lastCapturedIndex(); ++i)
        numbers << last.captured(i).toInt();
    return numbers;
}

// The model's teardown line in log: stickers stored for the next start, waiting stickers answered
// as refused; empty when there is none.
inline QList<int> modelTeardown(const QString &log)
{
    return lastNumbers(log, "Notestore teardown: (\\d+) sticker\\(s\\) stored for the next start, "
                            "(\\d+) waiting sticker\\(s\\) answered as refused");
}

// The bridge's teardown line in log: refusals handed to the IoT service, refusals and other
// answers dropped; empty when there is none.
inline QList<int> bridgeTeardown(const QString &log)
{
    return lastNumbers(log, "Notelink teardown: (\\d+) refusal\\(s\\) handed to the IoT service, "
                            "(\\d+) refusal\\(s\\) and (\\d+) other answer\\(s\\) dropped");
}

// How many answers with that result code the devices have received so far.
inline int receivedWithCode(std::vector<std::unique_ptr<Device>> &devices, int nCode)
{
    int n = 0;
    for (auto &device : devices) {
        for (const QJsonObject &answer : device->received())
            n += answer.value("Extra").toObject().value("resultCode").toInt() == nCode;
    }
    return n;
}

// Device messages to Corvane's channel the IoT service took, from journal line nFrom on.
inline int messagesToCorvane(int nFrom)
{
    int n = 0;
    for (const QJsonObject &l : IotcoredProcess::journal().mid(nFrom))
        if (l.value("procedure").toInt() == 6 && l.value("target").toString() == Channel)
            ++n;
    return n;
}

// No stored sticker: rows and pictures of earlier functions go (Corvane is not running).
inline void clearStickers()
{
    KDBOperator::getInstance()->deleteStickersBefore(QStringLiteral("9999"));
    QDir(storageDir()).removeRecursively();
}

// Every file below the storage folder, temporary ones included.
inline int storageFiles()
{
    int n = 0;
    QDirIterator it(storageDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    for (; it.hasNext(); it.next())
        ++n;
    return n;
}

} // namespace classroom
