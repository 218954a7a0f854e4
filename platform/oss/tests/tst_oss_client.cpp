// Object-storage client against the signature-checking loopback peer: addressing, puts stored
// byte for byte with the expected headers, gets by URL, every fault mode within a bounded time,
// wrong credentials, stop requests and the set-up failure.
#include "tw/oss.h"
#include "tw/peers.h"

#include <testkit/Waits.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

#include <thread>

using namespace tw::oss;

namespace {

// Cuts `data` into consecutive buffers of `step` bytes, the last one shorter, and the outer qMax
// keeps `step` at least 1 when `data` is shorter than `pieces`. The count can exceed `pieces`: 10
// bytes in 3 pieces gives step 3 and buffers of 3, 3, 3 and 1. Empty data gives an empty list.
BodyList split(const QByteArray &data, int pieces)
{
    BodyList body;
    const int step = qMax(1, data.size() / qMax(1, pieces));
    for (int at = 0; at < data.size(); at += step)
        body.emplace_back(data.constData() + at, size_t(qMin(step, data.size() - at)));
    return body;
}

// Concatenates the buffers in order, so join(split(d, n)) equals d for every n.
QByteArray join(const BodyList &body)
{
    QByteArray all;
    for (const std::string &b : body)
        all.append(b.data(), int(b.size()));
    return all;
}

// Content depends only on the index, so each test rebuilds the expected bytes from the size alone.
// The i >> 8 term makes each 256-byte block differ, since (i * 131 + 7) alone repeats every 256
// bytes and a swapped block would go unnoticed.
QByteArray pattern(int size)
{
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 131 + 7) ^ (i >> 8));
    return data;
}

} // namespace

class TestOssClient : public QObject
{
    Q_OBJECT

private:
    // Started once in initTestCase. init() resets its stored objects, recorded requests and
    // storage mode before every test.
    tw::peers::PeersProcess m_peers;

    // Defaults to the peer's own credentials; tests pass another secret or id to get signature
    // errors. The 1500 ms total timeout bounds every request, including the stall mode.
    RequestOptions options(const QByteArray &secret = tw::peers::PeersProcess::accessKeySecret(),
                           const QByteArray &id = tw::peers::PeersProcess::accessKeyId()) const
    {
        RequestOptions o;
        o.config.endpoint = m_peers.storageEndpoint().toStdString();
        o.config.accessKeyId = id.toStdString();
        o.config.accessKeySecret = secret.toStdString();
        o.ctl.totalTimeoutMs = 1500;
        return o;
    }

private slots:
    void initTestCase()
    {
        // The peer must be up before any test runs; globalInit returns 0 on success and is paired
        // with globalRelease in cleanupTestCase.
        QVERIFY(m_peers.start());
        QCOMPARE(globalInit(), 0);
    }
    void cleanupTestCase()
    {
        globalRelease();
    }
    void init()
    {
        // Without the reset, request counts and file-existence checks would see what earlier tests
        // left behind.
        QVERIFY(m_peers.clear());
        QVERIFY(m_peers.setMode("storage", "normal"));
    }

