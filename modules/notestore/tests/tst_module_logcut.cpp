// The model's log with texts of 1 MiB from outside (a device's "stickerData", a server's answer,
// a name from an event): each is cut to its start and its length, so one device or one server
// adds a few KB per sticker and cannot roll the teacher's earlier lines out of the log.
#include "BaseModule.h"
#include "NotestoreClassroom.h"
#include "testkit/Waits.h"

#include <QPluginLoader>
#include <QtTest>

#include <log4cxx/logger.h>

namespace {

constexpr int kBig = 1 << 20;
// What one sticker (or one refused event) may add to the log, all its lines together.
constexpr qint64 kPerEventBytes = 16 * 1024;
constexpr int kRounds = 3;

QJsonObject moduleEvent(const QString &action, const QJsonObject &extra = {})
{
    return QJsonObject{{"Category", "Sticker"}, {"Action", action}, {"Extra", extra}};
}

QJsonObject addStickerEvent(const QString &stickerData)
{
    QJsonObject e = moduleEvent("addSticker", {{"lessonId", 1}, {"lessonName", "语文"}, {"stickerData", stickerData}});
    e.insert("Type", "QImage");
    e.insert("Data", QString::fromLatin1(classroom::encoded(classroom::picture()).toBase64()));
    return e;
}

// A device-management answer of about 1 MiB: code 0 and a long message.
QByteArray bigAnswer()
{
    return QJsonDocument(QJsonObject{{"code", 0}, {"msg", QString(kBig, QLatin1Char('M'))}, {"result", true}})
        .toJson(QJsonDocument::Compact);
}

const QString kLogName = QStringLiteral("logcut.log");

qint64 logBytes()
{
    return QFileInfo(kLogName).size() + QFileInfo(kLogName + ".1").size();
}

QByteArray currentLog()
{
    QFile f(kLogName);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

class TestModuleLogCut : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void outsideTextsAreCut_data();
    void outsideTextsAreCut();
    void cleanupTestCase();

private:
    tw::peers::PeersProcess m_peers;
    QPluginLoader m_loader{QStringLiteral(TW_BIN_DIR "/libNotestore.so")};
    BaseModule *m_pModule = nullptr;
};

void TestModuleLogCut::initTestCase()
{
    qputenv("TARNWELL_CONFIG_KEY", classroom::ConfigKey);
    QVERIFY(m_peers.start());
    QVERIFY(classroom::writeConfigFiles(m_peers));
    QVERIFY(m_peers.setConfigDocument(classroom::seal(classroom::serviceDocument(m_peers))));
    classroom::seedDevice("DEV-0001");
    // The log as the product rolls it, kept small: 1 MB files, one old one.
    classroom::logToFile(kLogName, "1MB");
    m_pModule = qobject_cast<BaseModule *>(m_loader.instance());
    QVERIFY2(m_pModule, qPrintable(m_loader.errorString()));
    m_pModule->setEventSource("Notedeck");
}

void TestModuleLogCut::outsideTextsAreCut_data()
{
    QTest::addColumn<QJsonObject>("event");
    QTest::addColumn<QString>("cmdOp");          // the device-management request answered with 1 MiB
    QTest::addColumn<QString>("line");           // a line each event writes, with the cut text
    QTest::addColumn<qint64>("length");          // the length the cut text names
    // When not 0: each event line ("model handle event: ") holds at most this many bytes after
    // its start, whole UTF-8 characters only.
    QTest::addColumn<int>("eventLineLimit");

    const QString big = "dev;" + QString(kBig, QLatin1Char('S'));
    QTest::newRow("stickerData in the model's answer")
        << addStickerEvent(big) << QString() << "model operat event result: " << qint64(big.size()) << 0;
    QTest::newRow("server's answer to the sticker's report")
        << addStickerEvent("dev;small") << "reportPicUploadResult" << "add sticker - result server context: "
        << qint64(bigAnswer().size()) << 0;
    QTest::newRow("server's answer in the HTTP layer")
        << addStickerEvent("dev;small") << "reportPicUploadResult" << "http response content:"
        << qint64(bigAnswer().size()) << 0;
    QTest::newRow("server's answer to a deletion")
        << moduleEvent("deleteSticker", {{"stickerName", "0000000000000000000000000000dead"}}) << "deletePics"
        << "delete sticker - result server context: " << qint64(bigAnswer().size()) << 0;
    const QString badName = QString(kBig, QLatin1Char('n')) + ",";
    QTest::newRow("refused sticker name")
        << moduleEvent("deleteSticker", {{"stickerName", badName}}) << QString() << "deleteSticker refused: "
        << qint64(badName.size()) << 0;
    // Texts of characters of 3 and 4 bytes: the event line holds 2000 bytes of the text, cut
    // between characters (an emoji cut in half would show as "?"); the answer names its length.
    const int nLineLimit = 2000 + 32;
    const QString cjk = "dev;" + QString(kBig, QChar(0x6587));
    QTest::newRow("CJK stickerData")
        << addStickerEvent(cjk) << QString() << "model operat event result: " << qint64(cjk.toUtf8().size()) << nLineLimit;
    QString emoji;
    for (int i = 0; i < kBig / 2; ++i)
        emoji += QString::fromUcs4(U"\U0001F600");
    // Either parity of the text's start, so that a cut by UTF-16 units would split an emoji.
    for (const QString &prefix : {QStringLiteral("dev;"), QStringLiteral("dev;x")}) {
        const QString text = prefix + emoji;
        QTest::newRow(qPrintable("emoji stickerData after \"" + prefix + "\""))
            << addStickerEvent(text) << QString() << "model operat event result: " << qint64(text.toUtf8().size())
            << nLineLimit;
    }
}

void TestModuleLogCut::outsideTextsAreCut()
{
    QFETCH(QJsonObject, event);
    QFETCH(QString, cmdOp);
    QFETCH(QString, line);
    QFETCH(qint64, length);
    QFETCH(int, eventLineLimit);

    QVERIFY(m_peers.clear("device"));
    if (!cmdOp.isEmpty())
        QVERIFY(m_peers.script(cmdOp, "json", bigAnswer()));
    const QByteArray marker = "before " + QByteArray(QTest::currentDataTag());
    LOG4CXX_INFO(log4cxx::Logger::getRootLogger(), marker.toStdString());
    const qint64 nBefore = logBytes();
    const int nLinesBefore = currentLog().count(line.toUtf8());

    for (int i = 0; i < kRounds; ++i)
        m_pModule->sltHandleEvent(event);
    // Every event has written its line (which comes last of its lines), or the log has already
    // grown past what they all may add.
    TW_TRY_VERIFY(currentLog().count(line.toUtf8()) >= nLinesBefore + kRounds
                      || logBytes() - nBefore >= kRounds * kPerEventBytes, 30000);
    TW_TRY_COMPARE(m_pModule->property("runningHandlers").toInt(), 0, 10000);
    if (!cmdOp.isEmpty())
        QVERIFY(m_peers.script(cmdOp, "code0"));

    const qint64 nAdded = logBytes() - nBefore;
    qInfo("%lld bytes of log per event", nAdded / kRounds);
    QVERIFY2(nAdded < kRounds * kPerEventBytes, qPrintable(QStringLiteral("%1 bytes for %2 events").arg(nAdded).arg(kRounds)));
    const QByteArray log = currentLog();
    QVERIFY2(log.contains(marker), "the line written before rolled out");
    QVERIFY(log.contains("... (" + QByteArray::number(length) + " bytes)"));
    if (eventLineLimit > 0) {
        const QByteArray eventLine("model handle event: ");
        int nLines = 0;
        for (const QByteArray &text : log.mid(log.indexOf(marker)).split('\n')) {
            if (!text.startsWith(eventLine))
                continue;
            ++nLines;
            QVERIFY2(text.size() <= eventLine.size() + eventLineLimit, qPrintable(QString::number(text.size())));
            QVERIFY2(!text.contains('?') && !QString::fromUtf8(text).contains(QChar::ReplacementCharacter),
                     text.right(200).constData());
        }
        QCOMPARE(nLines, kRounds);
    }
}

void TestModuleLogCut::cleanupTestCase()
{
    // The module ends before the process's exit handlers take its threads' resources away.
    delete m_pModule;
    m_pModule = nullptr;
    QCoreApplication::processEvents();
    m_loader.unload();
}

QTEST_GUILESS_MAIN(TestModuleLogCut)
#include "tst_module_logcut.moc"
