// The dispatcher and the module manager in one process, with modules defined here.
#include "BaseModule.h"
#include "KStickerEventDispachter.h"
#include "KStickerModuleManager.h"

#include <QtTest>
#include <testkit/Waits.h>

namespace {

// One record per call of a RecordingModule's handler, appended in call order; thread is where the
// handler ran, which lets the worker-thread test prove that a queued event was handled on the main
// thread.
struct Delivery
{
    QString target;
    QJsonObject json;
    QThread *thread;
    QString source;   // the sender the target was told of
};
// Shared by every RecordingModule and cleared by init() before each test function, so each test
// reads its deliveries from index 0.
QList<Delivery> g_deliveries;

class RecordingModule : public BaseModule
{
    Q_OBJECT
public:
    using BaseModule::BaseModule;
    int inits = 0;
    void init() override { ++inits; }
public slots:
    // Records the event and its sender as seen on entry, before the local change below. In
    // routesNewestFirstWithDirectCalls, Notelink gets the event first and inserts "changed", yet
    // Notedeck's record still equals {"a":1}, so each target was given its own copy.
    void sltHandleEvent(QJsonObject json) override
    {
        g_deliveries.append({name(), json, QThread::currentThread(), eventSource()});
        json.insert("changed", true);  // only this copy
    }
};

// Something that emits the same signal but is not a module.
class Impostor : public QObject
{
    Q_OBJECT
signals:
    // Same signature as the modules' signal, so the string-based SIGNAL/SLOT connect to the
    // dispatcher succeeds and only the dispatcher's own check can stop delivery.
    void sigDispatcherEvent(QJsonObject json);
};

} // namespace

class TstCorvaneFramework : public QObject
{
    Q_OBJECT

private:
    // Parented to the test object, so the module outlives the local dispatcher and manager of a
    // test. It is registered under the given name, which is also what name() returns in its
    // delivery records.
    RecordingModule *make(KStickerEventDispachter &d, const QString &name)
    {
        auto *m = new RecordingModule(this);
        m->setName(name);
        d.addModule(name, m);
        return m;
    }

private slots:
    // QtTest calls init() before every test function.
    void init() { g_deliveries.clear(); }

    void routesNewestFirstWithDirectCalls()
    {
        KStickerEventDispachter d;
        BaseModuleManager mgr;
        mgr.setDispatcher(&d);
        RecordingModule *store = make(d, "Notestore");
        make(d, "Notedeck");
        make(d, "Notelink");
        // The first call for a sender connects its signal and adds the route; the next call for
        // the same sender only adds a route and returns false.
        QVERIFY(mgr.connectModule("Notestore", "Notedeck"));
        QVERIFY(mgr.connectModule("Notedeck", "Notestore"));
        QVERIFY(!mgr.connectModule("Notestore", "Notelink"));  // route added, no second connection
        QVERIFY(mgr.connectModule("Notelink", "Notestore"));

        // Notestore's routes are Notedeck, then Notelink, so Notelink, added last, is served
        // first.
        emit store->sigDispatcherEvent(QJsonObject{{"a", 1}});
        // Delivered before emit returns, newest route first, one equal copy each.
        QCOMPARE(g_deliveries.size(), 2);
        QCOMPARE(g_deliveries[0].target, QString("Notelink"));
        QCOMPARE(g_deliveries[1].target, QString("Notedeck"));
        QCOMPARE(g_deliveries[1].json, (QJsonObject{{"a", 1}}));
    }

    void targetsLearnTheSenderDuringDelivery()
    {
        KStickerEventDispachter d;
        BaseModuleManager mgr;
        mgr.setDispatcher(&d);
        RecordingModule *store = make(d, "Notestore");
        RecordingModule *deck = make(d, "Notedeck");
        RecordingModule *link = make(d, "Notelink");
        QVERIFY(mgr.connectModule("Notedeck", "Notestore"));
        QVERIFY(mgr.connectModule("Notelink", "Notestore"));
        emit deck->sigDispatcherEvent(QJsonObject{{"from", "deck"}});
        emit link->sigDispatcherEvent(QJsonObject{{"from", "link"}});
        QCOMPARE(g_deliveries.size(), 2);
        QCOMPARE(g_deliveries[0].source, QString("Notedeck"));
        QCOMPARE(g_deliveries[1].source, QString("Notelink"));
        // Outside a delivery, and for a direct call, nobody.
        QCOMPARE(store->eventSource(), QString());
        // A direct call bypasses the dispatcher, so the third record has no sender.
        store->sltHandleEvent(QJsonObject{{"from", "direct"}});
        QCOMPARE(g_deliveries[2].source, QString());
    }

