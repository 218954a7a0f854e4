// The usage-event reporter against the loopback statistics endpoint.
#include "TracemarkImp.h"

#include <tw/peers.h>

#include <testkit/Waits.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QtTest>

// Tests TracemarkImp against a loopback peers process whose "stats" service can be switched
// between normal and stall. Every test except the last builds its own instance rather than the
// shared one.
class TestTracemark : public QObject
{
    Q_OBJECT
private slots:
    // Runs once: every test relies on the peers process started here.
    void initTestCase();
    void init();
    void percentEncoding_data();
    void percentEncoding();
    void formIsSignedInFieldOrder();
    void postsArriveSignedAndInOrder();
    void eventsKeepTheSettingsOfTheirReport();
    void stalledPostIsNotSentAgain();
    void fullQueueDropsTheOldest_data();
    void fullQueueDropsTheOldest();
    void destructionDoesNotWaitForAStalledEndpoint();
    void destroyInstanceGivesAFreshOne();

private:
    std::shared_ptr<TracemarkImp> configured(const QString &appName = QStringLiteral("Tarnwell"));
    tw::peers::PeersProcess m_peers;
};

void TestTracemark::initTestCase()
{
    QVERIFY(m_peers.start());
}

// Runs before each test. The timeout and queue limit are class-wide statics, so a test that
// changes them would otherwise leak its values into the next one. Clearing the peer's record makes
// every count start from zero.
void TestTracemark::init()
{
    Tracemark::setPostTimeoutMs(30000);
    Tracemark::setQueueLimit(1000);
    QVERIFY(m_peers.setMode("stats", "normal"));
    QVERIFY(m_peers.clear());
}

// A fresh instance aimed at the stats path and signed with the peers' own secret, so its posts
// should be recorded as valid.
std::shared_ptr<TracemarkImp> TestTracemark::configured(const QString &appName)
{
    auto imp = std::make_shared<TracemarkImp>();
    imp->setUrl(m_peers.statsUrl() + "/api/useraction/adduseraction");
    imp->setSecret(QString::fromLatin1(tw::peers::PeersProcess::statsSecret()));
    imp->setAppName(appName);
    return imp;
}

// The rows cover the kept set, braces, reserved characters including '%' itself, a multi-byte
// UTF-8 character with upper-case hex, and an embedded zero byte.
void TestTracemark::percentEncoding_data()
{
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<QByteArray>("out");
    QTest::newRow("kept") << QByteArray("aZ09-._~") << QByteArray("aZ09-._~");
    QTest::newRow("braces") << QByteArray("{}") << QByteArray("%7B%7D");
    QTest::newRow("reserved") << QByteArray(" &=+%/") << QByteArray("%20%26%3D%2B%25%2F");
    QTest::newRow("utf8 upper hex") << QStringLiteral("语").toUtf8() << QByteArray("%E8%AF%AD");
    // The explicit length 3 is needed, because building from a plain C string would stop at the
    // zero.
    QTest::newRow("zero byte") << QByteArray("a\0b", 3) << QByteArray("a%00b");
}

void TestTracemark::percentEncoding()
{
    QFETCH(QByteArray, in);
    QFETCH(QByteArray, out);
    QCOMPARE(TracemarkImp::percentEncode(in), out);
}

// Worked example: for t = 123 the body starts "appname=ab&resttime=123&useraction=". The signature
// is the MD5 hex of every byte up to the '&' before "restauth=", followed by the secret.
void TestTracemark::formIsSignedInFieldOrder()
{
    TracemarkImp::BuryingPoint event;
    event.appName = QStringLiteral("ab");
    event.eventId = QStringLiteral("app_launch");
    event.secret = QStringLiteral("s3cr");
    const QByteArray body = TracemarkImp::formBody(event, 123);

    QVERIFY(body.startsWith("appname=ab&resttime=123&useraction=%7B%22"));
    const int at = body.indexOf("&restauth=");
    QVERIFY(at > 0);
    // at + 1 keeps that '&', which is part of the signed text.
    const QByteArray form = body.left(at + 1);
    QVERIFY(form.endsWith("&"));
    // at + 10 skips the ten characters of "&restauth=".
    QCOMPARE(body.mid(at + 10), QCryptographicHash::hash(form + "s3cr", QCryptographicHash::Md5).toHex());
    QCOMPARE(body.mid(at + 10).size(), 32);

    // The useraction value runs from after "useraction=" (11 characters) to the trailing '&'.
    // chopped(1) drops that '&', and percent-decoding gives the JSON text.
    const QByteArray action = QByteArray::fromPercentEncoding(form.mid(form.indexOf("useraction=") + 11).chopped(1));
    const QJsonObject json = QJsonDocument::fromJson(action).object();
    QCOMPARE(json.value("eventid").toString(), QStringLiteral("app_launch"));
    // actiontime is sent as the string "123", not as a number.
    QCOMPARE(json.value("actiontime"), QJsonValue(QStringLiteral("123")));
    // Even an empty property object arrives wrapped in a one-element array.
    const QJsonArray property{QJsonObject()};
    QCOMPARE(json.value("property").toArray(), property);
    for (const char *key : {"macaddress", "uid", "appversion", "network", "ratio", "totalMemorySize", "kernelVersion",
                            "systemBit", "systemVersion", "GHz", "processorName", "processorNumber"})
        QCOMPARE(json.value(QLatin1String(key)), QJsonValue(QString()));
    // 15 keys: eventid, actiontime and property plus the twelve device fields, each of them an
    // empty string.
    QCOMPARE(json.size(), 15);
}

