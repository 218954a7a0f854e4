// The real Notedeck module with stand-in UI plug-ins: loading and wiring, routing by dest,
// UI requests to module events and module results to UI messages.
#include <QtTest>

#include <QApplication>
#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTextCodec>

#include "NotedeckHost.h"
#include "TProtocol.h"
#include "TestCapture.h"

using namespace NotedeckHost;

namespace {
const QStringList kPlugins = {"Snapgrab", "Dockstrip", "Doclens", "Walkthru", "Prefpane"};
const QMap<QString, int> kIds = {{"Snapgrab", 2}, {"Dockstrip", 1}, {"Doclens", 3}, {"Walkthru", 5}, {"Prefpane", 6}};

// Text that is not a JSON object, an array or broken JSON, gives an empty object here, the same as
// "{}".
QJsonObject parse(const QString &text) { return QJsonDocument::fromJson(text.toUtf8()).object(); }

// The picture a screenshot could carry: blocks of colour that survive JPEG.
QImage samplePicture()
{
    // A 96x64 image makes a 3x2 grid of 32-pixel blocks, and (x / 32) + 3 * (y / 32) runs from 0
    // to 5, one index per colour: pixel (70, 40) gives 2 + 3 * 1 = 5, yellow. 32 is a multiple of
    // 8, so block edges fall on JPEG's 8x8 block edges.
    QImage image(96, 64, QImage::Format_RGB32);
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::white, Qt::black, Qt::yellow};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, colours[(x / 32) + 3 * (y / 32)]);
    return image;
}

// Mean absolute difference per channel.
double meanDifference(const QImage &a, const QImage &b)
{
    // Reads b at every pixel of a, so b must be at least as large; addStickerCarriesJpeg compares
    // the sizes first. The result lies from 0 to 255: one channel off by 255 on every pixel gives
    // 255 / 3 = 85.
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}
} // namespace

class TestNotedeckHost : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void loadsAndWiresInOrder();
    void routesToDestOnly_data();
    void routesToDestOnly();
    void deliversInOrderAndNested();
    void requestsBecomeModuleEvents_data();
    void requestsBecomeModuleEvents();
    void addStickerCarriesJpeg_data();
    void addStickerCarriesJpeg();
    void addStickerWithoutPicture();
    void resultsBecomeUIMessages_data();
    void resultsBecomeUIMessages();

private:
    // Owned by the loader, never deleted here; the same instance lives through all tests.
    BaseModule *m_module = nullptr;
    QMap<QString, QObject *> m_plugins;
    QStringList m_loadLog;
    // Snapshots taken while loading, because loading happens once and loadsAndWiresInOrder runs
    // afterwards.
    QStringList m_wiringLines;
    QStringList m_loadFixtureLog;
};

// Both captures start before loadModule(). The fixture log is cleared between loadModule() and
// init(), so m_loadFixtureLog holds only what init() caused.
void TestNotedeckHost::initTestCase()
{
    Log4cxxCapture log("Notedeck");
    QtMessageCapture qt;
    m_module = loadModule();
    QVERIFY(m_module);
    clearFixtureLog();
    m_module->init();
    m_loadLog = log.lines();
    m_wiringLines = qt.lines();
    m_loadFixtureLog = fixtureLog();
    for (const QString &name : kPlugins) {
        m_plugins[name] = plugin(name);
        QVERIFY2(m_plugins[name], qPrintable(name));
    }
}

void TestNotedeckHost::init()
{
    for (QObject *p : qAsConst(m_plugins))
        clearReceived(p);
    clearFixtureLog();
}

void TestNotedeckHost::loadsAndWiresInOrder()
{
    const QString dir = QCoreApplication::applicationDirPath();
    QStringList expectedLoad;
    for (const QString &name : kPlugins)
        expectedLoad << QStringLiteral("INFO load %1/%2 ok").arg(dir, name);
    // Only lines with a level prefix count, so debug output does not break the comparison. Any
    // WARN or ERROR line, or a load in another order, fails it.
    QCOMPARE(m_loadLog.filter(QRegularExpression("^(INFO|ERROR|WARN)")), expectedLoad);

    QCOMPARE(m_wiringLines.filter(QRegularExpression("count\\(\\)|connect result")),
             QStringList({"m_lstPluginInterface.count() is: 6", "2 connect result is: 1", "1 connect result is: 1",
                          "3 connect result is: 1", "5 connect result is: 1", "6 connect result is: 1",
                          "0 connect result is: 1"}));

    // Wiring in load order, each relay named after its plug-in, then Init in load order,
    // then the widgets of the toolbar and the file viewer.
    QStringList expected;
    // Both wiring calls for one plug-in come before the next plug-in's. All wiring precedes every
    // Init, and only ids 1 and 3 create widgets, after all Inits.
    for (const char *id : {"2", "1", "3", "5", "6"})
        expected << QStringLiteral("connectToKUIEventDispatcher:%1").arg(id)
                 << QStringLiteral("connectFromKUIEventDispatcherHelper:%1:%1").arg(id);
    for (const char *id : {"2", "1", "3", "5", "6"})
        expected << QStringLiteral("Init:%1").arg(id);
    expected << "createWidget:1" << "createWidget:3";
    QCOMPARE(m_loadFixtureLog, expected);
}

