// The model module plug-in loaded in the test process: which thread answers, the threads events
// share, and teardown while transfers are in flight.
#include "BaseModule.h"
#include "NotestoreClassroom.h"
#include "Undeletable.h"

#include <QElapsedTimer>
#include <QLibrary>
#include <QPluginLoader>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <testkit/Waits.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>


namespace {

QJsonObject moduleEvent(const QString &action, const QJsonObject &extra = {}, const QString &category = "Sticker")
{
    return QJsonObject{{"Category", category}, {"Action", action}, {"Extra", extra}};
}

QJsonObject addStickerEvent()
{
    QJsonObject e = moduleEvent("addSticker", {{"lessonId", 1}, {"lessonName", "语文"}, {"stickerData", "s;d"}});
    e.insert("Type", "QImage");
    e.insert("Data", QString::fromLatin1(classroom::encoded(classroom::picture()).toBase64()));
    return e;
}

// The module's answers with the thread each came on. The module answers on pool threads as
// well as on the main thread, so they are kept under a lock (a QSignalSpy is not thread-safe),
// in a store that a late answer still finds after the test has moved on.
class Answers
{
public:
    struct Answer
    {
        QJsonObject json;
        QThread *thread;
    };

    explicit Answers(BaseModule *module)
    {
        const std::shared_ptr<Store> store = m_store;
        m_connection = QObject::connect(module, &BaseModule::sigDispatcherEvent, module, [store](QJsonObject json) {
            std::lock_guard<std::mutex> lock(store->mutex);
            store->answers.append({json, QThread::currentThread()});
        }, Qt::DirectConnection);
    }
    ~Answers() { QObject::disconnect(m_connection); }
    Answers(const Answers &) = delete;
    Answers &operator=(const Answers &) = delete;

    // A copy of its own: the stored list is never shared with another thread.
    QList<Answer> all() const
    {
        std::lock_guard<std::mutex> lock(m_store->mutex);
        QList<Answer> copy;
        for (const Answer &a : m_store->answers)
            copy.append(a);
        return copy;
    }
    int size() const
    {
        std::lock_guard<std::mutex> lock(m_store->mutex);
        return m_store->answers.size();
    }
    bool isEmpty() const { return size() == 0; }

    // Removes the first answer named action and gives its "Extra"; false when there is none.
    bool take(const QString &action, QJsonObject *pExtra)
    {
        std::lock_guard<std::mutex> lock(m_store->mutex);
        for (int i = 0; i < m_store->answers.size(); ++i) {
            const QJsonObject &json = m_store->answers.at(i).json;
            if (json.value("Action").toString() == action) {
                *pExtra = json.value("Extra").toObject();
                m_store->answers.removeAt(i);
                return true;
            }
        }
        return false;
    }

private:
    struct Store
    {
        std::mutex mutex;
        QList<Answer> answers;
    };
    std::shared_ptr<Store> m_store = std::make_shared<Store>();
    QMetaObject::Connection m_connection;
};

// The "Extra" of the first answer named action, waiting for it; empty when none came.
QJsonObject takeAnswer(Answers &spy, const QString &action)
{
    QJsonObject extra;
    const bool bCame = tw::testkit::waitFor([&] { return spy.take(action, &extra); }, 15000);
    return bCame ? extra : QJsonObject();
}

// The path of the listed sticker of lesson 1 with that name; empty when it is not listed.
QString listedPath(BaseModule *module, Answers &spy, const QString &name)
{
    module->sltHandleEvent(moduleEvent("getSticker", {{"lessonId", 1}}));
    for (const QJsonValue &v : takeAnswer(spy, "getStickerResult").value("stickerList").toArray())
        if (v.toObject().value("stickerName").toString() == name)
            return v.toObject().value("stickerPath").toString();
    return QString();
}

} // namespace

class TestModulePlugin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void answersAndTheirThreads();
    void eventsShareBoundedThreads();
    void deleteStickerWhoseFileStays();
    void deleteStickerNames_data();
    void deleteStickerNames();
    void teardownWithTransfersInFlight();
    void teardownLeavesServiceToRunningHandler_data();
    void teardownLeavesServiceToRunningHandler();

private:
    BaseModule *load();

    tw::peers::PeersProcess m_peers;
    QPluginLoader m_loader{QStringLiteral(TW_BIN_DIR "/libNotestore.so")};
    BaseModule *m_pModule = nullptr;
};

