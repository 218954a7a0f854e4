// Corvane killed with SIGKILL while devices add stickers over the IoT channel and the storage
// peer holds every upload: after a restart with the storage answering, every stored sticker is
// sent (state 2, its object at the storage peer) without a resend by hand and without a result
// going to any device. Also the modes of the product folder after such a run under umask 0022.
#include "Classroom.h"
#include "NotestoreClassroom.h"
#include "StoredStickers.h"

#include <QRandomGenerator>
#include <QStandardPaths>
#include <QtTest>

#include <testkit/ProcessOwner.h>
#include <testkit/Waits.h>

#include <sys/stat.h>

#ifndef UNSENT_ROUNDS
#define UNSENT_ROUNDS 3
#endif

namespace {

const int kDevicesPerRound = 6;

} // namespace

using classroom::storedStickers;
using classroom::countInState;

class TestModuleUnsent : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void everyStickerSentAfterKills();
    void productFolderIsPrivate();

private:
    bool startCorvane();
    bool killCorvane();

    tw::peers::PeersProcess m_peers;
    IotcoredProcess m_iot;
    QProcess m_corvane;
    tw::testkit::ProcessOwner m_owner;
    QString m_strAppDir;
};

void TestModuleUnsent::initTestCase()
{
    qputenv("TARNWELL_CONFIG_KEY", classroom::ConfigKey);
    QVERIFY(m_peers.start());
    QVERIFY(classroom::writeConfigFiles(m_peers));
    QVERIFY(m_peers.setConfigDocument(classroom::seal(classroom::serviceDocument(m_peers))));
    classroom::seedDevice("DEV-0001");
    // The model logs into the product folder, as it does for a user.
    QVERIFY(QFile::copy(TW_SOURCE_DIR "/resources/config/log4j.properties", classroom::configDir() + "log4j.properties"));

    // Corvane with the IoT bridge and the real model, nothing else.
    m_strAppDir = QDir::current().absoluteFilePath("unsent-app");
    QVERIFY(classroom::copyCorvaneInto(m_strAppDir, {TW_BIN_DIR "/libNotelink.so", TW_BIN_DIR "/libNotestore.so"}));
    QVERIFY(m_iot.start());
}

// What a failed check left running does not meet the next function.
void TestModuleUnsent::cleanup()
{
    if (QTest::currentTestFailed())
        m_owner.endAll();
}

void TestModuleUnsent::cleanupTestCase()
{
    m_owner.endAll(0);
    m_iot.stop();
}

// Ready once the bridge of this Corvane has subscribed at the service and a device's question
// is answered. Probing before the subscription loses each probe to nobody for the probe's whole
// time-out; a Corvane that ends meanwhile (its single-instance lock still held, say) is told at
// once, with how it ended, instead of after the whole bound. A failed start leaves nothing running.
bool TestModuleUnsent::startCorvane()
{
    const QString subscribed = QStringLiteral("^subscribe .* ") + classroom::Channel + "$";
    const int nSubscribed = m_iot.linesMatching(subscribed).size();
    m_owner.endAll();
    m_owner.own(&m_corvane);
    m_corvane.setWorkingDirectory(m_strAppDir);
    m_corvane.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_corvane.setStandardOutputFile(QProcess::nullDevice());
    m_corvane.start(m_strAppDir + "/Corvane", QStringList());
    const tw::testkit::Watch corvane(m_corvane, QStringLiteral("Corvane"));
    if (!m_iot.waitForLine(subscribed, 30000, nSubscribed + 1, corvane)) {
        m_owner.endAll();
        return false;
    }
    if (!classroom::waitUntilAnswering("probe", tw::testkit::scaledMs(30000), corvane)) {
        // Where each of its threads stands, for the next look at a Corvane that hangs.
        const QString gdb = QStandardPaths::findExecutable(QStringLiteral("gdb"));
        if (corvane.ended().isEmpty() && !gdb.isEmpty()) {
            QProcess dump;
            dump.start(gdb, {"-p", QString::number(m_corvane.processId()), "-batch", "-ex", "thread apply all bt"});
            if (dump.waitForFinished(tw::testkit::scaledMs(30000)))
                qWarning("%s", dump.readAllStandardOutput().constData());
        }
        m_owner.endAll();
        return false;
    }
    return true;
}