void TestNotedeckHost::routesToDestOnly_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("dest");
    QTest::addColumn<int>("major");
    QTest::addColumn<QString>("receiver"); // empty: nobody

    QTest::newRow("toolbar to screenshot") << "Dockstrip" << 2 << int(EKScreenshotUIShow) << "Snapgrab";
    QTest::newRow("toolbar to viewer") << "Dockstrip" << 3 << int(EKFileViewerUISize) << "Doclens";
    QTest::newRow("viewer to toolbar") << "Doclens" << 1 << int(EKFileViewerUnfold) << "Dockstrip";
    QTest::newRow("screenshot to guidance") << "Snapgrab" << 5 << int(EKGuidanceUIShow) << "Walkthru";
    QTest::newRow("toolbar to settings") << "Dockstrip" << 6 << int(EKSettingUIShow) << "Prefpane";
    QTest::newRow("settings to toolbar") << "Prefpane" << 1 << int(EKTopicChanged) << "Dockstrip";
    QTest::newRow("about page, id 4") << "Doclens" << 4 << int(EKAboutUIShow) << "";
    QTest::newRow("unknown id 9") << "Dockstrip" << 9 << int(EKGuideUIShow) << "";
}

void TestNotedeckHost::routesToDestOnly()
{
    QFETCH(QString, from);
    QFETCH(int, dest);
    QFETCH(int, major);
    QFETCH(QString, receiver);

    QtMessageCapture qt;
    QSignalSpy events(m_module, SIGNAL(sigDispatcherEvent(QJsonObject)));
    send(m_plugins[from], dest, major, QStringLiteral("text"));

    for (const QString &name : kPlugins) {
        const QVariantList got = received(m_plugins[name]);
        if (name != receiver) {
            QVERIFY2(got.isEmpty(), qPrintable(name));
            continue;
        }
        QCOMPARE(got.size(), 1);
        const QVariantMap m = got.first().toMap();
        QCOMPARE(m["dest"].toInt(), dest);
        QCOMPARE(m["major"].toInt(), major);
        QCOMPARE(m["string"].toString(), QStringLiteral("text"));
        QCOMPARE(m["source"].toInt(), kIds.value(from));
    }
    // One debug line per delivery, none for a dropped message.
    QCOMPARE(qt.linesStartingWith("protocol is:").size(), receiver.isEmpty() ? 0 : 1);
    QCOMPARE(events.size(), 0);
}

void TestNotedeckHost::deliversInOrderAndNested()
{
    // The viewer answers the first message from inside its slot with a message to the toolbar.
    send(m_plugins["Dockstrip"], 3, EKFileViewerUISize, QStringLiteral("relay:1"));
    send(m_plugins["Dockstrip"], 2, EKScreenshotUIShow, QString());
    QCOMPARE(fixtureLog(), QStringList({"recv:3:4", "recv:1:8", "done:1:8", "done:3:4", "recv:2:1", "done:2:1"}));
    // init() cleared the toolbar's list, so its first entry is the nested message.
    const QVariantMap nested = received(m_plugins["Dockstrip"]).first().toMap();
    QCOMPARE(nested["source"].toInt(), 3);
    QCOMPARE(nested["string"].toString(), QStringLiteral("nested"));
}