void TestModulePlugin::initTestCase()
{
    qputenv("TARNWELL_CONFIG_KEY", classroom::ConfigKey);
    QVERIFY(m_peers.start());
    QVERIFY(classroom::writeConfigFiles(m_peers));
    QVERIFY(m_peers.setConfigDocument(classroom::seal(classroom::serviceDocument(m_peers))));
    classroom::seedDevice("");
    classroom::logToFile("plugin.log");
    m_pModule = qobject_cast<BaseModule *>(m_loader.instance());
    QVERIFY2(m_pModule, qPrintable(m_loader.errorString()));
    // Events handed over here are the teacher's own, as the dispatcher marks those of the UI host.
    m_pModule->setEventSource("Notedeck");
}

void TestModulePlugin::answersAndTheirThreads()
{
    Answers spy(m_pModule);

    // Queries are answered on their event's thread, the new sticker's result on the main thread.
    m_pModule->sltHandleEvent(moduleEvent("getLesson"));
    m_pModule->sltHandleEvent(addStickerEvent());
    TW_TRY_COMPARE(spy.size(), 2, 10000);
    QTest::qWait(300);
    const QList<Answers::Answer> answers = spy.all();
    QCOMPARE(answers.size(), 2);
    QThread *pMain = QCoreApplication::instance()->thread();
    for (const auto &a : answers) {
        const QString action = a.json.value("Action").toString();
        if (action == "getLessonResult")
            QVERIFY(a.thread != pMain);
        else
            QVERIFY2(action == "addStickerResult" && a.thread == pMain, qPrintable(action));
    }
}

void TestModulePlugin::eventsShareBoundedThreads()
{
    Answers spy(m_pModule);
    const QList<QJsonObject> events = {moduleEvent("getLesson"),
                                       moduleEvent("getSticker", {{"lessonId", 1}}),
                                       moduleEvent("getStickerCount", {{"lessonId", 1}}),
                                       moduleEvent("getLesson", {}, "STICKER"),
                                       moduleEvent("noSuchAction", {{"x", 1}}),
                                       moduleEvent("getSticker"),
                                       QJsonObject(),
                                       moduleEvent("buryingpoints", {{"type", "BuryingPoint"}, {"value", "v"}}),
                                       moduleEvent("reAddSticker", {{"stickerName", "nobody"}})};
    for (int round = 0; round < 5; ++round)
        for (const QJsonObject &e : events)
            m_pModule->sltHandleEvent(e);
    TW_TRY_COMPARE(spy.size(), 5 * 4, 10000);
    TW_TRY_COMPARE(m_pModule->property("runningHandlers").toInt(), 0, 10000);
    QTest::qWait(300);
    QCOMPARE(spy.size(), 5 * 4);
    QSet<QThread *> threads;
    for (const Answers::Answer &a : spy.all())
        threads.insert(a.thread);
    // 45 events, answered by the pool's few threads (at most sixteen by default), never one each.
    QVERIFY2(threads.size() <= 16, qPrintable(QString::number(threads.size())));
}

void TestModulePlugin::deleteStickerWhoseFileStays()
{
    Answers spy(m_pModule);
    m_pModule->sltHandleEvent(addStickerEvent());
    const QString name = takeAnswer(spy, "addStickerResult").value("stickerName").toString();
    QVERIFY(!name.isEmpty());
    const QString path = listedPath(m_pModule, spy, name);
    QVERIFY(QFile::exists(path));

    // The file cannot be removed: a failure, and the sticker stays listed with its file.
    Undeletable keep(path);
    if (!keep.ok())
        QSKIP("no way to make a file undeletable here");
    m_pModule->sltHandleEvent(moduleEvent("deleteSticker", {{"stickerName", name}}));
    QCOMPARE(takeAnswer(spy, "deleteStickerResult"), (QJsonObject{{"resultCode", 2}, {"stickerName", name}}));
    QVERIFY(QFile::exists(path));
    QCOMPARE(listedPath(m_pModule, spy, name), path);

    // Once it can be removed, deleting again succeeds and the sticker is gone.
    keep.release();
    m_pModule->sltHandleEvent(moduleEvent("deleteSticker", {{"stickerName", name}}));
    QCOMPARE(takeAnswer(spy, "deleteStickerResult"), (QJsonObject{{"resultCode", 1}, {"stickerName", name}}));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(listedPath(m_pModule, spy, name), QString());
}