    void unknownSendersAndTargetsAreSkipped()
    {
        KStickerEventDispachter d;
        BaseModuleManager mgr;
        mgr.setDispatcher(&d);
        RecordingModule *deck = make(d, "Notedeck");
        RecordingModule *lonely = make(d, "Lonely");
        // A route to a module that never loaded, and a sender that never loaded.
        QVERIFY(mgr.connectModule("Notedeck", "Notestore"));
        // False because the sender Notestore was never registered with the dispatcher.
        QVERIFY(!mgr.connectModule("Notestore", "Notedeck"));
        emit deck->sigDispatcherEvent(QJsonObject{{"x", 1}});
        QVERIFY(g_deliveries.isEmpty());
        // A module without routes: nothing happens.
        QObject::connect(lonely, SIGNAL(sigDispatcherEvent(QJsonObject)), &d, SLOT(sltHandleEvent(QJsonObject)));
        emit lonely->sigDispatcherEvent(QJsonObject{{"y", 1}});
        QVERIFY(g_deliveries.isEmpty());
        // A sender that is no module is ignored.
        Impostor imp;
        imp.setObjectName("Notedeck");
        QObject::connect(&imp, SIGNAL(sigDispatcherEvent(QJsonObject)), &d, SLOT(sltHandleEvent(QJsonObject)));
        // With a route from Notedeck to Lonely in place, an empty record shows that imp's object
        // name alone did not make it a sender.
        d.addRoute("Notedeck", "Lonely");
        emit imp.sigDispatcherEvent(QJsonObject{{"z", 1}});
        QVERIFY(g_deliveries.isEmpty());
    }

    void laterModuleReplacesEarlierOfSameName()
    {
        KStickerEventDispachter d;
        BaseModuleManager mgr;
        mgr.setDispatcher(&d);
        RecordingModule *store = make(d, "Notestore");
        RecordingModule *first = make(d, "Notedeck");
        RecordingModule *second = new RecordingModule(this);
        second->setName("Notedeck2");
        // Re-registering under "Notedeck" replaces the earlier module, and the distinct name()
        // shows which one receives the event.
        d.addModule("Notedeck", second);
        mgr.connectModule("Notestore", "Notedeck");
        emit store->sigDispatcherEvent(QJsonObject{});
        QCOMPARE(g_deliveries.size(), 1);
        QCOMPARE(g_deliveries[0].target, QString("Notedeck2"));
        QCOMPARE(d.module("Notedeck"), second);
        Q_UNUSED(first);
    }

    void workerThreadEventsArriveOnMainThread()
    {
        KStickerEventDispachter d;
        BaseModuleManager mgr;
        mgr.setDispatcher(&d);
        RecordingModule *store = make(d, "Notestore");
        RecordingModule *deck = make(d, "Notedeck");
        mgr.connectModule("Notestore", "Notedeck");
        // The emit runs on the worker, while the dispatcher lives on the main thread, so the
        // delivery waits for the main thread's event loop.
        QThread *worker = QThread::create([store] { emit store->sigDispatcherEvent(QJsonObject{{"w", 1}}); });
        worker->start();
        QVERIFY(worker->wait(5000));
        delete worker;
        QVERIFY(g_deliveries.isEmpty());  // queued until the main thread's loop turns
        TW_TRY_COMPARE(g_deliveries.size(), 1, 5000);
        QCOMPARE(g_deliveries[0].target, deck->name());
        QCOMPARE(g_deliveries[0].thread, QThread::currentThread());
    }

    void missingPluginsRegisterNothing()
    {
        // Loading goes by the program folder, which holds no module plug-ins here.
        KStickerEventDispachter d;
        KStickerModuleManager mgr;
        mgr.setDispatcher(&d);
        // The plug-in folder holds no module plug-ins, so loading and init find nothing to
        // register.
        mgr.loadModules();
        mgr.initModules();
        QVERIFY(mgr.modules().isEmpty());
        QVERIFY(!d.module("Notestore"));
    }
};

QTEST_GUILESS_MAIN(TstCorvaneFramework)
#include "tst_corvane_framework.moc"