// SIGKILL; done once the process is reaped, so that its lock and its sockets are gone.
bool TestModuleUnsent::killCorvane()
{
    if (m_corvane.state() == QProcess::NotRunning)
        return true;
    m_corvane.kill();
    return m_corvane.waitForFinished(tw::testkit::scaledMs(10000));
}

void TestModuleUnsent::everyStickerSentAfterKills()
{
    QRandomGenerator random(quint32(QDateTime::currentMSecsSinceEpoch()));
    int nKills = 0;
    for (int round = 0; round < UNSENT_ROUNDS; ++round) {
        QVERIFY(m_peers.setMode("storage", "stall"));
        QVERIFY2(startCorvane(), qPrintable(QString("round %1").arg(round)));
        const int nBefore = storedStickers().size();
        std::vector<std::unique_ptr<classroom::Peer>> devices;
        for (int i = 0; i < kDevicesPerRound; ++i) {
            const QString device = QString("dev%1-%2").arg(round).arg(i);
            devices.emplace_back(new classroom::Peer(device, classroom::addSticker(device, device + ";x"), 0, 3000));
        }
        // Killed while stickers are still arriving, once at least one is stored.
        TW_TRY_VERIFY(storedStickers().size() > nBefore, 30000);
        // A random moment after that, not a wait for anything: each round is killed elsewhere.
        QTest::qWait(int(random.bounded(300)));
        QVERIFY(killCorvane());
        ++nKills;
        for (auto &device : devices)
            device->finish();
    }
    const QList<KSticker> before = storedStickers();
    QVERIFY(!before.isEmpty());
    QCOMPARE(countInState(before, 2), 0);   // nothing got through the stalled storage
    const int nUnsent = countInState(before, 0);
    QVERIFY(nUnsent > 0);

    // Restart with the storage answering: no resend by hand.
    QVERIFY(m_peers.setMode("storage", "normal"));
    const int nJournal = IotcoredProcess::journal().size();
    QVERIFY(startCorvane());
    TW_TRY_VERIFY(countInState(storedStickers(), 2) == before.size(), 120000);
    for (const KSticker &row : storedStickers()) {
        QFile file(row.stickerPath());
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(row.stickerPath()));
        QFile object(m_peers.dataDir() + "/" + classroom::Bucket + "/" + row.ossUrl());
        QVERIFY2(object.open(QIODevice::ReadOnly), qPrintable(object.fileName()));
        QCOMPARE(object.readAll(), file.readAll());
    }
    // No result reached a device: each would open a result screen nobody waits for. A probe
    // answered after the last upload has passed the same way out.
    QVERIFY(classroom::waitUntilAnswering("probe-after", tw::testkit::scaledMs(15000)));
    QCOMPARE(classroom::targetsOf(classroom::sends(nJournal), "addStickerResult"), QStringList());
    qInfo("%d stickers sent after %d kills, %d of them left in state 0", int(before.size()), nKills, nUnsent);
}

// After the run, under umask 0022: the product folder and its folders are the owner's only,
// and so are the database, the pictures, the log and the cached service configuration.
void TestModuleUnsent::productFolderIsPrivate()
{
    QVERIFY(killCorvane());
    const QString product = qEnvironmentVariable("XDG_DATA_HOME") + "/Veyra/Tarnwell";
    const QFile::Permissions dirMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
        | QFile::WriteUser | QFile::ExeUser;
    const QFile::Permissions fileMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    QStringList dirs{product, product + "/config", product + "/FileStorage", product + "/log"};
    for (const QFileInfo &day : QDir(product + "/FileStorage").entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        dirs << day.filePath();
    QVERIFY(dirs.size() > 4);
    for (const QString &dir : dirs)
        QVERIFY2(QFile::permissions(dir) == dirMode, qPrintable(dir));

    QStringList files{product + "/config/Tarnwell.db", product + "/config/tarnwell.dat", product + "/log/Tarnwell.log"};
    for (const char *journal : {"-wal", "-shm"})
        if (QFile::exists(product + "/config/Tarnwell.db" + journal))
            files << product + "/config/Tarnwell.db" + journal;
    for (const KSticker &row : storedStickers())
        files << row.stickerPath();
    for (const QString &file : files) {
        QVERIFY2(QFile::exists(file), qPrintable(file));
        QVERIFY2(QFile::permissions(file) == fileMode, qPrintable(file));
    }
}

int main(int argc, char **argv)
{
    // The usual umask: the modes must not come from a strict one.
    umask(022);
    QCoreApplication app(argc, argv);
    TestModuleUnsent test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_module_unsent.moc"