void TestModulePlugin::deleteStickerNames_data()
{
    // "%A" and "%B" stand for the names of two stored stickers.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("resultCode");   // -1: refused, no answer
    QTest::addColumn<bool>("removesA");
    QTest::newRow("stored") << "%A" << 1 << true;
    QTest::newRow("unknown") << "0000000000000000000000000000dead" << 2 << false;
    QTest::newRow("empty") << "" << -1 << false;
    QTest::newRow("two names") << "%A,%B" << -1 << false;
    QTest::newRow("separator only") << "," << -1 << false;
    QTest::newRow("trailing separator") << "%A," << -1 << false;
}

void TestModulePlugin::deleteStickerNames()
{
    QFETCH(QString, name);
    QFETCH(int, resultCode);
    QFETCH(bool, removesA);
    Answers spy(m_pModule);
    QStringList stored, paths;
    for (int i = 0; i < 2; ++i) {
        m_pModule->sltHandleEvent(addStickerEvent());
        stored << takeAnswer(spy, "addStickerResult").value("stickerName").toString();
        QVERIFY(!stored.last().isEmpty());
        paths << listedPath(m_pModule, spy, stored.last());
        QVERIFY(QFile::exists(paths.last()));
    }
    name.replace("%A", stored[0]).replace("%B", stored[1]);
    QVERIFY(m_peers.clear("device"));

    m_pModule->sltHandleEvent(moduleEvent("deleteSticker", {{"stickerName", name}}));
    const auto reported = [this, &name] {
        for (const QJsonValue &r : m_peers.requests("device")) {
            const QJsonObject body = QJsonDocument::fromJson(r.toObject().value("body").toString().toUtf8()).object();
            if (body.value("cmd_op").toString() == "deletePics" && body.value("picUuid").toString() == name)
                return true;
        }
        return false;
    };
    if (resultCode >= 0) {
        QCOMPARE(takeAnswer(spy, "deleteStickerResult"), (QJsonObject{{"resultCode", resultCode}, {"stickerName", name}}));
        // Known or not, the deletion is reported to the server.
        TW_TRY_VERIFY(reported(), 10000);
    } else {
        TW_TRY_COMPARE(m_pModule->property("liveEventObjects").toInt(), 0, 10000);
        QVERIFY(spy.isEmpty());
        QVERIFY(m_peers.requests("device").isEmpty());
    }
    QCOMPARE(QFile::exists(paths[0]), !removesA);
    QCOMPARE(listedPath(m_pModule, spy, stored[0]).isEmpty(), removesA);
    QVERIFY(QFile::exists(paths[1]));
    QCOMPARE(listedPath(m_pModule, spy, stored[1]), paths[1]);
}

void TestModulePlugin::teardownWithTransfersInFlight()
{
    classroom::seedDevice("DEV-0001");
    Answers spy(m_pModule);
    // A sticker whose upload failed, sent again while every server stalls.
    QVERIFY(m_peers.setMode("storage", "refuse"));
    m_pModule->sltHandleEvent(addStickerEvent());
    TW_TRY_COMPARE(spy.size(), 1, 15000);
    const QJsonObject result = spy.all().first().json.value("Extra").toObject();
    QCOMPARE(result.value("resultCode").toInt(), 3);
    for (const char *peer : {"storage", "device", "config"})
        QVERIFY(m_peers.setMode(peer, "stall"));
    QVERIFY(m_peers.clear());
    m_pModule->sltHandleEvent(moduleEvent("reAddSticker", {{"stickerName", result.value("stickerName").toString()}}));
    m_pModule->sltHandleEvent(moduleEvent("deleteSticker", {{"stickerName", "ffff"}}));
    TW_TRY_VERIFY(!m_peers.requests("storage").isEmpty() && !m_peers.requests("device").isEmpty(), 10000);

    QElapsedTimer timer;
    timer.start();
    delete m_pModule;
    m_pModule = nullptr;
    QVERIFY2(timer.elapsed() < 6000, qPrintable(QString::number(timer.elapsed())));
    QCoreApplication::processEvents();
    m_loader.unload();
}