void TestNotedeckHost::requestsBecomeModuleEvents_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("major");
    QTest::addColumn<QString>("string");
    // Every request is sent to dest 0, the module (see requestsBecomeModuleEvents).
    QTest::addColumn<QString>("event"); // expected module event as JSON text; empty: none
    // Compared with the text after "ERROR ", exactly one such line when set.
    QTest::addColumn<QString>("error"); // expected error line; empty: none

    // Types 9 and 10 both give the same getLesson event with an empty Extra, whatever text they
    // carry.
    const QString getLesson = R"({"Category":"Sticker","Action":"getLesson","Extra":{}})";
    QTest::newRow("9 lessons for the viewer") << "Doclens" << int(EKRequestLesson) << "" << getLesson << "";
    QTest::newRow("10 lessons for the screenshot") << "Snapgrab" << int(EKRequestLessonForScreenshot) << "" << getLesson << "";

    const QString getSticker = R"({"Category":"Sticker","Action":"getSticker","Extra":{"lessonId":4}})";
    // Type 11 forwards its text as the event when it parses to a non-empty object. Broken JSON
    // fails the document check; "{}" and an array pass it and fail the object check instead. Each
    // failure logs a different line and sends no event.
    QTest::newRow("11 forwarded unchanged") << "Doclens" << int(EKRequestSticker) << getSticker << getSticker << "";
    QTest::newRow("11 broken JSON") << "Doclens" << int(EKRequestSticker) << "{\"Action\":" << ""
        << "case EKRequestSticker: if (jsonDocument.isNull() || jsonDocument.isEmpty())";
    QTest::newRow("11 empty object") << "Doclens" << int(EKRequestSticker) << "{}" << ""
        << "case EKRequestSticker: if (jsonObject.isEmpty())";
    QTest::newRow("11 not an object") << "Doclens" << int(EKRequestSticker) << "[1,2]" << ""
        << "case EKRequestSticker: if (jsonObject.isEmpty())";

    // Chinese names pass through as UTF-8 whatever the local code page.
    const QString del = R"({"Category":"Sticker","Action":"deleteSticker","Extra":{"stickerName":"语文作业_1"}})";
    QTest::newRow("13 forwarded, UTF-8 kept") << "Doclens" << int(EKDeleteSticker) << del << del << "";
    QTest::newRow("13 broken JSON") << "Doclens" << int(EKDeleteSticker) << "nonsense" << ""
        << "case EKDeleteSticker: if (jsonDocument.isNull() || jsonDocument.isEmpty())";
    QTest::newRow("13 not an object") << "Doclens" << int(EKDeleteSticker) << "[\"a\"]" << ""
        << "case EKDeleteSticker: if (jsonObject.isEmpty())";
    const QString getStickerCn = R"({"Category":"Sticker","Action":"getSticker","Extra":{"lessonName":"数学"}})";
    QTest::newRow("11 UTF-8 kept") << "Doclens" << int(EKRequestSticker) << getStickerCn << getStickerCn << "";

    // Type 16 splits on commas and takes the second part as stickerName. The first part is not
    // checked, so "x" passes. Parts after the second are ignored, and an empty second part is sent
    // as "". With one part there is neither an event nor an error line.
    QTest::newRow("16 resend by name") << "Snapgrab" << int(EKReAddSticker) << "x,abc"
        << R"({"Category":"Sticker","Action":"reAddSticker","Extra":{"stickerName":"abc"}})" << "";
    QTest::newRow("16 more parts") << "Snapgrab" << int(EKReAddSticker) << "3,abc,tail"
        << R"({"Category":"Sticker","Action":"reAddSticker","Extra":{"stickerName":"abc"}})" << "";
    QTest::newRow("16 empty second part kept") << "Snapgrab" << int(EKReAddSticker) << "3,,tail"
        << R"({"Category":"Sticker","Action":"reAddSticker","Extra":{"stickerName":""}})" << "";
    QTest::newRow("16 one part") << "Snapgrab" << int(EKReAddSticker) << "x" << "" << "";

    const QString bury = R"({"Category":"Sticker","Action":"buryingpoints","Extra":{"type":"viewsubject","value":"语文"}})";
    // Type 20 is forwarded unchanged from any plug-in. Its object-check error line has no space
    // after the colon and is matched exactly.
    QTest::newRow("20 usage event") << "Doclens" << int(EKButyingPoints) << bury << bury << "";
    QTest::newRow("20 broken JSON") << "Dockstrip" << int(EKButyingPoints) << "{" << ""
        << "case EKButyingPoints: if (jsonDocument.isNull() || jsonDocument.isEmpty())";
    QTest::newRow("20 not an object") << "Prefpane" << int(EKButyingPoints) << "[0]" << ""
        << "case EKButyingPoints:if (jsonObject.isEmpty())";

    // Container changes and every type the manager does not handle give no module event.
    for (int major : {2, 3, 7, 4, 5, 6, 8, 12, 15, 17, 18, 19, 21, 22, 23, 24, 25, 0, 99})
        QTest::newRow(qPrintable(QStringLiteral("%1 no event").arg(major)))
            << "Dockstrip" << major << R"({"Category":"Sticker","Action":"x","Extra":{"a":1}})" << "" << "";
}

