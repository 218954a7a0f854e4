// Object-storage calls of the model against the signature-checking loopback peer: a sticker
// picture stored byte for byte under its day key and fetched back by its reported address,
// "ossPoint" for named and IP endpoints, each fault mode failing in bounded time, stop requests,
// the process-wide lock, a client that cannot start, the sealed configuration fetched and
// opened, and TLS verification.
#include "KOssConfig.h"
#include "KOssUtils.h"
#include "KStickerUtils.h"
#include "NotestoreClassroom.h"
#include "OssTlsPeer.h"

#include "tw/oss.h"
#include "Lockbox.h"
#include "tw/peers.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QtTest>

#include <thread>

namespace {

// A real 640 by 360 JPEG, blue with a yellow ellipse, so the uploads carry picture bytes and the
// stored object can be compared byte for byte.
QByteArray jpegPicture()
{
    QImage image(640, 360, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(image.rect(), QColor(40, 90, 160));
    p.setPen(Qt::yellow);
    p.drawEllipse(QRect(100, 50, 300, 200));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "jpg");
    return bytes;
}

// Every upload in this file uses this one key. init removes the object under it, so each test
// starts without that object.
const std::string kKey = "storage/pictures/tarnwell/2026-12-12/5f0c2a8e9b7d4c1e8a6f3b2d1c0e9f8a.jpg";

} // namespace

class TestOssUtils : public QObject
{
    Q_OBJECT

private:
    tw::peers::PeersProcess m_peers;
    // Filled once in initTestCase from the peer. send takes the endpoint, key id and bucket from
    // it but the secret from its caller, so a row can sign with a wrong one.
    KOssConfig m_config;

    // Each call uses a fresh KOssUtils and always the key kKey. stop, when given, goes through to
    // sendToOss unchanged.
    bool send(const QByteArray &data, const std::string &secret, const std::atomic<bool> *stop = nullptr)
    {
        return KOssUtils().sendToOss(m_config.endpoint(), m_config.accessKeyId(), secret, m_config.bucketName(), kKey,
                                     data, stop);
    }

private slots:
    // The transfer time-out is set through a static call and so holds for every KOssUtils. Tests
    // that change it put 1500 ms back before their checks.
    void initTestCase()
    {
        QVERIFY(m_peers.start());
        m_config.setEndpoint(m_peers.storageEndpoint().toStdString());
        m_config.setAccessKeyId(tw::peers::PeersProcess::accessKeyId().toStdString());
        m_config.setAccessKeySecret(tw::peers::PeersProcess::accessKeySecret().toStdString());
        m_config.setBucketName("classboard");
        m_config.setRegion("region-1");
        KOssUtils::setTransferTimeoutMs(1500);
    }
    void init()
    {
        QVERIFY(m_peers.setMode("storage", "normal"));
        QFile::remove(m_peers.dataDir() + "/classboard/" + QString::fromStdString(kKey));
    }
    // Also runs after a failed check, so an init hook or CA file of one test never reaches the
    // next.
    void cleanup()
    {
        tw::oss::setGlobalInitHook({});
        qunsetenv("TARNWELL_CA_FILE");
    }