// A hundred events with a non-ASCII name must all arrive validly signed, in report order, with
// actiontime equal to resttime.
void TestTracemark::postsArriveSignedAndInOrder()
{
    auto imp = configured(QStringLiteral("Tarnwell 课堂"));
    imp->report("app_launch", QJsonObject{{"k", 1}});
    for (int i = 0; i < 99; ++i)
        imp->report(QStringLiteral("event_%1").arg(i), QJsonObject());
    TW_TRY_COMPARE(m_peers.statsEvents().size(), 100, 30000);

    const QJsonArray events = m_peers.statsEvents();
    for (int i = 0; i < events.size(); ++i) {
        const QJsonObject e = events.at(i).toObject();
        QVERIFY2(e.value("valid").toBool(), qPrintable(QString::number(i)));
        QCOMPARE(e.value("appname").toString(), QStringLiteral("Tarnwell 课堂"));
        QCOMPARE(e.value("contentType").toString(), QStringLiteral("application/x-www-form-urlencoded;charset=UTF-8"));
        const QJsonObject action = e.value("useraction").toObject();
        // Index 0 is the first report; index i after it is event_{i-1}.
        QCOMPARE(action.value("eventid").toString(), i == 0 ? QStringLiteral("app_launch") : QStringLiteral("event_%1").arg(i - 1));
        QCOMPARE(action.value("actiontime").toString(), e.value("resttime").toString());
    }
    const QJsonArray property{QJsonObject{{"k", 1}}};
    QCOMPARE(events.at(0).toObject().value("useraction").toObject().value("property").toArray(), property);

    // On the wire: the fields in their fixed order, the name as percent-encoded UTF-8.
    const QJsonArray requests = m_peers.requests("stats");
    QCOMPARE(requests.size(), 100);
    for (const QJsonValue &r : requests) {
        const QString body = r.toObject().value("body").toString();
        // The space is encoded as %20 rather than '+', and each Chinese character as three UTF-8
        // bytes.
        QVERIFY2(body.startsWith("appname=Tarnwell%20%E8%AF%BE%E5%A0%82&resttime="), qPrintable(body.left(80)));
        const int resttime = body.indexOf("&resttime="), useraction = body.indexOf("&useraction="),
                  restauth = body.indexOf("&restauth=");
        QVERIFY(resttime < useraction && useraction < restauth);
        QCOMPARE(r.toObject().value("path").toString(), QStringLiteral("/api/useraction/adduseraction"));
    }
}

// Each event keeps the URL and secret in force when it was reported. The first two are never
// posted, the third arrives but is recorded invalid, and only the fourth is valid.
void TestTracemark::eventsKeepTheSettingsOfTheirReport()
{
    auto imp = std::make_shared<TracemarkImp>();
    imp->report("Tarnwell", "dropped_without_url", QJsonObject());
    imp->setUrl(m_peers.statsUrl());
    imp->report("Tarnwell", "dropped_without_secret", QJsonObject());
    imp->setSecret(QStringLiteral("wrong-secret"));
    imp->report("Tarnwell", "signed_with_wrong", QJsonObject());
    imp->setSecret(QString::fromLatin1(tw::peers::PeersProcess::statsSecret()));
    imp->report("Tarnwell", "signed_right", QJsonObject());
    TW_TRY_COMPARE(m_peers.statsEvents().size(), 2, 10000);
    // The pause lets any extra post show up before the exact count is checked.
    QTest::qWait(300);
    const QJsonArray events = m_peers.statsEvents();
    QCOMPARE(events.size(), 2);
    QCOMPARE(events.at(0).toObject().value("useraction").toObject().value("eventid").toString(), QStringLiteral("signed_with_wrong"));
    QCOMPARE(events.at(0).toObject().value("valid").toBool(), false);
    QCOMPARE(events.at(1).toObject().value("valid").toBool(), true);
}

namespace {
// Event ids in the order the peer recorded them.
QStringList postedIds(const QJsonArray &events)
{
    QStringList out;
    for (const QJsonValue &e : events)
        out << e.toObject().value("useraction").toObject().value("eventid").toString();
    return out;
}
} // namespace