namespace {

// The plug-in's seam for usage events: a handler waits in holdUsageEvent() while it is held.
std::atomic<bool> g_bUsageHeld{false};
std::atomic<int> g_nUsageWaiting{0};

void holdUsageEvent()
{
    ++g_nUsageWaiting;
    while (g_bUsageHeld)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    --g_nUsageWaiting;
}

int countIn(const QByteArray &text, const QByteArray &what)
{
    return text.count(what);
}

QByteArray pluginLog()
{
    QFile log("plugin.log");
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

} // namespace

// A handler of each kind still running when teardown's wait ends: teardown logs it and returns,
// leaving it the service; the handler finishes on that, never on the module that is gone. A
// sticker still being stored is answered as refused then and gets no row afterwards; any
// other late answer goes nowhere; a late usage event makes no new reporter.
// Handlers are held by a write transaction of another connection (a read waits behind a
// deletion of the model that waits in it), a usage event by the plug-in's seam.
void TestModulePlugin::teardownLeavesServiceToRunningHandler_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("running");   // handlers running at teardown
    QTest::addColumn<int>("unanswered");   // late answers that go nowhere
    QTest::newRow("add") << "add" << 1 << 0;
    QTest::newRow("re-add") << "re-add" << 1 << 1;
    QTest::newRow("delete") << "delete" << 1 << 1;
    QTest::newRow("list") << "list" << 2 << 2;
    QTest::newRow("count") << "count" << 2 << 2;
    QTest::newRow("lessons") << "lessons" << 2 << 2;
    QTest::newRow("usage event") << "usage" << 1 << 0;
}

