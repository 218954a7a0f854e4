/*
 * Queues usage events reported from any thread and posts them one at a time from a single worker
 * thread, as signed form bodies over HTTP. Each report copies the current address, secret and
 * application name under the settings lock, so later changes only affect later reports. The queue
 * is bounded and drops its oldest events first. The worker skips events without an address or
 * secret and drops any failed post without sending it again. Destruction stops the worker, gives a
 * running post a short grace period before cancelling it, and then joins the worker thread.
 */
#include "TracemarkImp.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

#include <cpprest/http_client.h>

#include <log4cxx/logger.h>

#include <chrono>

namespace {

std::mutex g_instanceMutex;
std::shared_ptr<Tracemark> g_instance;
// Process-wide and read at each use, so a change applies to the next post or report.
std::atomic<int> g_postTimeoutMs{30000};
std::atomic<int> g_queueLimit{1000};

// Longest time the worker sleeps on an empty queue before looking again.
constexpr auto kIdleWait = std::chrono::seconds(60);
// How long destruction lets a post in progress finish before abandoning it.
constexpr auto kShutdownGrace = std::chrono::milliseconds(1500);

} // namespace

Tracemark::~Tracemark() = default;

std::shared_ptr<Tracemark> Tracemark::getInstance()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    // Created lazily on first use under the mutex, so concurrent first calls share one instance.
    if (!g_instance)
        g_instance = std::make_shared<TracemarkImp>();
    return g_instance;
}

bool Tracemark::destroyInstance()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    // Only the global reference is dropped; callers still holding a copy keep the object, and its
    // destructor runs on whichever thread releases the last copy.
    g_instance.reset();
    return false;
}

void Tracemark::setPostTimeoutMs(int ms)
{
    // Values below 1 are clamped, for example -5 becomes 1 ms.
    g_postTimeoutMs = ms > 0 ? ms : 1;
}

int Tracemark::postTimeoutMs()
{
    return g_postTimeoutMs;
}

void Tracemark::setQueueLimit(int n)
{
    // A limit of 1 means each report replaces any event still waiting.
    g_queueLimit = n > 0 ? n : 1;
}

int Tracemark::queueLimit()
{
    return g_queueLimit;
}

TracemarkImp::TracemarkImp()
{
    std::promise<void> done;
    // The future gives the destructor a time-limited wait, which std::thread::join cannot offer.
    m_workerDone = done.get_future();
    // The promise is moved into the lambda, and mutable lets set_value be called on the captured
    // copy once run returns.
    m_worker = std::thread([this, done = std::move(done)]() mutable {
        run();
        done.set_value();
    });
}

TracemarkImp::~TracemarkImp()
{
    m_bStop = true;
    {
        // The notify happens under the queue lock, so a worker between its empty check and its
        // wait in take cannot miss it.
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queueCondition.notify_all();
    }
    // A post in progress may finish for a short while; then it is abandoned, so that shutdown
    // never waits on a stalled endpoint.
    if (m_workerDone.valid() && m_workerDone.wait_for(kShutdownGrace) != std::future_status::ready) {
        // This pairs with post, which checks m_bStop under the same mutex before registering its
        // cancel source: either the source is registered and cancelled here, or post sees the stop
        // and never sends.
        std::lock_guard<std::mutex> lock(m_postMutex);
        if (m_pPostCancel)
            m_pPostCancel->cancel();
    }
    if (m_worker.joinable()) {
        if (m_worker.get_id() == std::this_thread::get_id())
            m_worker.detach();   // the last copy went on the worker itself
        else
            m_worker.join();
    }
}

void TracemarkImp::setUrl(const QString &url)
{
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    m_strUrl = url;
}

void TracemarkImp::setSecret(const QString &secret)
{
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    m_strSecret = secret;
}

void TracemarkImp::setAppName(const QString &appName)
{
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    m_strAppName = appName;
}

void TracemarkImp::report(const QString &eventId, const QJsonObject &property)
{
    QString strAppName;
    {
        std::lock_guard<std::mutex> lock(m_settingsMutex);
        strAppName = m_strAppName;
    }
    report(strAppName, eventId, property);
}

void TracemarkImp::report(const QString &appName, const QString &eventId, const QJsonObject &property)
{
    auto event = std::make_shared<BuryingPoint>();
    event->appName = appName;
    event->eventId = eventId;
    event->property = property;
    {
        std::lock_guard<std::mutex> lock(m_settingsMutex);
        event->url = m_strUrl;
        event->secret = m_strSecret;
    }
    int nDropped = 0;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        // This is a loop, not a single check, so a lowered limit trims several events at once.
        // With limit 3 and 5 events waiting, three are dropped before the push.
        while (int(m_lstEvents.size()) >= g_queueLimit) {
            m_lstEvents.pop_front();
            nDropped = ++m_nDropped;
        }
        m_lstEvents.push_back(std::move(event));
        m_queueCondition.notify_all();
    }
    // Logging happens outside the queue lock and only when m_logDropped.occur() allows it; the
    // count passed is the running total.
    if (nDropped > 0 && m_logDropped.occur())
        LOG4CXX_WARN(log4cxx::Logger::getLogger("Tracemark"),
                     "usage events waiting: " << g_queueLimit << ", oldest dropped (" << nDropped << " so far)");
}