// With an 800 ms limit, the three stalled posts are tried one after another. None is recorded, and
// none is tried again.
void TestTracemark::stalledPostIsNotSentAgain()
{
    // Each post has its time limit; one that runs out is gone, and the next one goes on.
    Tracemark::setPostTimeoutMs(800);
    auto imp = configured();
    QVERIFY(m_peers.setMode("stats", "stall"));
    for (int i = 0; i < 3; ++i)
        imp->report(QStringLiteral("stalled_%1").arg(i), QJsonObject());
    TW_TRY_COMPARE(m_peers.requests("stats").size(), 3, 15000);
    QVERIFY(m_peers.setMode("stats", "normal"));
    imp->report("after", QJsonObject());
    TW_TRY_COMPARE(m_peers.statsEvents().size(), 1, 10000);
    // Two more time limits: nothing stalled came again.
    QTest::qWait(1600);
    QCOMPARE(postedIds(m_peers.statsEvents()), QStringList{"after"});
    // Four requests: the three stalled ones and "after".
    QCOMPARE(m_peers.requests("stats").size(), 4);
}

// Trace for limit 3 with nine waiting: e1 to e9 queue while e0 stalls, and each report past three
// drops the oldest. That leaves e7, e8 and e9, with six dropped. e0 is already in the worker's
// post and never counts.
void TestTracemark::fullQueueDropsTheOldest_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("waiting");   // reported while the first post stalls
    QTest::addColumn<QStringList>("posted");
    QTest::addColumn<int>("dropped");
    QTest::newRow("room for all") << 5 << 4 << QStringList{"e1", "e2", "e3", "e4"} << 0;
    QTest::newRow("exactly full") << 3 << 3 << QStringList{"e1", "e2", "e3"} << 0;
    QTest::newRow("the newest three of nine") << 3 << 9 << QStringList{"e7", "e8", "e9"} << 6;
    QTest::newRow("limit one") << 1 << 4 << QStringList{"e4"} << 3;
}

void TestTracemark::fullQueueDropsTheOldest()
{
    QFETCH(int, limit);
    QFETCH(int, waiting);
    QFETCH(QStringList, posted);
    QFETCH(int, dropped);
    Tracemark::setQueueLimit(limit);
    Tracemark::setPostTimeoutMs(1500);
    auto imp = configured();
    QVERIFY(m_peers.setMode("stats", "stall"));
    imp->report("e0", QJsonObject());
    // The worker holds e0 in its post; the rest waits in the queue.
    TW_TRY_COMPARE(m_peers.requests("stats").size(), 1, 10000);
    for (int i = 1; i <= waiting; ++i)
        imp->report(QStringLiteral("e%1").arg(i), QJsonObject());
    // Checked right after reporting: drops happen when report() queues an event, not later in the
    // worker.
    QCOMPARE(imp->droppedEvents(), dropped);
    QVERIFY(m_peers.setMode("stats", "normal"));
    // e0's post times out under the 1.5 s limit and is never recorded, so only the listed events
    // arrive.
    TW_TRY_COMPARE(m_peers.statsEvents().size(), posted.size(), 15000);
    QTest::qWait(300);
    QCOMPARE(postedIds(m_peers.statsEvents()), posted);
}

// One post stalls and one event waits. Destruction must return well within 5 s, scaled, rather
// than waiting out the 30 s post limit.
void TestTracemark::destructionDoesNotWaitForAStalledEndpoint()
{
    auto imp = configured();
    QVERIFY(m_peers.setMode("stats", "stall"));
    imp->report("stalled", QJsonObject());
    imp->report("queued", QJsonObject());
    TW_TRY_VERIFY(m_peers.requests("stats").size() >= 1, 5000);
    QElapsedTimer timer;
    timer.start();
    // imp is the only owner here, so the destructor runs on this line.
    imp.reset();
    QVERIFY2(timer.elapsed() < tw::testkit::scaledMs(5000), qPrintable(QString::number(timer.elapsed())));
}

// destroyInstance() reports false, the next getInstance() returns a different object, and the old
// copy still posts.
void TestTracemark::destroyInstanceGivesAFreshOne()
{
    const std::shared_ptr<Tracemark> first = Tracemark::getInstance();
    QCOMPARE(Tracemark::getInstance(), first);
    QCOMPARE(Tracemark::destroyInstance(), false);
    const std::shared_ptr<Tracemark> second = Tracemark::getInstance();
    QVERIFY(second != first);

    // The older copy still works.
    first->setUrl(m_peers.statsUrl());
    first->setSecret(QString::fromLatin1(tw::peers::PeersProcess::statsSecret()));
    // The three-argument report gives the name, because this instance never received setAppName.
    first->report("Tarnwell", "from_old_copy", QJsonObject());
    TW_TRY_COMPARE(m_peers.statsEvents().size(), 1, 10000);
    // Forgets the second shared instance; the copies held here end when the function returns.
    Tracemark::destroyInstance();
}

QTEST_GUILESS_MAIN(TestTracemark)
#include "tst_tracemark.moc"