void TestModulePlugin::teardownLeavesServiceToRunningHandler()
{
    QFETCH(QString, kind);
    QFETCH(int, running);
    QFETCH(int, unanswered);
    classroom::seedDevice("");   // agent missing: a new sticker's row goes to state 5 at once
    QJsonObject app = classroom::readJson("appConfig.json");
    app.insert("Limits", QJsonObject{{"teardownWaitMs", 300}});
    QVERIFY(classroom::writeJson("appConfig.json", app));
    for (const char *peer : {"storage", "device"})
        QVERIFY(m_peers.setMode(peer, "normal"));
    // The service's configuration never comes: its thread writes nothing (lessons, retention)
    // that could meet the held database in its place.
    QVERIFY(m_peers.setMode("config", "stall"));
    auto *pHold = reinterpret_cast<void (*)(void (*)())>(QLibrary(m_loader.fileName()).resolve("notestoreHoldUsageEvents"));
    QVERIFY(pHold);
    // A read is held only while the deletion it waits behind is: should the deletion not wait
    // (the database refused it at once), the round is set up again, at most three times.
    for (int nAttempt = 1;; ++nAttempt) {
        bool bHeld = true;
        // A fresh module each time; the library stays loaded (a service left behind runs code from it).
        auto *pModule = qobject_cast<BaseModule *>(m_loader.instance());
        QVERIFY2(pModule, qPrintable(m_loader.errorString()));

        const QString today = classroom::storageDir() + QDate::currentDate().toString("yyyy-MM-dd");
        const auto pictures = [&today] { return QDir(today).entryList({"*.jpg"}, QDir::Files).size(); };
        // The sticker a deletion removes, stored before anything is held.
        QString strStored;
        const bool bDeletes = kind == "delete" || kind == "list" || kind == "count" || kind == "lessons";
        if (bDeletes) {
            Answers stored(pModule);
            pModule->sltHandleEvent(addStickerEvent());
            QJsonObject extra;
            QVERIFY(tw::testkit::waitFor([&] { return stored.take("addStickerResult", &extra); }, 15000));
            strStored = extra.value("stickerName").toString();
            QVERIFY(!strStored.isEmpty());
        }
        const int nUnansweredBefore = countIn(pluginLog(), "not answered: the handler outlived the teardown wait");
        Answers spy(pModule);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "holder");
            db.setDatabaseName(classroom::configDir() + "Tarnwell.db");
            QVERIFY(db.open());
            QSqlQuery query(db);
            const auto rows = [&query] {
                return query.exec("select count(*) from t_sticker") && query.next() ? query.value(0).toInt() : -1;
            };
            const auto stored = [&query](const QString &name) {
                return query.exec("select count(*) from t_sticker where name = '" + name + "'") && query.next()
                    ? query.value(0).toInt() : -1;
            };
            const int nRows = rows();
            const int nPictures = pictures();
            if (kind == "usage") {
                g_bUsageHeld = true;
                pHold(&holdUsageEvent);
                pModule->sltHandleEvent(moduleEvent("buryingpoints", {{"type", "BuryingPoint"}, {"value", "late-usage"}}));
                TW_TRY_COMPARE(int(g_nUsageWaiting), 1, 10000);
            } else {
                // A write transaction of another connection holds the database: the handler waits in it.
                QVERIFY(query.exec("BEGIN EXCLUSIVE"));
                if (kind == "add") {
                    pModule->sltHandleEvent(addStickerEvent());
                    TW_TRY_COMPARE(pictures(), nPictures + 1, 10000);
                } else if (kind == "re-add") {
                    // Unknown, and the agent is missing: its state 5 is written for no row.
                    pModule->sltHandleEvent(moduleEvent("reAddSticker", {{"stickerName", "nobody"}}));
                } else {
                    // The file goes first, then the row: the handler waits in that write, holding
                    // the model's database lock, and a read of the model waits behind it.
                    pModule->sltHandleEvent(moduleEvent("deleteSticker", {{"stickerName", strStored}}));
                    TW_TRY_COMPARE(pictures(), nPictures - 1, 10000);
                    if (kind == "list")
                        pModule->sltHandleEvent(moduleEvent("getSticker", {{"lessonId", 1}}));
                    else if (kind == "count")
                        pModule->sltHandleEvent(moduleEvent("getStickerCount", {{"lessonId", 1}}));
                    else if (kind == "lessons")
                        pModule->sltHandleEvent(moduleEvent("getLesson"));
                }
            }
            if (bDeletes && kind != "delete") {
                bHeld = tw::testkit::waitFor([&] { return pModule->property("runningHandlers").toInt() == running; }, 10000)
                    && spy.isEmpty();
                if (!bHeld) {
                    QVERIFY(query.exec("COMMIT"));
                    TW_TRY_COMPARE(pModule->property("runningHandlers").toInt(), 0, 15000);
                    delete pModule;
                }
            }
            if (bHeld) {
                TW_TRY_COMPARE(pModule->property("runningHandlers").toInt(), running, 10000);
                QElapsedTimer timer;
                timer.start();
                delete pModule;
                // The database's busy wait (5 s) still holds the handler.
                QVERIFY2(timer.elapsed() < 4000, qPrintable(QString::number(timer.elapsed())));
                QVERIFY(pluginLog().contains("still running after 300 ms at teardown; the sticker service is left to them"));
                // Only the sticker being stored was answered, as refused, before the module went.
                const QList<Answers::Answer> answers = spy.all();
                if (kind == "add") {
                    QCOMPARE(answers.size(), 1);
                    QCOMPARE(answers.first().json.value("Extra").toObject().value("resultCode").toInt(), 6);
                } else if (bDeletes && kind != "delete" && !answers.isEmpty()) {
                    // The read came first to the model's lock, before the deletion waited in it.
                    QVERIFY(query.exec("COMMIT"));
                    TW_TRY_COMPARE(countIn(pluginLog(), "not answered: the handler outlived the teardown wait"),
                                   nUnansweredBefore + unanswered - int(answers.size()), 15000);
                    bHeld = false;
                } else {
                    QCOMPARE(answers.size(), 0);
                }
            }
            if (bHeld) {

                // Let the handlers go on.
                if (kind == "usage") {
                    g_bUsageHeld = false;
                    TW_TRY_COMPARE(int(g_nUsageWaiting), 0, 10000);
                    TW_TRY_VERIFY(pluginLog().contains("usage event late-usage dropped: the reporter has ended"), 10000);
                } else {
                    QVERIFY(query.exec("COMMIT"));
                }
                TW_TRY_COMPARE(countIn(pluginLog(), "not answered: the handler outlived the teardown wait"),
                               nUnansweredBefore + unanswered, 15000);
                if (kind == "add") {
                    // Refused, so neither its row nor its picture stays.
                    TW_TRY_COMPARE(pictures(), nPictures, 15000);
                    QCOMPARE(rows(), nRows);
                } else if (bDeletes) {
                    TW_TRY_COMPARE(stored(strStored), 0, 15000);
                }
            }
        }
        QSqlDatabase::removeDatabase("holder");
        if (bHeld)
            break;
        QVERIFY2(nAttempt < 3, "the deletion never waited for the held database");
        qInfo("attempt %d: the deletion did not wait for the held database; again", nAttempt);
    }
    pHold(nullptr);
}

QTEST_GUILESS_MAIN(TestModulePlugin)
#include "tst_module_plugin.moc"