// Every request goes to dest 0. The log capture and the spy start after the code page switch, so
// only the send is observed under GBK.
void TestNotedeckHost::requestsBecomeModuleEvents()
{
    QFETCH(QString, from);
    QFETCH(int, major);
    QFETCH(QString, string);
    QFETCH(QString, event);
    QFETCH(QString, error);

    // A local code page that is not UTF-8 must not garble the requests.
    QTextCodec *previous = QTextCodec::codecForLocale();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("GBK"));
    Log4cxxCapture log("Notedeck");
    QSignalSpy events(m_module, SIGNAL(sigDispatcherEvent(QJsonObject)));
    send(m_plugins[from], 0, major, string);
    // Restored before any QCOMPARE: a failing comparison returns at once and would otherwise leave
    // GBK in place for later tests.
    QTextCodec::setCodecForLocale(previous);

    if (event.isEmpty()) {
        QCOMPARE(events.size(), 0);
    } else {
        QCOMPARE(events.size(), 1);
        // Compared as parsed objects, so key order and spacing in the module's output do not
        // matter, and Chinese text is compared as decoded characters.
        QCOMPARE(events.first().first().toJsonObject(), parse(event));
    }
    // Only ERROR lines are checked; INFO or WARN output from the request is free to vary.
    const QStringList errors = log.lines().filter(QRegularExpression("^ERROR"));
    if (error.isEmpty())
        QCOMPARE(errors, QStringList());
    else
        QCOMPARE(errors, QStringList{"ERROR " + error});
}

// The text is "id,name". The id is the first part read as a number, 0 when it is not one. The name
// is only the second comma part, and "" when there is none.
void TestNotedeckHost::addStickerCarriesJpeg_data()
{
    QTest::addColumn<QString>("string");
    QTest::addColumn<int>("lessonId");
    QTest::addColumn<QString>("lessonName");
    QTest::newRow("id and name") << "5,Maths" << 5 << "Maths";
    QTest::newRow("Chinese name") << "12,语文" << 12 << "语文";
    QTest::newRow("name cut at its comma") << "5,Ma,ths" << 5 << "Ma";
    QTest::newRow("id not a number") << "x,Maths" << 0 << "Maths";
    QTest::newRow("no name part") << "7" << 7 << "";
    QTest::newRow("empty text") << "" << 0 << "";
}

// A stored picture travels as Base64 JPEG in Data with Type "QImage". Extra must hold exactly
// lessonId and lessonName, with lessonId a JSON number rather than text.
void TestNotedeckHost::addStickerCarriesJpeg()
{
    QFETCH(QString, string);
    QFETCH(int, lessonId);
    QFETCH(QString, lessonName);

    const QImage picture = samplePicture();
    QSignalSpy events(m_module, SIGNAL(sigDispatcherEvent(QJsonObject)));
    send(m_plugins["Snapgrab"], 0, EKAddSticker, string, picture);
    QCOMPARE(events.size(), 1);
    const QJsonObject ev = events.first().first().toJsonObject();
    QCOMPARE(ev.value("Category").toString(), QStringLiteral("Sticker"));
    QCOMPARE(ev.value("Action").toString(), QStringLiteral("addSticker"));
    QCOMPARE(ev.value("Type").toString(), QStringLiteral("QImage"));
    const QJsonObject extra = ev.value("Extra").toObject();
    QCOMPARE(extra.keys(), QStringList({"lessonId", "lessonName"}));
    QVERIFY(extra.value("lessonId").isDouble());
    QCOMPARE(extra.value("lessonId").toInt(), lessonId);
    QCOMPARE(extra.value("lessonName").toString(), lessonName);

    // An invalid Base64 character gives an empty result here, which the signature check then
    // rejects.
    const QByteArray jpeg = QByteArray::fromBase64(ev.value("Data").toString().toLatin1(),
                                                   QByteArray::AbortOnBase64DecodingErrors);
    QVERIFY(jpeg.startsWith("\xFF\xD8\xFF")); // JPEG signature
    const QImage decoded = QImage::fromData(jpeg, "JPG").convertToFormat(QImage::Format_RGB32);
    QCOMPARE(decoded.size(), picture.size());
    // A limit of 6 on the 0..255 scale allows JPEG loss but not a shifted, scaled or recoloured
    // picture.
    QVERIFY2(meanDifference(decoded, picture) < 6.0, "decoded picture differs beyond JPEG loss");
}

// The text is valid, so a null picture alone makes the module log one error and emit nothing.
void TestNotedeckHost::addStickerWithoutPicture()
{
    Log4cxxCapture log("Notedeck");
    QSignalSpy events(m_module, SIGNAL(sigDispatcherEvent(QJsonObject)));
    send(m_plugins["Snapgrab"], 0, EKAddSticker, QStringLiteral("5,Maths"), QImage());
    QCOMPARE(events.size(), 0);
    QCOMPARE(log.lines().filter(QRegularExpression("^ERROR")).size(), 1);
}

