#pragma once
// The model module: every incoming module event is handled on a short-lived thread of its own
// by the sticker service; answers go back as module events. The answer to "addSticker" comes
// later, on the main thread, when the sticker's upload chain has ended.

#include "BaseModule.h"
#include "KSticker.h"
#include "KUsageEventHelper.h"

#include <QJsonObject>
#include <QMutex>
#include <QWaitCondition>
#include <QtPlugin>

#include <atomic>

class KStickerService;

class Notestore : public BaseModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID BaseModule_iid FILE "Notestore.json")
    Q_INTERFACES(BaseModule)
    // Threads, workers and triggers of events not yet cleaned up (for tests).
    Q_PROPERTY(int liveEventObjects READ liveEventObjects)
public:
    explicit Notestore(QObject *parent = nullptr);
    ~Notestore() override;

    void operateEvent(const QJsonObject &eventJson);
    bool addSticker(const QJsonObject &eventJson);
    bool readdSticker(const QJsonObject &eventJson);
    bool remove(const QJsonObject &eventJson);
    bool getStickerCount(const QJsonObject &eventJson);
    bool getSticker(const QJsonObject &eventJson);
    bool getLessonInfo();
    bool handlePoints(const QJsonObject &eventJson);
    void dispatcherEvent(const QJsonObject &json);

    // The text logged for an incoming event: compact JSON, cut to 2000 characters + "...".
    static QString eventLogText(const QJsonObject &eventJson);

    int liveEventObjects() const { return m_nLiveEventObjects; }

public slots:
    void sltHandleEvent(QJsonObject eventJson) override;
    void sltSendOssServerResult(KSticker stick);

private:
    KStickerService *m_pStickerService = nullptr;
    KUsageEventHelper m_usageEventHelper;

    std::atomic<int> m_nLiveEventObjects{0};
    // Handlers running on event threads; the destructor waits for them.
    QMutex m_handlerMutex;
    QWaitCondition m_handlerDone;
    int m_nRunningHandlers = 0;
};
