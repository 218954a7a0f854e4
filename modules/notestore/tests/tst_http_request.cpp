// httpRequest against the loopback device-management server: POST and GET forms, the time
// limit, HTTP errors with bodies, percent-decoded replies, fault modes, stop requests, calls
// from a plain thread and TLS verification.
#include "KHttpRequest.h"
#include "NotestoreClassroom.h"
#include "OssTlsPeer.h"

#include "tw/peers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <thread>

// One loopback peer process serves every test. init clears its recorded requests and resets the
// device peer to normal, so each test counts only its own requests.
class TestHttpRequest : public QObject
{
    Q_OBJECT

private:
    tw::peers::PeersProcess m_peers;
    // This is the device check body. The POST test expects its indented JSON form byte for byte on
    // the wire.
    const QJsonObject m_check{{"cmd", "ad"}, {"cmd_op", "checkDeviceExist"}, {"deviceType", "Classboard"}};

private slots:
    void initTestCase()
    {
        QVERIFY(m_peers.start());
    }
    void init()
    {
        QVERIFY(m_peers.clear());
        QVERIFY(m_peers.setMode("device", "normal"));
    }
    void cleanup()
    {
        // The CA file setting made by tlsPeersAreVerified is removed here, so later tests do not
        // inherit it.
        qunsetenv("TARNWELL_CA_FILE");
    }