    void storesAndFetchesBack()
    {
        const QByteArray jpeg = jpegPicture();
        QVERIFY(send(jpeg, m_config.accessKeySecret()));
        QFile stored(m_peers.dataDir() + "/classboard/" + QString::fromStdString(kKey));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), jpeg);

        // The reported address ("ossPoint" followed by "ossUrl") leads back to the picture.
        const QString point = KOssUtils::ossPoint(QString::fromStdString(m_config.endpoint()), "classboard");
        // For this loopback endpoint the bucket goes into the path, not into the host name.
        QCOMPARE(point, m_peers.storageEndpoint() + "/classboard/");
        QCOMPARE(KOssUtils().loadFileDataFromOss(point + QString::fromStdString(kKey)), jpeg);
    }

    // Named hosts get the bucket as the first label of the host, with scheme and port kept. IP
    // addresses and localhost get it as the first path part, and an endpoint without a scheme gets
    // http.
    void ossPointFollowsTheEndpoint_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("point");
        QTest::newRow("named https") << "https://oss-region.example.com" << "https://classboard.oss-region.example.com/";
        QTest::newRow("named http with port") << "http://store.school.test:8080" << "http://classboard.store.school.test:8080/";
        QTest::newRow("IP with port") << "http://192.168.1.20:9000" << "http://192.168.1.20:9000/classboard/";
        QTest::newRow("IP https") << "https://10.0.0.5" << "https://10.0.0.5/classboard/";
        QTest::newRow("localhost") << "http://localhost:9000" << "http://localhost:9000/classboard/";
        QTest::newRow("no scheme") << "oss.example.com" << "http://classboard.oss.example.com/";
    }
    void ossPointFollowsTheEndpoint()
    {
        QFETCH(QString, endpoint);
        QFETCH(QString, point);
        QCOMPARE(KOssUtils::ossPoint(endpoint, "classboard"), point);
    }

    void faultsFailInBoundedTime_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QByteArray>("secret");
        const QByteArray secret = tw::peers::PeersProcess::accessKeySecret();
        QTest::newRow("refused") << "refuse" << secret;
        QTest::newRow("500") << "500" << secret;
        QTest::newRow("garbage") << "garbage" << secret;
        QTest::newRow("stall") << "stall" << secret;
        QTest::newRow("wrong key") << "normal" << QByteArray("wrong-secret");
    }
    // The seed stored first shows that a failed upload leaves the object as it was. With the wrong
    // key the fetch still gives the seed, while in the fault modes the fetch fails too. Upload and
    // fetch together must end within the bound.
    void faultsFailInBoundedTime()
    {
        QFETCH(QString, mode);
        QFETCH(QByteArray, secret);
        QVERIFY(send("seed", m_config.accessKeySecret()));    // something to fetch
        QVERIFY(m_peers.setMode("storage", mode));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!send(jpegPicture(), secret.toStdString()));
        const QString url = m_peers.storageEndpoint() + "/classboard/" + QString::fromStdString(kKey);
        const QByteArray fetched = KOssUtils().loadFileDataFromOss(url);
        if (mode == "normal")
            QCOMPARE(fetched, QByteArray("seed"));   // the wrong key changed nothing
        else
            QVERIFY(fetched.isEmpty());
        QVERIFY2(clock.elapsed() < tw::testkit::scaledMs(5000), qPrintable(QString::number(clock.elapsed())));
    }

    void fetchFailuresGiveNothing_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("missing object") << "/classboard/none.dat";
        QTest::newRow("not an address") << "::";
        QTest::newRow("empty") << "";
    }
    void fetchFailuresGiveNothing()
    {
        QFETCH(QString, url);
        // Only the path row gets the peer's address in front; the other two are passed as they
        // are.
        const QString full = url.startsWith('/') ? m_peers.storageEndpoint() + url : url;
        QVERIFY(KOssUtils().loadFileDataFromOss(full).isEmpty());
    }

    // The stalled storage would hold the upload until the 20 s time-out. The flag is set after 300
    // ms, so an end within 2.5 s (scaled) can only come from the stop request.
    void stopRequestAbortsUpload()
    {
        QVERIFY(m_peers.setMode("storage", "stall"));
        KOssUtils::setTransferTimeoutMs(20000);
        std::atomic<bool> stop{false};
        std::thread stopper([&stop] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            stop = true;
        });
        QElapsedTimer clock;
        clock.start();
        const bool ok = send(jpegPicture(), m_config.accessKeySecret(), &stop);
        stopper.join();
        // Put back before the checks, so a failed check does not leave 20 s for the later tests.
        KOssUtils::setTransferTimeoutMs(1500);
        QVERIFY(!ok);
        QVERIFY2(clock.elapsed() < tw::testkit::scaledMs(2500), qPrintable(QString::number(clock.elapsed())));
    }

    void callsAreSerialised()
    {
        // Two stalled uploads on two threads: one after the other, never side by side.
        QVERIFY(m_peers.setMode("storage", "stall"));
        KOssUtils::setTransferTimeoutMs(700);
        QElapsedTimer clock;
        clock.start();
        std::thread other([this] { send("a", m_config.accessKeySecret()); });
        send("b", m_config.accessKeySecret());
        other.join();
        KOssUtils::setTransferTimeoutMs(1500);
        // Each stalled upload ends by its 700 ms time-out. Side by side, both would end near 700
        // ms; one after the other they need at least 1400 ms, and 1350 leaves 50 ms for timer
        // slack.
        QVERIFY2(clock.elapsed() >= 1350, qPrintable(QString::number(clock.elapsed())));
    }

    void clientThatCannotStartFailsTheCall()
    {
        // An init hook that returns -1 makes the client fail to start. The upload and the fetch
        // both fail, and no object is written.
        tw::oss::setGlobalInitHook([] { return -1; });
        QVERIFY(!send(jpegPicture(), m_config.accessKeySecret()));
        QVERIFY(KOssUtils().loadFileDataFromOss(m_peers.storageEndpoint() + "/classboard/x").isEmpty());
        QVERIFY(!QFile::exists(m_peers.dataDir() + "/classboard/" + QString::fromStdString(kKey)));
        tw::oss::setGlobalInitHook({});
        QVERIFY(send("after", m_config.accessKeySecret()));   // and the next call works again
    }

    void fetchesAndOpensTheSealedConfiguration()
    {
        // The chain the configuration fetch relies on: download by URL, then decryption.
        qputenv("TARNWELL_CONFIG_KEY", "utils-test-key16");
        // Sealed under the same key as the variable above, so the fetched text opens into this
        // document.
        const QByteArray doc = "{\"delTime\":\"3\",\"oss\":{\"ossBucketName\":\"classboard\"}}";
        std::vector<unsigned char> sealed;
        QVERIFY(Lockbox::newInstance("utils-test-key16")->encrypt(reinterpret_cast<const unsigned char *>(doc.constData()),
                                                                  size_t(doc.size()), sealed));
        const QByteArray hex = QByteArray::fromStdString(Lockbox::toHex(sealed));
        QVERIFY(m_peers.setConfigDocument(hex));
        const QByteArray fetched = KOssUtils().loadFileDataFromOss(m_peers.configUrl() + "/school/tarnwell.dat");
        // The download returns the hex text unchanged; only aesDecrypt turns it into the document.
        QCOMPARE(fetched, hex);
        QCOMPARE(KStickerUtils::getInstance()->aesDecrypt(fetched), QString::fromUtf8(doc));
        qunsetenv("TARNWELL_CONFIG_KEY");
    }

    void configurationDownloadIsCapped_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("taken");
        QTest::newRow("exactly the limit") << 2048 << 2048 << true;
        QTest::newRow("one byte over") << 2048 << 2049 << false;
        QTest::newRow("megabytes over") << 2048 << 6000000 << false;
    }
    // appConfig.json sets the reply cap in bytes. A reply of exactly the cap is taken whole, while
    // one byte over gives nothing at all rather than the first 2048 bytes.
    void configurationDownloadIsCapped()
    {
        QFETCH(int, limit);
        QFETCH(int, length);
        QFETCH(bool, taken);
        QVERIFY(classroom::writeJson("appConfig.json", QJsonObject{{"Limits", QJsonObject{{"replyBytes", limit}}}}));
        const QByteArray document(length, 'f');
        QVERIFY(m_peers.setConfigDocument(document));
        const QByteArray fetched = KOssUtils().loadFileDataFromOss(m_peers.configUrl() + "/school/tarnwell.dat");
        // Removed before the comparison, so a failing row does not leave its cap for later tests.
        QFile::remove(classroom::configDir() + "appConfig.json");
        QCOMPARE(fetched, taken ? document : QByteArray());
    }

    void tlsPeersAreVerified()
    {
        OssTlsPeer tls;
        if (!tls.start())
            QSKIP("openssl or python3 is not available");
        // Without a CA file the self-signed peer is refused. TARNWELL_CA_FILE naming its
        // certificate makes the same fetch succeed, and cleanup unsets it again.
        QVERIFY(KOssUtils().loadFileDataFromOss(tls.url()).isEmpty());   // self-signed: refused
        qputenv("TARNWELL_CA_FILE", tls.certFile().toLocal8Bit());
        QVERIFY(!KOssUtils().loadFileDataFromOss(tls.url()).isEmpty());  // trusted through the setting
    }
};

QTEST_GUILESS_MAIN(TestOssUtils)
#include "tst_oss_utils.moc"
