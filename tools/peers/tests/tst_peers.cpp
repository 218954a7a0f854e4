// The loopback peers as a child process: ports line, control port, the device-management
// server's scripted answers and request record, the statistics endpoint's "restauth" check,
// the configuration download with a document sealed by tw-sealconfig, and the fault modes.
#include "Lockbox.h"
#include "tw/peers.h"

#include <testkit/Waits.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Result of one exchange with a peer; the fault-mode tests tell a refused connection from a silent
// or garbled one by the pair of connected and status.
struct Answer
{
    // Also 0 when the bytes received do not start with "HTTP/1.1 " or contain no blank line ending
    // the headers, as in garbage or stall modes.
    int status = 0;            // 0: no HTTP answer
    QByteArray body;
    // True once the TCP connection was made within the scaled 2 s, whatever came back afterwards.
    bool connected = false;
};

// One request on a fresh connection; waits at most timeoutMs for the whole answer. Without a
// bound the answer is expected, and waited for 3 s times TW_TEST_WAIT_SCALE; a test that gives
// one looks for no answer within it.
Answer http(quint16 port, const QByteArray &method, const QByteArray &target, const QByteArray &body = {},
            const QByteArray &extraHeaders = {}, int timeoutMs = -1)
{
    // The default bound is scaled like the other waits; an explicit bound is used exactly as
    // given.
    if (timeoutMs < 0)
        timeoutMs = tw::testkit::scaledMs(3000);
    Answer a;
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(tw::testkit::scaledMs(2000)))
        return a;
    a.connected = true;
    // "Connection: close" makes the peer close after its answer, which is what ends the read loop
    // below. Content-Length is always sent, 0 for an empty body.
    s.write(method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + extraHeaders
            + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    QByteArray raw;
    QElapsedTimer clock;
    clock.start();
    // Stops when the peer closes the connection or the bound passes; a stalled peer therefore
    // costs the whole timeoutMs.
    while (s.state() == QAbstractSocket::ConnectedState && clock.elapsed() < timeoutMs) {
        if (s.waitForReadyRead(50))
            raw += s.readAll();
    }
    // Picks up bytes that arrived between the last wait and the close.
    raw += s.readAll();
    const int end = raw.indexOf("\r\n\r\n");
    if (raw.startsWith("HTTP/1.1 ") && end > 0) {
        // "HTTP/1.1 " is 9 bytes, so the three digits after it are the code: "HTTP/1.1 404 Not
        // Found" gives 404.
        a.status = raw.mid(9, 3).toInt();
        // The body is everything after the first blank line; Content-Length is not used to cut it.
        a.body = raw.mid(end + 4);
    }
    return a;
}

// "Authorization" and "Date" headers of a storage PUT without Content-MD5 and Content-Type.
QByteArray signedPutHeaders(const QByteArray &resource, const QByteArray &secret)
{
    const QByteArray date = QDateTime::currentDateTimeUtc().toString(Qt::RFC2822Date).toLatin1();
    // The signed text is method, empty Content-MD5, empty Content-Type, the date and the resource,
    // joined by newlines, then HMAC-SHA1 with the secret and base64. The Date header carries the
    // same string, so both sides sign identical text.
    const QByteArray signature = QMessageAuthenticationCode::hash("PUT\n\n\n" + date + "\n" + resource, secret,
                                                                  QCryptographicHash::Sha1).toBase64();
    return "Date: " + date + "\r\nAuthorization: OSS " + tw::peers::PeersProcess::accessKeyId() + ":" + signature + "\r\n";
}

// The form must already end with "&"; "restauth=" plus the hex MD5 of form followed by secret is
// appended, so the signature covers every field but itself. Changing any byte of the form, as
// "resttime=124" does, breaks it.
QByteArray signForm(const QByteArray &form, const QByteArray &secret)
{
    return form + "restauth=" + QCryptographicHash::hash(form + secret, QCryptographicHash::Md5).toHex();
}

} // namespace

// Most tests share one peers process; the tests of program errors and of secret files start their
// own so that the shared one keeps its settings.
class TestPeers : public QObject
{
    Q_OBJECT

private:
    // Started once in initTestCase and reset before each test by init.
    tw::peers::PeersProcess m_peers;

private slots:
    void initTestCase()
    {
        QVERIFY(m_peers.start());
    }