    void postSendsIndentedJson()
    {
        // The reply starts non-empty, which proves httpRequest overwrote it.
        QString reply = "old";
        // The fourth argument false selects POST and true selects GET; the fifth is the time limit
        // in milliseconds.
        QVERIFY(httpRequest(m_peers.deviceUrl() + "/dm/api", m_check, &reply, false, 5000));
        QCOMPARE(reply, QString("{\"code\":0,\"msg\":\"success\",\"result\":true}"));
        const QJsonArray seen = m_peers.requests("device");
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0]["method"].toString(), "POST");
        QCOMPARE(seen[0]["target"].toString(), "/dm/api");
        QCOMPARE(seen[0]["headers"]["content-type"].toString(), "application/json");
        // The body must equal Qt's Indented serialization of m_check exactly.
        QCOMPARE(seen[0]["body"].toString().toUtf8(), QJsonDocument(m_check).toJson(QJsonDocument::Indented));
    }

    void getSendsMembersAsQuery_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<QString>("target");
        // The members arrive in sorted key order, as QJsonObject keeps them, and non-string values
        // such as 5 or an object are sent with an empty value.
        QTest::newRow("key order, non-strings empty")
            << QJsonObject{{"b", "2"}, {"a", "x"}, {"n", 5}, {"o", QJsonObject{}}} << "/q?a=x&b=2&n=&o=";
        // Reserved characters and UTF-8 bytes are percent-encoded, so a value cannot add another
        // parameter.
        QTest::newRow("values cannot add members") << QJsonObject{{"a", "1&admin=1"}, {"c", "值 z"}}
                                                   << "/q?a=1%26admin%3D1&c=%E5%80%BC%20z";
        // An empty object still yields the bare "?".
        QTest::newRow("no members") << QJsonObject{} << "/q?";
    }
    void getSendsMembersAsQuery()
    {
        QFETCH(QJsonObject, json);
        QFETCH(QString, target);
        QString reply;
        QVERIFY(httpRequest(m_peers.deviceUrl() + "/q", json, &reply, true, 5000));
        const QJsonArray seen = m_peers.requests("device");
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0]["method"].toString(), "GET");
        QCOMPARE(seen[0]["target"].toString(), target);
        // The GET request still carries a JSON content type, even though it has no body.
        QCOMPARE(seen[0]["headers"]["content-type"].toString(), "application/json");
    }

    void answersAsTheServerGives_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("reply");
        // Neither an application code of 1 nor a body that is not JSON counts as failure. Only the
        // transport and the HTTP status decide the result.
        QTest::newRow("code 1 is still a reply") << "code1" << QByteArray() << true << "{\"code\":1,\"msg\":\"failed\"}";
        QTest::newRow("not json is still a reply") << "notjson" << QByteArray() << true << "this is not json";
        // A 404 fails and empties the reply, even though the server sent a body with it.
        QTest::newRow("404 with json body") << "404" << QByteArray() << false << "";
        // The reply is percent-decoded as UTF-8: %41 becomes A, and the three escaped bytes
        // together form one character.
        QTest::newRow("percent-decoded") << "json" << QByteArray("{\"msg\":\"%41%e5%80%bc\"}") << true
                                         << QString("{\"msg\":\"A值\"}");
    }
    void answersAsTheServerGives()
    {
        QFETCH(QString, answer);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(QString, reply);
        QVERIFY(m_peers.script("checkDeviceExist", answer, body));
        QString got = "old";
        QCOMPARE(httpRequest(m_peers.deviceUrl(), m_check, &got, false, 5000), ok);
        QCOMPARE(got, reply);
    }

    void repliesLongerThanTheLimitFail_data()
    {
        QTest::addColumn<int>("limit");   // Limits/replyBytes; 0: the file names none
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("ok");
        QTest::newRow("under the limit") << 1000 << 999 << true;
        // The limit is inclusive: a reply of exactly 1000 bytes passes.
        QTest::newRow("exactly the limit") << 1000 << 1000 << true;
        QTest::newRow("one byte over") << 1000 << 1001 << false;
        QTest::newRow("megabytes over") << 1000 << 3000000 << false;
        // With no limit in the file, the 4 MiB default (4194304 bytes) applies, which falls
        // between the 3 MB and 5 MB rows.
        QTest::newRow("default 4 MiB: 3 MB taken") << 0 << 3000000 << true;
        QTest::newRow("default 4 MiB: 5 MB refused") << 0 << 5000000 << false;
    }
    void repliesLongerThanTheLimitFail()
    {
        QFETCH(int, limit);
        QFETCH(int, length);
        QFETCH(bool, ok);
        // appConfig.json is written fresh for each row before the request, and it is removed again
        // at the end.
        QVERIFY(classroom::writeJson("appConfig.json", QJsonObject{{"Limits", limit > 0 ? QJsonObject{{"replyBytes", limit}} : QJsonObject()}}));
        // The framing {"pad":" and "} adds 10 bytes, so the body's size equals length.
        const QByteArray body = "{\"pad\":\"" + QByteArray(length - 10, 'a') + "\"}";
        QCOMPARE(body.size(), length);
        QVERIFY(m_peers.script("checkDeviceExist", "json", body));
        QString got = "old";
        QCOMPARE(httpRequest(m_peers.deviceUrl(), m_check, &got, false, 10000), ok);
        // On failure the reply is emptied, not cut to the limit.
        QCOMPARE(got.size(), ok ? length : 0);
        QFile::remove(classroom::configDir() + "appConfig.json");
    }

    void replyAfterTheLimitIsIgnored()
    {
        // The wait ends at the limit, late by at most `slack` on a slow machine, and the reply
        // comes a second after that.
        const int slack = tw::testkit::scaledMs(900);
        // The peer answers one second after the latest moment the wait could end.
        QVERIFY(m_peers.script("checkDeviceExist", "delay", {}, 5000 + slack + 1000));
        QElapsedTimer clock;
        clock.start();
        QString reply;
        QVERIFY(!httpRequest(m_peers.deviceUrl(), m_check, &reply, false, 5000));
        // The lower bound of 4900 ms lets the wait end slightly before the 5000 ms limit.
        QVERIFY2(clock.elapsed() >= 4900 && clock.elapsed() < 5000 + slack, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(reply.isEmpty());
    }

    void faultsFail_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("refused") << "refuse";
        QTest::newRow("500") << "500";
        QTest::newRow("garbage") << "garbage";
        QTest::newRow("stall") << "stall";
    }
    void faultsFail()
    {
        QFETCH(QString, mode);
        QVERIFY(m_peers.setMode("device", mode));
        QElapsedTimer clock;
        clock.start();
        QString reply;
        // The limit here is a short 800 ms. Every fault mode, the stall included, must fail within
        // a scaled 2 s.
        QVERIFY(!httpRequest(m_peers.deviceUrl(), m_check, &reply, false, 800));
        QVERIFY2(clock.elapsed() < tw::testkit::scaledMs(2000), qPrintable(QString::number(clock.elapsed())));
        QVERIFY(reply.isEmpty());
        // An empty URL fails as well.
        QVERIFY(!httpRequest(QString(), m_check, &reply, false, 800));   // no address configured
    }

    void stopRequestEndsTheWait()
    {
        QVERIFY(m_peers.script("", "delay", {}, 10000));
        std::atomic<bool> stop{false};
        std::thread stopper([&stop] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            stop = true;
        });
        QElapsedTimer clock;
        clock.start();
        QString reply;
        // The last argument points to a flag checked during the wait. Setting it after 300 ms must
        // end the call long before the 10 s delay or the 20 s limit.
        const bool ok = httpRequest(m_peers.deviceUrl(), m_check, &reply, false, 20000, &stop);
        stopper.join();
        QVERIFY(!ok);
        QVERIFY2(clock.elapsed() < tw::testkit::scaledMs(1500), qPrintable(QString::number(clock.elapsed())));
    }

    void worksOnAPlainThread()
    {
        bool ok = false;
        QString reply;
        const QString url = m_peers.deviceUrl();
        // A std::thread runs no Qt event loop of its own, yet the call must still complete there.
        std::thread worker([&] { ok = httpRequest(url, m_check, &reply, false, 5000); });
        worker.join();
        QVERIFY(ok);
        QVERIFY(reply.contains("\"code\":0"));
    }

    void tlsPeersAreVerified()
    {
        OssTlsPeer tls;
        if (!tls.start())
            QSKIP("openssl or python3 is not available");
        QString reply;
        // Without a CA file, the peer's certificate is refused. The upper-cased URL shows that
        // this failure is not caused by the scheme's case, as the last call confirms.
        QVERIFY(!httpRequest(tls.url().toUpper(), {}, &reply, true, 5000));
        // TARNWELL_CA_FILE names the certificate that httpRequest trusts from this point on.
        qputenv("TARNWELL_CA_FILE", tls.certFile().toLocal8Bit());
        QVERIFY(httpRequest(tls.url(), {}, &reply, true, 5000));
        QCOMPARE(reply, QString("{\"code\":0}"));
        QVERIFY(httpRequest(tls.url().toUpper(), {}, &reply, true, 5000));   // scheme in capitals
    }
};

QTEST_GUILESS_MAIN(TestHttpRequest)
#include "tst_http_request.moc"
