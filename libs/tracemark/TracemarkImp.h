#pragma once
// The one implementation of Tracemark: an event queue, a worker thread and the signed form post.

#include "Tracemark.h"
#include "tw/repeatlog.h"

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace pplx {
class cancellation_token_source;
}

class TracemarkImp : public Tracemark
{
public:
    TracemarkImp();
    ~TracemarkImp() override;

    void setUrl(const QString &url) override;
    void setSecret(const QString &secret) override;
    void setAppName(const QString &appName) override;
    void report(const QString &eventId, const QJsonObject &property) override;
    void report(const QString &appName, const QString &eventId, const QJsonObject &property) override;

    struct BuryingPoint
    {
        QString appName;
        QString eventId;
        QJsonObject property;
        QString url;
        QString secret;
    };

    // The form body of one event at second t: appname, resttime, useraction, then restauth.
    static QByteArray formBody(const BuryingPoint &event, qint64 t);
    // Keeps ASCII letters, digits and "-._~"; every other byte as "%XX" (upper case).
    static QByteArray percentEncode(const QByteArray &bytes);

    // Events dropped because the queue was full.
    int droppedEvents();

private:
    void run();
    std::shared_ptr<BuryingPoint> take();
    void post(const BuryingPoint &event);

    std::atomic<bool> m_bStop{false};
    // Set once before reporting (see the header); guarded so a late set cannot tear a string.
    std::mutex m_settingsMutex;
    QString m_strUrl;
    QString m_strSecret;
    QString m_strAppName;

    std::list<std::shared_ptr<BuryingPoint>> m_lstEvents;
    int m_nDropped = 0;
    tw::log::RepeatedLine m_logDropped;   // a flood of events must not flood the log too
    std::mutex m_queueMutex;
    std::condition_variable m_queueCondition;

    // The post in progress, so that destruction can abandon it.
    std::mutex m_postMutex;
    std::shared_ptr<pplx::cancellation_token_source> m_pPostCancel;

    std::future<void> m_workerDone;
    std::thread m_worker;
};