    void init()
    {
        // Empties the records of every peer, so counts like the one event expected in
        // statsChecksRestauth start from zero.
        QVERIFY(m_peers.clear());
        // A test that set a fault mode and failed before restoring it cannot affect the next one;
        // the control port has no mode.
        for (const char *p : {"storage", "device", "stats", "config"})
            QVERIFY(m_peers.setMode(p, "normal"));
    }

    void printsDistinctPorts()
    {
        const QSet<quint16> ports = {m_peers.storagePort(), m_peers.devicePort(), m_peers.statsPort(),
                                     m_peers.configPort(), m_peers.controlPort()};
        // Five values in a set give size 5 only when all ports differ; 0 would mean a port was
        // never bound.
        QCOMPARE(ports.size(), 5);
        QVERIFY(!ports.contains(0));
        // The control port's JSON must agree with the ports line the process printed.
        const QJsonObject fromControl = QJsonDocument::fromJson(m_peers.control("GET", "/ports")).object();
        QCOMPARE(fromControl.value("device").toInt(), int(m_peers.devicePort()));
    }

    // Each row breaks one part of a control request: the path, the peer name, the mode name, the
    // answer name, or the delay value.
    void refusesUnknownControls_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("unknown path") << "/nothing";
        QTest::newRow("unknown peer") << "/mode?peer=mail&mode=stall";
        QTest::newRow("unknown mode") << "/mode?peer=device&mode=sleepy";
        QTest::newRow("unknown answer") << "/script?cmd_op=deletePics&answer=maybe";
        QTest::newRow("bad delay") << "/script?cmd_op=deletePics&answer=delay&delayMs=-5";
    }
    void refusesUnknownControls()
    {
        QFETCH(QString, target);
        int status = 0;
        // status stays 0 if no answer sets it, and 0 fails the check below as well.
        m_peers.control("POST", target, {}, &status);
        QVERIFY2(status >= 400, qPrintable(QString::number(status)));
    }

    // custom is used only by the "json" answer, which serves those bytes as given; the others have
    // fixed bodies, and "404" keeps a JSON body under the error status.
    void deviceAnswersAsScripted_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QByteArray>("custom");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("code 0") << "code0" << QByteArray() << 200 << QByteArray("{\"code\":0,\"msg\":\"success\",\"result\":true}");
        QTest::newRow("code 1") << "code1" << QByteArray() << 200 << QByteArray("{\"code\":1,\"msg\":\"failed\"}");
        QTest::newRow("not json") << "notjson" << QByteArray() << 200 << QByteArray("this is not json");
        QTest::newRow("404 with json") << "404" << QByteArray() << 404 << QByteArray("{\"code\":0,\"msg\":\"not found\"}");
        QTest::newRow("own json") << "json" << QByteArray("{\"code\":0,\"result\":false}") << 200 << QByteArray("{\"code\":0,\"result\":false}");
    }
    void deviceAnswersAsScripted()
    {
        QFETCH(QString, answer);
        QFETCH(QByteArray, custom);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        // Scripted for the "checkDeviceExist" operation only.
        QVERIFY(m_peers.script("checkDeviceExist", answer, custom));
        // The operation is chosen by the "cmd_op" field of the JSON body, not by the path.
        const Answer a = http(m_peers.devicePort(), "POST", "/api", "{\"cmd\":\"ad\",\"cmd_op\":\"checkDeviceExist\"}");
        QCOMPARE(a.status, status);
        QCOMPARE(a.body, body);
        // Other operations keep the default answer.
        QCOMPARE(http(m_peers.devicePort(), "POST", "/api", "{\"cmd_op\":\"deletePics\"}").body,
                 QByteArray("{\"code\":0,\"msg\":\"success\",\"result\":true}"));
    }

    void deviceDelayHoldsTheAnswer()
    {
        // An empty operation name scripts every operation with a 400 ms delay.
        QVERIFY(m_peers.script("", "delay", {}, 400)); // any cmd_op
        QElapsedTimer clock;
        clock.start();
        // Gives up after 200 ms, before the delayed answer, so no status is seen.
        QCOMPARE(http(m_peers.devicePort(), "POST", "/", "{\"cmd_op\":\"deletePics\"}", {}, 200).status, 0);
        const Answer late = http(m_peers.devicePort(), "POST", "/", "{\"cmd_op\":\"deletePics\"}");
        QCOMPARE(late.status, 200);
        // At least 200 ms from the abandoned request plus the 400 ms the second answer is held.
        QVERIFY(clock.elapsed() >= 600);
    }

    // The record holds method, target, query, headers and body of each request, in arrival order.
    void deviceRecordsEveryRequest()
    {
        // The 404 answer shows that requests are recorded whatever the scripted answer is.
        QVERIFY(m_peers.script("reportPicUploadResult", "404"));
        http(m_peers.devicePort(), "POST", "/report?x=1", "{\"cmd_op\":\"reportPicUploadResult\",\"n\":1}",
             "Content-Type: application/json\r\n");
        // A GET whose operation is only in the query is recorded too; its query is the target's
        // part after "?".
        http(m_peers.devicePort(), "GET", "/check?cmd_op=checkDeviceExist&a=b");
        const QJsonArray seen = m_peers.requests("device");
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[0]["method"].toString(), "POST");
        QCOMPARE(seen[0]["target"].toString(), "/report?x=1");
        // Header names are recorded in lower case although the request sent "Content-Type".
        QCOMPARE(seen[0]["headers"]["content-type"].toString(), "application/json");
        QCOMPARE(seen[0]["body"].toString(), "{\"cmd_op\":\"reportPicUploadResult\",\"n\":1}");
        QCOMPARE(seen[1]["method"].toString(), "GET");
        QCOMPARE(seen[1]["query"].toString(), "cmd_op=checkDeviceExist&a=b");
        // Clears only the device peer's record.
        QVERIFY(m_peers.clear("device"));
        QCOMPARE(m_peers.requests("device").size(), 0);
    }

    void statsChecksRestauth_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("valid");
        const QByteArray secret = tw::peers::PeersProcess::statsSecret();
        // Ends with "&" as signForm needs; "%7B%7D" is a percent-encoded "{}".
        const QByteArray form = "appname=ab&resttime=123&useraction=%7B%7D&";
        QTest::newRow("signed") << signForm(form, secret) << true;
        QTest::newRow("wrong secret") << signForm(form, "other") << false;
        QByteArray tampered = signForm(form, secret);
        tampered.replace("resttime=123", "resttime=124");
        QTest::newRow("changed field") << tampered << false;
        // Without restauth and with an empty body the endpoint refuses too.
        QTest::newRow("no signature") << form << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void statsChecksRestauth()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, valid);
        const Answer a = http(m_peers.statsPort(), "POST", "/", body,
                              "Content-Type: application/x-www-form-urlencoded;charset=UTF-8\r\n");
        // A refused form gets 403 but is still recorded as an event, with valid false.
        QCOMPARE(a.status, valid ? 200 : 403);
        const QJsonArray events = m_peers.statsEvents();
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0]["valid"].toBool(), valid);
    }

    void statsDecodesTheEvent()
    {
        // Percent-encoded JSON with a non-ASCII value, so the check covers decoding to UTF-8 and
        // then parsing as JSON.
        const QByteArray action = QUrl::toPercentEncoding("{\"eventid\":\"click\",\"property\":[{\"k\":\"值\"}]}");
        const QByteArray form = "appname=" + QUrl::toPercentEncoding("Tarnwell 值") + "&resttime=1700000000&useraction=" + action + "&";
        QCOMPARE(http(m_peers.statsPort(), "POST", "/stat", signForm(form, tw::peers::PeersProcess::statsSecret())).status, 200);
        // appname comes back decoded to text, resttime stays a string, and useraction is a parsed
        // JSON object.
        const QJsonObject e = m_peers.statsEvents().at(0).toObject();
        QCOMPARE(e["appname"].toString(), QString("Tarnwell 值"));
        QCOMPARE(e["resttime"].toString(), "1700000000");
        QCOMPARE(e["useraction"]["eventid"].toString(), "click");
        QCOMPARE(e["useraction"]["property"][0]["k"].toString(), QString("值"));
    }

    void configServesSealedDocument()
    {
        // With no document set, the download answers 404.
        QCOMPARE(http(m_peers.configPort(), "GET", "/tarnwell.dat").status, 404);
        // Seal with the tool, as a school would.
        const QByteArray doc = "{\"delTime\":\"7\",\"oss\":{}}";
        QProcess seal;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The key goes through the environment and the document through standard input; the sealed
        // result comes back as text on standard output.
        env.insert("TARNWELL_CONFIG_KEY", "peers-test-key16");
        seal.setProcessEnvironment(env);
        seal.start(QStringLiteral(TW_SEALCONFIG), QStringList());
        QVERIFY(seal.waitForStarted());
        seal.write(doc);
        seal.closeWriteChannel();
        QVERIFY(seal.waitForFinished());
        QCOMPARE(seal.exitCode(), 0);
        const QByteArray hex = seal.readAllStandardOutput();
        // Only lower-case hexadecimal digits, with no line break or other text.
        QVERIFY(QRegularExpression("^[0-9a-f]+$").match(QString::fromLatin1(hex)).hasMatch());
        QVERIFY(m_peers.setConfigDocument(hex));

        // A different path prefix still gets the document.
        const Answer a = http(m_peers.configPort(), "GET", "/any/path/tarnwell.dat");
        QCOMPARE(a.status, 200);
        QCOMPARE(a.body, hex);
        const QByteArray bin = QByteArray::fromHex(a.body);
        std::vector<unsigned char> plain;
        // Decrypting with the same key must give back the exact document, so the served bytes are
        // the tool's output unchanged.
        QVERIFY(Lockbox::newInstance("peers-test-key16")->decrypt(reinterpret_cast<const unsigned char *>(bin.constData()),
                                                                   size_t(bin.size()), plain));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(plain.data()), int(plain.size())), doc);
    }

    void sealToolRefusesWithoutKey()
    {
        QProcess seal;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Both key sources are removed, so none is left to find.
        env.remove("TARNWELL_CONFIG_KEY");
        env.remove("TARNWELL_CONFIG_KEY_FILE");
        seal.setProcessEnvironment(env);
        seal.start(QStringLiteral(TW_SEALCONFIG), QStringList());
        QVERIFY(seal.waitForStarted());
        seal.closeWriteChannel();
        QVERIFY(seal.waitForFinished());
        QCOMPARE(seal.exitCode(), 1);
        // Refusal leaves standard output empty, so nothing partial is sealed.
        QCOMPARE(seal.readAllStandardOutput(), QByteArray());
    }

    // {empty} stands for an empty file.
    void peersProgramNamesWhatIsWrong_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        // Stats secret read from a file with no content.
        const QStringList stats{"--stats-secret-file", "{empty}"};
        QTest::newRow("port too large") << QStringList{"--storage-port", "70000"} << 2
                                        << "--storage-port needs a port number from 0 to 65535, not \"70000\"";
        QTest::newRow("port not a number") << QStringList{"--control-port", "x1"} << 2
                                           << "--control-port needs a port number from 0 to 65535, not \"x1\"";
        QTest::newRow("address") << QStringList{"--bind", "nowhere"} << 2 << "--bind needs an IP address, not \"nowhere\"";
        QTest::newRow("secret file missing") << QStringList{"--access-key-secret-file", "/nonexistent/secret"} << 2
                                             << "--access-key-secret-file: cannot read /nonexistent/secret";
        QTest::newRow("secret file empty") << stats << 2 << "--stats-secret-file: {empty} is empty";
        QTest::newRow("secret twice") << stats + QStringList{"--stats-secret", "s"} << 2
                                      << "give --stats-secret or --stats-secret-file, not both";
        QTest::newRow("configuration file missing") << QStringList{"--config-file", "/nonexistent/c.dat"} << 2
                                                    << "--config-file: cannot read /nonexistent/c.dat";
        // A folder below a regular file cannot be made; this fails when the peers start, hence 1
        // rather than the 2 of refused option values.
        QTest::newRow("data folder impossible") << QStringList{"--data", "{empty}/objects"} << 1
                                                << "--data: cannot create the folder {empty}/objects";
        QTest::newRow("ports file unwritable") << QStringList{"--ports-file", "/nonexistent/ports"} << 1
                                               << "--ports-file: cannot write /nonexistent/ports";
        // Unknown options are refused by the command-line parser, with exit code 1.
        QTest::newRow("unknown option") << QStringList{"--stats-prot", "1"} << 1 << "Unknown option 'stats-prot'";
        QTest::newRow("--version") << QStringList{"--version"} << 0 << "tw-peers " TW_PROJECT_VERSION;
    }
    void peersProgramNamesWhatIsWrong()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        // Each row gets a fresh zero-byte file whose path replaces "{empty}" in both the arguments
        // and the expected message.
        QTemporaryDir dir;
        const QString empty = dir.filePath("empty");
        QFile f(empty);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        args.replaceInStrings("{empty}", empty);
        said.replace("{empty}", empty);

        QProcess peers;
        peers.start(QStringLiteral(TW_BIN_DIR "/tw-peers"), args);
        // Every row expects the program to end by itself; one that started the peers would run
        // until the wait gave up.
        QVERIFY(peers.waitForFinished(tw::testkit::scaledMs(10000)));
        // Version text goes to standard output and errors to standard error, so both are searched.
        const QString printed = QString::fromUtf8(peers.readAllStandardOutput() + peers.readAllStandardError());
        QVERIFY2(peers.exitCode() == exitCode, qPrintable(QString::number(peers.exitCode()) + ": " + printed));
        QVERIFY2(printed.contains(said), qPrintable(printed));
    }

    // key: TARNWELL_CONFIG_KEY, none when empty; input goes to standard input.
    void sealToolNamesWhatIsWrong_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        const QString key = "peers-test-key16";
        QTest::newRow("-o without a file") << QStringList{"-o"} << key << 2 << "-o needs a file name";
        QTest::newRow("--key-file without a file") << QStringList{"--key-file"} << key << 2
                                                   << "--key-file needs a file name";
        QTest::newRow("unknown option") << QStringList{"--output", "x"} << key << 2 << "unknown option --output";
        QTest::newRow("two inputs") << QStringList{"a.json", "b.json"} << key << 2
                                    << "one input file only, not both a.json and b.json";
        // Help needs no key, so this row leaves the key out.
        QTest::newRow("--help") << QStringList{"--help"} << QString() << 0 << "usage: tw-sealconfig";
        QTest::newRow("no key") << QStringList() << QString() << 1
                                << "no key: set TARNWELL_CONFIG_KEY or TARNWELL_CONFIG_KEY_FILE";
        // "short" has 5 characters, not the 16 the key needs.
        QTest::newRow("short key") << QStringList() << "short" << 1 << "TARNWELL_CONFIG_KEY does not hold 16 characters";
        QTest::newRow("key file missing") << QStringList{"--key-file", "/nonexistent/key"} << QString() << 1
                                          << "the key file /nonexistent/key is unreadable";
        QTest::newRow("input missing") << QStringList{"/nonexistent/in.json"} << key << 1
                                       << "cannot read /nonexistent/in.json: No such file";
        QTest::newRow("output unwritable") << QStringList{"-o", "/nonexistent/out.dat"} << key << 1
                                           << "cannot write /nonexistent/out.dat";
    }
    void sealToolNamesWhatIsWrong()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, key);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        QProcess seal;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Removed first so that keys in the test machine's environment cannot change a row's
        // outcome.
        env.remove("TARNWELL_CONFIG_KEY_FILE");
        env.remove("TARNWELL_CONFIG_KEY");
        if (!key.isEmpty())
            env.insert("TARNWELL_CONFIG_KEY", key);
        seal.setProcessEnvironment(env);
        seal.start(QStringLiteral(TW_SEALCONFIG), args);
        QVERIFY(seal.waitForStarted());
        // Rows that read standard input get a minimal document; the others leave it unread.
        seal.write("{}");
        seal.closeWriteChannel();
        QVERIFY(seal.waitForFinished(tw::testkit::scaledMs(10000)));
        const QString printed = QString::fromUtf8(seal.readAllStandardOutput() + seal.readAllStandardError());
        QVERIFY2(seal.exitCode() == exitCode, qPrintable(QString::number(seal.exitCode()) + ": " + printed));
        QVERIFY2(printed.contains(said), qPrintable(printed));
    }

    void storageRefusesUnsignedAndBadNames_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("code");
        QTest::newRow("unsigned put") << QByteArray("PUT") << QByteArray("/bucket/a.jpg") << 403 << QByteArray("AccessDenied");
        QTest::newRow("bad signature") << QByteArray("PUT") << QByteArray("/bucket/b.jpg") << 403 << QByteArray("SignatureDoesNotMatch");
        QTest::newRow("missing object") << QByteArray("GET") << QByteArray("/bucket/none.jpg") << 404 << QByteArray("NoSuchKey");
        // "%2E%2E" decodes to "..", so two of them would lead the key out of its bucket's folder;
        // the name is refused with 400.
        QTest::newRow("climbing key") << QByteArray("GET") << QByteArray("/bucket/a/%2E%2E/%2E%2E/x") << 400 << QByteArray("InvalidObjectName");
        QTest::newRow("bad bucket") << QByteArray("GET") << QByteArray("/B_/x") << 400 << QByteArray("InvalidBucketName");
        // Only methods the storage knows are allowed; DELETE gets 405.
        QTest::newRow("delete") << QByteArray("DELETE") << QByteArray("/bucket/x") << 405 << QByteArray("MethodNotAllowed");
    }
    void storageRefusesUnsignedAndBadNames()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(int, status);
        QFETCH(QByteArray, code);
        const QByteArray date = QDateTime::currentDateTimeUtc().toString(Qt::RFC2822Date).toLatin1();
        // Only the "bad signature" row sends an Authorization header, with a well-formed id and
        // the signature "AAAA"; the others send the Date alone.
        const QByteArray auth = QTest::currentDataTag() == QByteArray("bad signature")
            ? "Authorization: OSS " + tw::peers::PeersProcess::accessKeyId() + ":AAAA\r\n" : QByteArray();
        // The "missing object" row is an unsigned GET yet expects NoSuchKey rather than
        // AccessDenied.
        const Answer a = http(m_peers.storagePort(), method, target, "data", "Date: " + date + "\r\n" + auth);
        QCOMPARE(a.status, status);
        // Errors come back as XML with the error name in a Code element.
        QVERIFY2(a.body.contains("<Code>" + code + "</Code>"), a.body.constData());
    }

    void speaksHttpOneOne()
    {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, m_peers.devicePort());
        QVERIFY(s.waitForConnected(tw::testkit::scaledMs(2000)));
        // "Expect: 100-continue" gets its interim answer before the body is sent.
        const QByteArray body = "{\"cmd_op\":\"deletePics\"}";
        // The headers go out alone; a 100 Continue answer is expected before the body.
        s.write("POST /a HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: "
                + QByteArray::number(body.size()) + "\r\n\r\n");
        QByteArray got;
        QElapsedTimer clock;
        clock.start();
        // A pause of the peer (a busy machine) does not end the wait, only the bound does.
        while (!got.contains("\r\n\r\n") && clock.elapsed() < tw::testkit::scaledMs(2000))
            if (s.waitForReadyRead(100))
                got += s.readAll();
        // An exact comparison: no final answer may come before the body has been sent.
        QCOMPARE(got, QByteArray("HTTP/1.1 100 Continue\r\n\r\n"));
        // The body, then a second request on the same connection.
        s.write(body + "POST /b HTTP/1.1\r\nHost: x\r\nContent-Length: " + QByteArray::number(body.size())
                + "\r\n\r\n" + body);
        got.clear();
        clock.restart();
        while (got.count("HTTP/1.1 200") < 2 && clock.elapsed() < tw::testkit::scaledMs(2000))
            if (s.waitForReadyRead(100))
                got += s.readAll();
        QCOMPARE(got.count("HTTP/1.1 200 OK"), 2);
        // Both POSTs are recorded; the interim 100 answer adds no record.
        QCOMPARE(m_peers.requests("device").size(), 2);
    }

    // Secrets read from files never show up in the process listing; the file's last line break
    // is not part of the secret.
    void secretsFromFiles_data()
    {
        // The stats secret is always from a file where the process is expected to start; only the
        // access secret falls back to its default.
        QTest::addColumn<QByteArray>("accessFile");   // content; empty: no file option
        QTest::addColumn<QByteArray>("statsFile");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<bool>("starts");
        QTest::newRow("both from files") << QByteArray("file-access-secret") << QByteArray("file-stats-secret\n")
                                         << QStringList() << true;
        // A trailing CR LF is stripped as well as a lone LF.
        QTest::newRow("stats only") << QByteArray() << QByteArray("file-stats-secret\r\n") << QStringList() << true;
        // A file that holds only a line break leaves an empty secret, so the process must not
        // start.
        QTest::newRow("empty file") << QByteArray() << QByteArray("\n") << QStringList() << false;
        // The secret file and its option together are refused.
        QTest::newRow("file beside its option") << QByteArray("file-access-secret") << QByteArray()
                                                << QStringList{"--access-key-secret", "x"} << false;
    }
    void secretsFromFiles()
    {
        QFETCH(QByteArray, accessFile);
        QFETCH(QByteArray, statsFile);
        QFETCH(QStringList, extra);
        QFETCH(bool, starts);
        QTemporaryDir dir;
        QStringList args = extra;
        auto secretFile = [&](const QByteArray &content, const QString &option) {
            if (content.isEmpty())
                return;
            QFile f(dir.filePath(option));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
            // The file name is the option's name, so each secret gets its own file in the folder.
            args << "--" + option << f.fileName();
        };
        secretFile(accessFile, "access-key-secret-file");
        secretFile(statsFile, "stats-secret-file");
        // A process of this test's own, so the shared one keeps its default secrets.
        tw::peers::PeersProcess peers;
        QCOMPARE(peers.start(args, 5000), starts);
        if (!starts)
            return;

        // trimmed() matches the program's stripping for these contents, which have no leading
        // whitespace.
        const QByteArray accessSecret = accessFile.isEmpty() ? tw::peers::PeersProcess::accessKeySecret() : accessFile.trimmed();
        const QByteArray statsSecret = statsFile.trimmed();
        QCOMPARE(http(peers.storagePort(), "PUT", "/bucket/a.jpg", "data", signedPutHeaders("/bucket/a.jpg", accessSecret)).status, 200);
        // A wrong access secret makes the same PUT fail with 403.
        QCOMPARE(http(peers.storagePort(), "PUT", "/bucket/b.jpg", "data", signedPutHeaders("/bucket/b.jpg", "other")).status, 403);
        const QByteArray form = "appname=ab&resttime=123&useraction=%7B%7D&";
        QCOMPARE(http(peers.statsPort(), "POST", "/", signForm(form, statsSecret)).status, 200);
        // The default stats secret is refused once a file gives another.
        QCOMPARE(http(peers.statsPort(), "POST", "/", signForm(form, tw::peers::PeersProcess::statsSecret())).status, 403);
    }

    void faultModes_data()
    {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("connects");
        QTest::addColumn<int>("status");
        // Every peer but the control port gets every fault mode, in rows named like "device
        // stall".
        for (const char *p : {"storage", "device", "stats", "config"}) {
            QTest::addRow("%s refuse", p) << p << "refuse" << false << 0;
            QTest::addRow("%s 500", p) << p << "500" << true << 500;
            QTest::addRow("%s garbage", p) << p << "garbage" << true << 0;
            QTest::addRow("%s stall", p) << p << "stall" << true << 0;
        }
    }
    // A faulted peer must fail quickly and in the expected way, then serve again on the same port
    // once set back to normal.
    void faultModes()
    {
        QFETCH(QString, peer);
        QFETCH(QString, mode);
        QFETCH(bool, connects);
        QFETCH(int, status);
        const QJsonObject ports = QJsonDocument::fromJson(m_peers.control("GET", "/ports")).object();
        // The row's peer name is also its key in the control port's JSON.
        const quint16 port = quint16(ports.value(peer).toInt());
        QVERIFY(m_peers.setMode(peer, mode));
        QElapsedTimer clock;
        clock.start();
        // 500 ms bounds the wait, so a stalling peer yields status 0 instead of a hung test.
        const Answer a = http(port, "GET", "/bucket/x", {}, {}, 500);
        QCOMPARE(a.connected, connects);
        QCOMPARE(a.status, status);
        // Allows for the scaled connect wait plus the 500 ms read bound.
        QVERIFY2(clock.elapsed() < tw::testkit::scaledMs(2500), qPrintable(QString::number(clock.elapsed())));
        // Back to normal on the same port.
        QVERIFY(m_peers.setMode(peer, "normal"));
        // Any real HTTP status counts, since the same request means different things to each peer.
        QVERIFY(http(port, "GET", "/bucket/x").status >= 200);
    }
};

// A test main without a GUI application; the moc include is needed because the test class with
// Q_OBJECT is in this .cpp file.
QTEST_GUILESS_MAIN(TestPeers)
#include "tst_peers.moc"
