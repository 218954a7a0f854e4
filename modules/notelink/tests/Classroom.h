#pragma once
// Test helper: a classroom on one machine — a real iotcored, Corvane with the IoT bridge and a
// model module, and iot-peer processes as the devices.

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <testkit/ProcessOwner.h>

#include "IotcoredProcess.h"

namespace classroom {

inline const QString Channel = QStringLiteral("KStickerSDKServer8218C908DF154EC987EF875FAD014F93");

// A folder of the test's own with a copy of Corvane and links to the given module files, so
// that Corvane loads those and no other.
inline bool copyCorvaneInto(const QString &dir, const QStringList &modules)
{
    QDir().mkpath(dir);
    QFile::remove(dir + "/Corvane");
    if (!QFile::copy(QStringLiteral(TW_BIN_DIR "/Corvane"), dir + "/Corvane")
        || !QFile::setPermissions(dir + "/Corvane", QFile::permissions(QStringLiteral(TW_BIN_DIR "/Corvane"))))
        return false;
    for (const QString &module : modules) {
        const QString link = dir + "/" + QFileInfo(module).fileName();
        QFile::remove(link);
        if (!QFile::link(module, link))
            return false;
    }
    return true;
}

// The folder Corvane runs from. With the real model it is the build's own folder; with the
// test model a folder of the test's own holding a copy of Corvane, the bridge and the fixture.
inline QString prepareAppFolder()
{
#ifdef TW_REAL_MODEL
    return QStringLiteral(TW_BIN_DIR);
#else
    const QString dir = QDir::current().absoluteFilePath(QStringLiteral("app"));
    if (!copyCorvaneInto(dir, {QStringLiteral(TW_BIN_DIR "/libNotelink.so"), QStringLiteral(TW_FIXTURE_DIR "/libNotestore.so")}))
        return QString();
    return dir;
#endif
}

inline QByteArray getLesson(const QString &sender, const QString &category = QStringLiteral("Sticker"))
{
    return QJsonDocument(QJsonObject{{"Category", category}, {"Action", "getLesson"}, {"SenderID", sender}})
        .toJson(QJsonDocument::Compact);
}

inline QByteArray jpegBase64()
{
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG");
    return bytes.toBase64();
}

inline QByteArray addSticker(const QString &sender, const QJsonValue &stickerData)
{
    QJsonObject extra{{"lessonId", 1}, {"lessonName", QStringLiteral("语文")}};
    if (!stickerData.isUndefined())
        extra.insert("stickerData", stickerData);
    return QJsonDocument(QJsonObject{{"Category", "Sticker"}, {"Action", "addSticker"}, {"SenderID", sender},
                                     {"Type", "QImage"}, {"Data", QString::fromLatin1(jpegBase64())},
                                     {"Extra", extra}})
        .toJson(QJsonDocument::Compact);
}

// A device: iot-peer listening on its own address, optionally sending one text to the bridge.
class Peer
{
public:
    Peer(const QString &address, const QByteArray &text, int count, int timeoutMs = 8000,
         const QString &target = Channel)
    {
        QStringList args{"--channel", address, "--json", "--timeout", QString::number(timeoutMs)};
        if (count >= 0)
            args << "--count" << QString::number(count);
        if (!text.isNull())
            args << "--target" << target << "--send" << QString::fromUtf8(text);
        m_process.start(QStringLiteral(TW_BIN_DIR "/iot-peer"), args);
        m_process.waitForStarted(3000);
    }
    ~Peer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    // Waits for the peer to end; the data texts it received.
    QList<QJsonObject> finish(int *pExitCode = nullptr)
    {
        m_process.waitForFinished(tw::testkit::scaledMs(15000));   // at least the peer's own time
        if (pExitCode)
            *pExitCode = m_process.exitCode();
        QList<QJsonObject> out;
        for (const QByteArray &line : m_process.readAllStandardOutput().split('\n')) {
            if (line.isEmpty())
                continue;
            const QJsonObject l = QJsonDocument::fromJson(line).object();
            out << QJsonDocument::fromJson(l.value("data").toString().toUtf8()).object();
        }
        return out;
    }

private:
    QProcess m_process;
};

// The sends (procedure 6) the service saw from line nSkip on, as (target, data).
inline QList<QPair<QString, QString>> sends(int nSkip = 0)
{
    QList<QPair<QString, QString>> out;
    for (const QJsonObject &l : IotcoredProcess::journal().mid(nSkip))
        if (l.value("procedure").toInt() == 6)
            out << qMakePair(l.value("target").toString(), l.value("data").toString());
    return out;
}

inline QStringList targetsOf(const QList<QPair<QString, QString>> &list, const QString &action)
{
    QStringList out;
    for (const auto &s : list)
        if (s.second.contains("\"Action\": \"" + action + "\""))
            out << s.first;
    return out;
}

class Corvane
{
public:
    bool start(const QString &appDir)
    {
        m_owner.own(&m_process);
        m_process.setWorkingDirectory(appDir);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(appDir + "/Corvane", QStringList());
        return m_process.waitForStarted(5000);
    }
    bool running() const { return m_process.state() == QProcess::Running; }
    qint64 pid() const { return m_process.processId(); }
    // With whatever Corvane started below itself.
    void stop() { m_owner.endAll(5000); }
    ~Corvane() { stop(); }

private:
    QProcess m_process;
    tw::testkit::ProcessOwner m_owner;
};

// Asks for the lesson list until the bridge answers (it may still be wiring up).
inline bool waitUntilAnswering(const QString &sender, int timeoutMs = 15000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        Peer peer(sender, getLesson(sender), 1, 5000);   // ends as soon as the answer is in
        const QList<QJsonObject> got = peer.finish();
        if (!got.isEmpty() && got.first().value("Action").toString() == "getLessonResult")
            return true;
    }
    return false;
}

} // namespace classroom
