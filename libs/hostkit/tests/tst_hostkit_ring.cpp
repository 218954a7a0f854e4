// The ring sound: looked for two folders above the program's own, one player made on first use
// and kept, every call a rewind and a play.
#include "Hostkit.h"

#include <testkit/Waits.h>
#include <tw/machinectl.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <memory>
#include <thread>

namespace {

struct Player : tw::machinectl::AudioPlayer
{
    QStringList calls;
    bool open(const QString &path) override
    {
        calls << QStringLiteral("open ") + path;
        return true;
    }
    void rewind() override { calls << QStringLiteral("rewind"); }
    void play() override { calls << QStringLiteral("play"); }
};

} // namespace

class TestHostkitRing : public QObject
{
    Q_OBJECT

private:
    QString soundPath() const
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/../../resource/audio/Ring.mp3");
    }

private slots:
    void initTestCase()
    {
        QFile::remove(soundPath());
        QVERIFY(QFileInfo(QStringLiteral(TW_RING_MP3)).size() > 0);
    }
    void cleanupTestCase() { QFile::remove(soundPath()); }

    void oneKeptPlayerRewoundOnEveryCall()
    {
        int made = 0;
        std::shared_ptr<Player> player;
        tw::machinectl::setAudioPlayerFactory([&] {
            ++made;
            player = std::make_shared<Player>();
            return player;
        });
        Hostkit *pKit = Hostkit::getInstance();

        // Without the file: false and the message, every time, and no player.
        for (int i = 0; i < 2; ++i) {
            QTest::ignoreMessage(QtDebugMsg, (soundPath() + QStringLiteral(" no such file or directory")).toUtf8().constData());
            QVERIFY(!pKit->doRing());
        }
        QCOMPARE(made, 0);

        QVERIFY(QDir().mkpath(QFileInfo(soundPath()).absolutePath()));
        QVERIFY(QFile::copy(QStringLiteral(TW_RING_MP3), soundPath()));
        QVERIFY(pKit->doRing());
        QVERIFY(pKit->doRing());
        // Calls from other threads wait their turn on the same player.
        std::thread other([pKit] { pKit->doRing(); });
        other.join();
        QCOMPARE(made, 1);
        QCOMPARE(player->calls, QStringList({QStringLiteral("open ") + soundPath(), "rewind", "play",
                                             "rewind", "play", "rewind", "play"}));

        // Gone again: the player already holds it, nothing is looked for.
        QFile::remove(soundPath());
        QVERIFY(pKit->doRing());
        tw::machinectl::setAudioPlayerFactory(nullptr);
    }

    // However the program ends, the player it kept never crashes it: the application object
    // destroyed as usual, std::exit from inside the event loop, or an application object that is
    // never destroyed. Under the dry run the player is made and opened but does not play.
    void realPlayerEndsCleanly_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("dryRun");
        for (const char *dryRun : {"0", "1"}) {
            const QString tail = QStringLiteral(", dry run ") + QLatin1String(dryRun);
            QTest::newRow(qPrintable("a plain thread" + tail)) << "thread" << dryRun;
            QTest::newRow(qPrintable("the application's thread" + tail)) << "main" << dryRun;
            QTest::newRow(qPrintable("std::exit" + tail)) << "exit" << dryRun;
            QTest::newRow(qPrintable("application never destroyed" + tail)) << "leak" << dryRun;
        }
    }
    void realPlayerEndsCleanly()
    {
        QFETCH(QString, how);
        QFETCH(QString, dryRun);
        QVERIFY(QDir().mkpath(QFileInfo(soundPath()).absolutePath()));
        QFile::remove(soundPath());
        QVERIFY(QFile::copy(QStringLiteral(TW_RING_MP3), soundPath()));
        // A real player, playing into a sink that makes no sound.
        QProcess helper;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARNWELL_DRY_RUN"), dryRun);
        env.insert(QStringLiteral("QT_GSTREAMER_PLAYBIN_AUDIOSINK"), QStringLiteral("fakesink"));
        helper.setProcessEnvironment(env);
        helper.start(QStringLiteral(TW_RING_EXIT_HELPER), {how});
        QVERIFY(helper.waitForFinished(tw::testkit::scaledMs(30000)));
        const QByteArray err = helper.readAllStandardError();
        QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
        QVERIFY2(helper.exitCode() == 0, err.constData());
        QVERIFY2(!err.contains("QObject::startTimer"), err.constData());
        QFile::remove(soundPath());
    }
};

QTEST_GUILESS_MAIN(TestHostkitRing)
#include "tst_hostkit_ring.moc"
