#pragma once
// The model module: incoming module events are handled by the sticker service on a bounded
// pool of worker threads; answers go back as module events, in any order. The answer to
// "addSticker" comes later, on the main thread, when the sticker's upload chain has ended.
// Decoded pictures are bounded by a budget in bytes; an "addSticker" that can never fit, or that
// comes from another module while the pool's queue is full, is answered with StateRefused.

#include "BaseModule.h"
#include "KEventPool.h"
#include "KSticker.h"
#include "tw/repeatlog.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QtPlugin>

#include <memory>

class KStickerService;
namespace notestore {
struct KModuleShared;
}

class Notestore : public BaseModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID BaseModule_iid FILE "Notestore.json")
    Q_INTERFACES(BaseModule)
    // The pool's accounting (for tests).
    Q_PROPERTY(qint64 pictureBudget READ pictureBudget)
    Q_PROPERTY(qint64 peakPictureBytes READ peakPictureBytes)
    Q_PROPERTY(int refusedEvents READ refusedEvents)
    Q_PROPERTY(int runningHandlers READ runningHandlers)
public:
    explicit Notestore(QObject *parent = nullptr);
    ~Notestore() override;

    // Teardown is tied to the application's end here, after every module's constructor: the
    // bridges stop receiving before the model's teardown wait begins.
    void init() override;

    void operateEvent(const QJsonObject &eventJson, const KBudgetTicket &ticket = KBudgetTicket());
    bool addSticker(const QJsonObject &eventJson, const KBudgetTicket &ticket = KBudgetTicket());
    bool readdSticker(const QJsonObject &eventJson);
    bool remove(const QJsonObject &eventJson);
    bool getStickerCount(const QJsonObject &eventJson);
    bool getSticker(const QJsonObject &eventJson);
    bool getLessonInfo();
    bool handlePoints(const QJsonObject &eventJson);
    void dispatcherEvent(const QJsonObject &json);

    // The text logged for an incoming event: compact JSON with each long text cut, the whole
    // cut to 2000 bytes of whole UTF-8 characters + "... (<n> bytes)", as texts from outside are.
    static QString eventLogText(const QJsonObject &eventJson);

    // Bytes an "addSticker" picture holds while it is handled: its encoded bytes and its decoded
    // picture (a JPEG is decoded at an eighth of its size only). Read from the header.
    static qint64 pictureBytes(const QString &strData);

    qint64 pictureBudget() const { return m_pPool->limits().nBudgetBytes; }
    qint64 peakPictureBytes() const { return m_pPool->peakBytesInFlight(); }
    int refusedEvents() const { return m_pPool->refusedJobs(); }
    int runningHandlers() const { return m_pPool->runningJobs(); }

public slots:
    void sltHandleEvent(QJsonObject eventJson) override;
    void sltSendOssServerResult(KSticker stick);

private:
    // Once, when the application is about to quit (or at the latest in the destructor): takes
    // no further event, ends the transfers and, within the teardown wait, stores the stickers
    // that wait; those it cannot are answered as refused. When it started.
    QElapsedTimer tearDown();
    // On the module's thread: hands the refusals made meanwhile to the other modules.
    void flushRefusals();

    // What the handlers use (the service, the counters, the way out): a handler that outlives
    // the teardown wait keeps it after the module is gone, with the way out switched off.
    std::shared_ptr<notestore::KModuleShared> m_pShared;
    std::unique_ptr<KEventPool> m_pPool;
    QElapsedTimer m_teardownStarted;
    int m_nTeardownWaitMs = 0;   // read by tearDown()
    int m_nDroppedAtTeardown = 0;
    tw::log::RepeatedLine m_logRefusedEvent;
};