    void addressesTheBucket_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("base");
        // Named hosts put the bucket in front of the host name, IP addresses and localhost put it
        // first in the path, and an endpoint without a scheme gets http.
        QTest::newRow("named https") << "https://oss-region.example.com" << "storage/a.jpg"
                                     << "https://bkt.oss-region.example.com/storage/a.jpg" << "https://bkt.oss-region.example.com/";
        QTest::newRow("named, no scheme") << "oss.example.com" << "a.jpg" << "http://bkt.oss.example.com/a.jpg"
                                          << "http://bkt.oss.example.com/";
        QTest::newRow("IPv4 with port") << "http://127.0.0.1:9000" << "d/a.jpg" << "http://127.0.0.1:9000/bkt/d/a.jpg"
                                        << "http://127.0.0.1:9000/bkt/";
        QTest::newRow("LAN IPv4") << "http://10.1.2.3" << "a.jpg" << "http://10.1.2.3/bkt/a.jpg" << "http://10.1.2.3/bkt/";
        QTest::newRow("localhost") << "http://LOCALHOST:81" << "a.jpg" << "http://LOCALHOST:81/bkt/a.jpg"
                                   << "http://LOCALHOST:81/bkt/";
        QTest::newRow("IPv6") << "https://[::1]:9443" << "a.jpg" << "https://[::1]:9443/bkt/a.jpg" << "https://[::1]:9443/bkt/";
        // Slashes in the key are kept, while the space and the non-ASCII character are
        // percent-encoded as their UTF-8 bytes.
        QTest::newRow("key needing escapes") << "http://127.0.0.1:1" << QString("d/a b值.jpg")
                                             << "http://127.0.0.1:1/bkt/d/a%20b%E5%80%BC.jpg" << "http://127.0.0.1:1/bkt/";
        // For an unsupported scheme objectUrl gives an empty string, yet bucketBaseUrl still
        // builds a host-style base.
        QTest::newRow("other scheme") << "ftp://host" << "a.jpg" << "" << "ftp://bkt.host/";
    }
    void addressesTheBucket()
    {
        QFETCH(QString, endpoint);
        QFETCH(QString, object);
        QFETCH(QString, url);
        QFETCH(QString, base);
        // Only the endpoint is set, so addressing needs no credentials.
        ClientConfig c;
        c.endpoint = endpoint.toStdString();
        QCOMPARE(QString::fromStdString(objectUrl(c, "bkt", object.toStdString())), url);
        QCOMPARE(QString::fromStdString(bucketBaseUrl(endpoint.toStdString(), "bkt")), base);
    }

    void putIsStoredByteForByte_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("pieces");
        // The 1.5 MB row splits with step 214285, which gives 8 buffers, the last of 5 bytes. The
        // body therefore spans unevenly sized buffers.
        QTest::newRow("empty") << 0 << 1;
        QTest::newRow("small, one buffer") << 100 << 1;
        QTest::newRow("1.5 MB in 7 buffers") << 1500000 << 7;
    }
    void putIsStoredByteForByte()
    {
        QFETCH(int, size);
        QFETCH(int, pieces);
        const QByteArray data = pattern(size);
        const std::string key = "storage/pictures/tarnwell/2026-12-12/0123456789abcdef0123456789abcdef.jpg";
        const Headers extra = {{"x-oss-meta-Source", "tarnwell"}};
        Headers reply;
        const Status s = putObjectFromBuffer(options(), "classboard", key, split(data, pieces), &extra, &reply);
        QVERIFY2(s.ok(), (s.errorCode + " " + s.errorMessage).c_str());
        QCOMPARE(s.code, 200);
        QVERIFY(!s.requestId.empty());

        // The peer stores each object under dataDir/bucket/key, so reading the file checks the
        // content the peer received.
        QFile stored(m_peers.dataDir() + "/classboard/" + QString::fromStdString(key));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), data);

        const QJsonArray seen = m_peers.requests("storage");
        // Exactly one recorded request means no retry and no extra request before the put.
        QCOMPARE(seen.size(), 1);
        const QJsonObject h = seen[0]["headers"].toObject();
        QCOMPARE(seen[0]["method"].toString(), "PUT");
        QCOMPARE(seen[0]["path"].toString(), "/classboard/" + QString::fromStdString(key));
        // No content type is passed in, yet image/jpeg is expected.
        QCOMPARE(h["content-type"].toString(), "image/jpeg");
        // Content-MD5 is the base64 of the raw 16-byte digest, not hex; the empty row expects the
        // digest of empty input.
        QCOMPARE(h["content-md5"].toString(), QString(QCryptographicHash::hash(data, QCryptographicHash::Md5).toBase64()));
        QVERIFY(h["authorization"].toString().startsWith("OSS tw-test-access-id:"));
        QVERIFY(!h.contains("expect"));
        // The recorded header names are lower case, so the extra header given as x-oss-meta-Source
        // is looked up in lower case; its value keeps its case.
        QCOMPARE(h["x-oss-meta-source"].toString(), "tarnwell");
        QVERIFY(QDateTime::fromString(h["date"].toString(), Qt::RFC2822Date).isValid());
    }

    void getByUrlReturnsTheObject()
    {
        const QByteArray data = pattern(300000);
        QVERIFY(putObjectFromBuffer(options(), "classboard", "cfg/doc.dat", split(data, 1)).ok());
        // The body starts non-empty to show that a get replaces its content instead of appending
        // to it.
        BodyList body{"left over"};
        const std::string url = bucketBaseUrl(options().config.endpoint, "classboard") + "cfg/doc.dat";
        // Default options carry no credentials, so the peer must serve this read unsigned.
        RequestOptions anonymous;
        const Status s = getObjectToBufferByUrl(anonymous, url, body);
        QVERIFY(s.ok());
        QCOMPARE(join(body), data);

        const Status missing = getObjectToBufferByUrl(anonymous, url + ".none", body);
        QCOMPARE(missing.code, 404);
        QCOMPARE(QString::fromStdString(missing.errorCode), "NoSuchKey");
        // A 404 leaves the body empty rather than holding the previous object.
        QVERIFY(body.empty());
        QCOMPARE(getObjectToBufferByUrl(anonymous, "not a url", body).code, int(StatusBadRequest));
    }

    void failuresAreBoundedAndNamed_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QByteArray>("secret");
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("errorCode");
        const QByteArray secret = tw::peers::PeersProcess::accessKeySecret();
        const QByteArray id = tw::peers::PeersProcess::accessKeyId();
        // Transport faults give the library's own Status constants, and server replies keep their
        // HTTP code; each row also fixes the error code reported.
        QTest::newRow("refused") << "refuse" << secret << id << int(StatusConnectFailed) << "ConnectionFailed";
        QTest::newRow("500") << "500" << secret << id << 500 << "InternalError";
        QTest::newRow("garbage") << "garbage" << secret << id << int(StatusBadReply) << "BadReply";
        QTest::newRow("stall") << "stall" << secret << id << int(StatusTimedOut) << "RequestTimeout";
        QTest::newRow("wrong secret") << "normal" << QByteArray("not-the-secret") << id << 403 << "SignatureDoesNotMatch";
        QTest::newRow("wrong id") << "normal" << secret << QByteArray("someone-else") << 403 << "InvalidAccessKeyId";
    }
    void failuresAreBoundedAndNamed()
    {
        QFETCH(QString, mode);
        QFETCH(QByteArray, secret);
        QFETCH(QByteArray, id);
        QFETCH(int, code);
        QFETCH(QString, errorCode);
        QVERIFY(m_peers.setMode("storage", mode));
        QElapsedTimer clock;
        clock.start();
        // The put carries the row's credentials in every mode; in the credential rows the peer is
        // normal and rejects the signature.
        const Status s = putObjectFromBuffer(options(secret, id), "classboard", "x/fail.jpg", split(pattern(5000), 1));
        QVERIFY(!s.ok());
        QCOMPARE(s.code, code);
        QCOMPARE(QString::fromStdString(s.errorCode), errorCode);
        // The scaled 4000 ms bound sits above the 1500 ms total timeout, so the stall mode passes
        // only if the timeout ends the request.
        QVERIFY2(clock.elapsed() < tw::testkit::scaledMs(4000), qPrintable(QString::number(clock.elapsed())));
        // Only rows with a positive code, where the peer answered, expect a request id; local
        // failures have none.
        if (code > 0)
            QVERIFY(!s.requestId.empty());
        QVERIFY(!QFile::exists(m_peers.dataDir() + "/classboard/x/fail.jpg"));

        BodyList body;
        // The get has no credentials but its own timeout. Since the put failed in every row, the
        // get must fail too and leave the body empty.
        RequestOptions get;
        get.ctl.totalTimeoutMs = 1500;
        const Status g = getObjectToBufferByUrl(get, m_peers.storageEndpoint().toStdString() + "/classboard/x/fail.jpg", body);
        QVERIFY(!g.ok());
        QVERIFY(body.empty());
    }

    void stopRequestAbortsTransfer()
    {
        QVERIFY(m_peers.setMode("storage", "stall"));
        std::atomic<bool> stop{false};
        RequestOptions o = options();
        // A 20000 ms timeout cannot end the stalled put within the 2500 ms bound, so only the stop
        // flag can.
        o.ctl.totalTimeoutMs = 20000;
        o.ctl.stop = &stop;
        std::thread stopper([&stop] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            stop = true;
        });
        QElapsedTimer clock;
        clock.start();
        const Status s = putObjectFromBuffer(o, "classboard", "x/stop.jpg", split(pattern(1000), 1));
        // The join comes before the checks because a failing QCOMPARE returns from the function.
        // Destroying a joinable std::thread would terminate the program, and the thread still
        // refers to `stop`.
        stopper.join();
        QCOMPARE(s.code, int(StatusAborted));
        QVERIFY2(clock.elapsed() < tw::testkit::scaledMs(2500), qPrintable(QString::number(clock.elapsed())));
    }

    void refusesIncompleteRequests_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("bucket");
        QTest::addColumn<QString>("object");
        QTest::newRow("no endpoint") << "" << "classboard" << "a.jpg";
        QTest::newRow("no bucket") << "http://127.0.0.1:1" << "" << "a.jpg";
        QTest::newRow("no object") << "http://127.0.0.1:1" << "classboard" << "";
    }
    void refusesIncompleteRequests()
    {
        QFETCH(QString, endpoint);
        QFETCH(QString, bucket);
        QFETCH(QString, object);
        RequestOptions o = options();
        o.config.endpoint = endpoint.toStdString();
        // Each row leaves exactly one of endpoint, bucket and object empty, and each must give
        // StatusBadRequest; {"x"} is a one-buffer body.
        QCOMPARE(putObjectFromBuffer(o, bucket.toStdString(), object.toStdString(), {"x"}).code, int(StatusBadRequest));
    }

    void failedSetUpIsReported()
    {
        // While the hook returns -1, globalInit must report failure. Clearing it lets the next
        // init succeed, and globalRelease balances that init.
        setGlobalInitHook([] { return -1; });
        QVERIFY(globalInit() != 0);
        setGlobalInitHook({});
        QCOMPARE(globalInit(), 0);
        globalRelease();
    }

    void parsesErrorBodies_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<QString>("code");
        QTest::newRow("full") << QByteArray("<?xml version=\"1.0\"?><Error><Code>NoSuchBucket</Code><Message>m</Message>"
                                            "<RequestId>R1</RequestId></Error>") << true << "NoSuchBucket";
        // An Error element without Code still parses: the result is true and errorCode stays
        // empty.
        QTest::newRow("no code") << QByteArray("<Error><Message>m</Message></Error>") << true << "";
        // HTML and truncated XML both make parseErrorBody return false.
        QTest::newRow("not xml") << QByteArray("<html>oops") << false << "";
        QTest::newRow("broken xml") << QByteArray("<Error><Code>x</Cod") << false << "";
    }
    void parsesErrorBodies()
    {
        QFETCH(QByteArray, xml);
        QFETCH(bool, parsed);
        QFETCH(QString, code);
        Status s;
        QCOMPARE(parseErrorBody(xml.toStdString(), s), parsed);
        QCOMPARE(QString::fromStdString(s.errorCode), code);
    }
};

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestOssClient)
#include "tst_oss_client.moc"