int TracemarkImp::droppedEvents()
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return m_nDropped;
}

std::shared_ptr<TracemarkImp::BuryingPoint> TracemarkImp::take()
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    // There is a single bounded wait, not a loop: a timeout or spurious wakeup returns null, and
    // run simply asks again.
    if (m_lstEvents.empty() && !m_bStop)
        m_queueCondition.wait_for(lock, kIdleWait);
    if (m_lstEvents.empty())
        return nullptr;
    std::shared_ptr<BuryingPoint> event = m_lstEvents.front();
    m_lstEvents.pop_front();
    return event;
}

void TracemarkImp::run()
{
    while (!m_bStop) {
        const std::shared_ptr<BuryingPoint> event = take();
        // Once stopping, even an event just taken is discarded, and events still queued are never
        // sent.
        if (m_bStop)
            break;
        // Events reported before an address and secret were set are dropped here.
        if (event && !event->url.isEmpty() && !event->secret.isEmpty())
            post(*event);
    }
}

QByteArray TracemarkImp::percentEncode(const QByteArray &bytes)
{
    // Everything but the unreserved characters, upper-case hex: what the endpoint signs.
    return bytes.toPercentEncoding();
}

QByteArray TracemarkImp::formBody(const BuryingPoint &event, qint64 t)
{
    const QString strTime = QString::number(t);
    QJsonObject action;
    action.insert(QStringLiteral("eventid"), event.eventId);
    action.insert(QStringLiteral("actiontime"), strTime);
    // The property object is sent wrapped as a one-element array.
    action.insert(QStringLiteral("property"), QJsonArray{event.property});
    // These keys are always sent, each with an empty string value.
    for (const char *key : {"macaddress", "uid", "appversion", "network", "ratio", "totalMemorySize", "kernelVersion",
                            "systemBit", "systemVersion", "GHz", "processorName", "processorNumber"})
        action.insert(QLatin1String(key), QString());
    const QByteArray json = QJsonDocument(action).toJson(QJsonDocument::Compact);

    QByteArray form;
    form += "appname=" + percentEncode(event.appName.toUtf8()) + "&";
    // The time holds only digits, so it needs no encoding.
    form += "resttime=" + strTime.toLatin1() + "&";
    form += "useraction=" + percentEncode(json) + "&";
    // The signature is the MD5 of the form, including its trailing '&', followed by the raw secret
    // bytes, as lowercase hex. It is appended unencoded because hex needs none. For appname A at t
    // = 100 the body reads appname=A&resttime=100&useraction=...&restauth= followed by the hash.
    const QByteArray sign = QCryptographicHash::hash(form + event.secret.toUtf8(), QCryptographicHash::Md5).toHex();
    return form + "restauth=" + sign;
}

void TracemarkImp::post(const BuryingPoint &event)
{
    // The time is taken when the event is sent, not when it was reported, so a queued event
    // carries its send time.
    const QByteArray body = formBody(event, QDateTime::currentSecsSinceEpoch());
    auto cancel = std::make_shared<pplx::cancellation_token_source>();
    {
        std::lock_guard<std::mutex> lock(m_postMutex);
        if (m_bStop)
            return;
        // Registered so the destructor can cancel this request if it outlasts the shutdown grace.
        m_pPostCancel = cancel;
    }
    try {
        web::http::client::http_client_config config;
        // The timeout is read for each post, so setPostTimeoutMs affects the next request.
        config.set_timeout(std::chrono::milliseconds(int(g_postTimeoutMs)));
        web::http::client::http_client client(utility::conversions::to_string_t(event.url.toStdString()), config);
        web::http::http_request request(web::http::methods::POST);
        request.set_body(std::vector<unsigned char>(body.begin(), body.end()));
        request.headers().set_content_type(U("application/x-www-form-urlencoded;charset=UTF-8"));
        web::http::http_response response = client.request(request, cancel->get_token()).get();
        // The body is read so the exchange is complete before the cancel source is released.
        response.extract_vector().get();
    } catch (...) {
        // A failed post is dropped, not sent again (no connection, bad address, time-out,
        // cancelled).
    }
    std::lock_guard<std::mutex> lock(m_postMutex);
    // Cleared so the destructor never cancels a source whose request has already ended.
    m_pPostCancel.reset();
}