void TestNotedeckHost::resultsBecomeUIMessages_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<QStringList>("deliveries"); // "recv:<id>:<major>" in order
    // For type 15 the text is "resultCode,stickerName". A missing resultCode is sent as 0.
    QTest::addColumn<QString>("text");           // string of every delivered message; "EXTRA": the Extra as JSON

    // A lesson list goes to the screenshot tool (id 2) first, then the viewer (id 3), even when
    // Extra is empty.
    QTest::newRow("lesson list to screenshot and viewer")
        << R"({"Category":"Sticker","Action":"getLessonResult","Extra":{"lessonList":[{"id":1,"lesson":"语文"},{"id":2,"lesson":"数学"}]}})"
        << QStringList{"recv:2:12", "recv:3:9"} << "EXTRA";
    QTest::newRow("empty lesson list")
        << R"({"Category":"Sticker","Action":"getLessonResult","Extra":{}})" << QStringList{"recv:2:12", "recv:3:9"}
        << "EXTRA";
    QTest::newRow("sticker list to viewer")
        << R"({"Category":"Sticker","Action":"getStickerResult","Extra":{"stickerList":[{"lessonId":1,"stickerName":"a"}]}})"
        << QStringList{"recv:3:11"} << "EXTRA";
    QTest::newRow("deletion result to viewer")
        << R"({"Category":"Sticker","Action":"deleteStickerResult","Extra":{"resultCode":1,"stickerName":"a"}})"
        << QStringList{"recv:3:13"} << "EXTRA";
    QTest::newRow("new sticker stored")
        << R"({"Category":"Sticker","Action":"addStickerResult","Extra":{"resultCode":0,"stickerName":"abc","stickerData":""}})"
        << QStringList{"recv:2:15"} << "0,abc";
    QTest::newRow("agent missing")
        << R"({"Category":"Sticker","Action":"addStickerResult","Extra":{"resultCode":5,"stickerName":"语文_1"}})"
        << QStringList{"recv:2:15"} << "5,语文_1";
    QTest::newRow("result code missing")
        << R"({"Category":"Sticker","Action":"addStickerResult","Extra":{"stickerName":"abc"}})"
        << QStringList{"recv:2:15"} << "0,abc";
    // Nothing is delivered for another category, an action without a handler, a request name or an
    // empty object.
    QTest::newRow("other category") << R"({"Category":"Other","Action":"getLessonResult","Extra":{}})"
                                    << QStringList{} << "";
    QTest::newRow("unhandled action") << R"({"Category":"Sticker","Action":"getStickerCountResult","Extra":{"n":1}})"
                                      << QStringList{} << "";
    QTest::newRow("a request, not a result") << R"({"Category":"Sticker","Action":"getLesson","Extra":{}})"
                                             << QStringList{} << "";
    QTest::newRow("empty event") << "{}" << QStringList{} << "";
}

// The slot is called directly, so all deliveries have happened when it returns. Results are never
// echoed back as module events.
void TestNotedeckHost::resultsBecomeUIMessages()
{
    QFETCH(QString, event);
    QFETCH(QStringList, deliveries);
    QFETCH(QString, text);

    const QJsonObject ev = parse(event);
    QSignalSpy events(m_module, SIGNAL(sigDispatcherEvent(QJsonObject)));
    m_module->sltHandleEvent(ev);
    QCOMPARE(fixtureLog().filter(QRegularExpression("^recv:")), deliveries);
    QCOMPARE(events.size(), 0);

    // "EXTRA" compares with QJsonDocument's indented text of Extra, so the module must serialise
    // Extra that same way, byte for byte.
    const QString expectedText =
        text == "EXTRA" ? QString::fromUtf8(QJsonDocument(ev.value("Extra").toObject()).toJson(QJsonDocument::Indented))
                        : text;
    // Every delivery from the module carries source 0, the row's text and no picture. Rows with no
    // deliveries skip the loop.
    for (const QString &name : kPlugins) {
        for (const QVariant &v : received(m_plugins[name])) {
            const QVariantMap m = v.toMap();
            QCOMPARE(m["source"].toInt(), 0);
            QCOMPARE(m["string"].toString(), expectedText);
            QVERIFY(m["image"].value<QImage>().isNull());
        }
    }
}

QTEST_MAIN(TestNotedeckHost)
#include "tst_notedeck_host.moc"
