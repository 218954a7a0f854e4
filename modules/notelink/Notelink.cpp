#include "Notelink.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QThread>

#include <chrono>

#include "ModuleEventRecord.h"

const char *const Notelink::Channel = "KStickerSDKServer8218C908DF154EC987EF875FAD014F93";

namespace {
// Texts from devices can be large (a picture in Base64) or hostile, and must not push the
// teacher's own lines out of the rolling log: it keeps their start, whole UTF-8 characters.
std::string logged(const QByteArray &text)
{
    return tw::log::cutText(text.constData(), std::size_t(text.size()), Notelink::LoggedTextLimit);
}
} // namespace

Notelink::Notelink(QObject *parent)
    : BaseModule(parent), m_logger(log4cxx::Logger::getLogger("Notelink"))
{
    m_pSendClient = iot::Beaconlink::newInstance();
    m_pIotClient = iot::Beaconlink::newInstance();
    m_sendThread = std::thread([this] { sendLoop(); });
    m_pIotClient->subscribe(Channel, [this](const std::string &channel, const std::string &data) {
        OnIOTMsgArrive(channel, data);
    });
    // Connected here, before any module's init(): the model's teardown then finds nothing more
    // coming from the devices.
    if (QCoreApplication *pApp = QCoreApplication::instance())
        connect(pApp, &QCoreApplication::aboutToQuit, this, &Notelink::stopReceiving);
}

void Notelink::stopReceiving()
{
    std::shared_ptr<iot::Beaconlink> pClient;
    {
        std::lock_guard<std::mutex> lock(m_receiveMutex);
        pClient.swap(m_pIotClient);
    }
    if (!pClient)
        return;
    {
        std::lock_guard<std::mutex> lock(m_sendMutex);
        m_bReceivingStopped = true;
    }
    // Its receive thread ends with it; a message it fetched has been handed on. One the
    // service still holds for it is lost, as for a message sent while the program is not running.
    pClient.reset();
    LOG4CXX_INFO(m_logger, "Notelink: receiving stopped");
}

Notelink::~Notelink()
{
    // The receive thread calls into this object: it ends first. What it handed on is
    // delivered while this module, its sender, still exists.
    stopReceiving();
    if (QThread::currentThread() == thread())
        QCoreApplication::sendPostedEvents();
    // The model's last answers (refusals at teardown among them) get a short while to go out;
    // what still waits then is dropped, and a send in progress ends first.
    int nSent = 0;
    int nDropped = 0;
    int nOtherDropped = 0;
    {
        std::unique_lock<std::mutex> lock(m_sendMutex);
        m_sendWake.wait_for(lock, std::chrono::milliseconds(TeardownSendMs),
                            [this] { return m_queSend.empty() && !m_bSendBusy; });
        m_bStopSending = true;
        for (const KSend &send : m_queSend)
            ++(send.bRefusal ? m_nRefusalsDropped : nOtherDropped);
        m_queSend.clear();
    }
    m_sendWake.notify_all();
    m_sendThread.join();
    {
        std::lock_guard<std::mutex> lock(m_sendMutex);
        nSent = m_nRefusalsSent;
        nDropped = m_nRefusalsDropped;
    }
    LOG4CXX_INFO(m_logger, "Notelink teardown: " << nSent << " refusal(s) handed to the IoT service, " << nDropped
                                                 << " refusal(s) and " << nOtherDropped << " other answer(s) dropped after "
                                                 << TeardownSendMs << " ms");
    m_pSendClient.reset();
}

QStringList Notelink::senders()
{
    QMutexLocker lock(&m_mutexSenderID);
    return m_lstSenderID;
}

void Notelink::rememberSender(const QString &strSenderID)
{
    // An empty address names no device.
    if (strSenderID.isEmpty())
        return;
    // Nor does a longer one than the IoT service takes: remembered, it would be held and
    // copied for every lesson list.
    const QByteArray utf8 = strSenderID.toUtf8();
    if (utf8.size() > AddressLimit) {
        std::uint64_t n = 0;
        if (m_logLongSender.occur(&n))
            LOG4CXX_WARN(m_logger, "SenderID of " << utf8.size() << " bytes not remembered: " << logged(utf8)
                                                   << " (" << n << " so far)");
        return;
    }
    QMutexLocker lock(&m_mutexSenderID);
    const bool bKnown = m_hashHeardAt.contains(strSenderID);
    m_hashHeardAt.insert(strSenderID, ++m_nHeardTick);
    if (bKnown)
        return;
    m_lstSenderID.append(strSenderID);
    if (m_lstSenderID.size() <= SenderLimit)
        return;
    // Forget the device heard least recently.
    int nOldest = 0;
    for (int i = 1; i < m_lstSenderID.size(); ++i) {
        if (m_hashHeardAt.value(m_lstSenderID.at(i)) < m_hashHeardAt.value(m_lstSenderID.at(nOldest)))
            nOldest = i;
    }
    m_hashHeardAt.remove(m_lstSenderID.takeAt(nOldest));
}

void Notelink::OnIOTMsgArrive(const std::string &channel, const std::string &data)
{
    LOG4CXX_DEBUG(m_logger, "******Notelink::OnIOTMsgArrive in ******");
    if (channel != Channel)
        return;
    const QByteArray bytes = QByteArray::fromStdString(data);
    LOG4CXX_INFO(m_logger, "OnIOTMsgArrive data: " << logged(bytes));

    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (doc.isNull() || doc.isEmpty() || !doc.isObject() || doc.object().isEmpty()) {
        std::uint64_t n = 0;
        if (m_logNotAnObject.occur(&n))
            LOG4CXX_INFO(m_logger, "OnIOTMsgArrive: not a JSON object, ignored (" << n << " so far)");
        return;
    }
    const QJsonObject obj = doc.object();
    if (obj.value(QStringLiteral("Category")).toString() == QLatin1String(ModuleEvent::Category)) {
        rememberSender(obj.value(QStringLiteral("SenderID")).toString());
        const QString strAction = obj.value(QStringLiteral("Action")).toString();
        if (strAction == QLatin1String(ModuleEvent::GetLesson)) {
            ModuleEventRecord record(QString::fromLatin1(ModuleEvent::Category), QString::fromLatin1(ModuleEvent::GetLesson));
            dispatcherEvent(record.toJson());
        } else if (strAction == QLatin1String(ModuleEvent::AddSticker)) {
            dispatcherEvent(obj);
        }
    }
    LOG4CXX_DEBUG(m_logger, "******Notelink::OnIOTMsgArrive out ******");
}

void Notelink::dispatcherEvent(QJsonObject event)
{
    LOG4CXX_INFO(m_logger, "model operat event result: " << logged(QJsonDocument(event).toJson()));
    emit sigDispatcherEvent(event);
}

void Notelink::sltHandleEvent(QJsonObject eventJson)
{
    LOG4CXX_DEBUG(m_logger, "******Notelink::sltHandleEvent in ******");
    const QString strAction = eventJson.value(QStringLiteral("Action")).toString();
    if (strAction == QLatin1String(ModuleEvent::AddStickerResult)) {
        const QString strStickerData = eventJson.value(QStringLiteral("Extra")).toObject()
                                           .value(QStringLiteral("stickerData")).toString();
        const QStringList parts = strStickerData.split(QLatin1Char(';'), Qt::KeepEmptyParts);
        // Stickers of this computer's own screens carry no reply address.
        if (parts.size() >= 2) {
            const QByteArray target = parts.first().toUtf8();
            if (target.size() <= AddressLimit) {
                const bool bRefusal = eventJson.value(QStringLiteral("Extra")).toObject()
                                          .value(QStringLiteral("resultCode")).toInt(-1) == int(ModuleEvent::StateRefused);
                sendToIot(parts.first(), eventJson, bRefusal);
            } else {
                // No device has such an address: never cut, it would name another one.
                std::uint64_t n = 0;
                if (m_logLongTarget.occur(&n))
                    LOG4CXX_WARN(m_logger, "sticker result not sent: address of " << target.size()
                                               << " bytes: " << logged(target) << " (" << n << " so far)");
            }
        }
    } else if (strAction == QLatin1String(ModuleEvent::GetLessonResult)) {
        for (const QString &strSender : senders())
            sendToIot(strSender, eventJson);
    }
    LOG4CXX_DEBUG(m_logger, "******Notelink::sltHandleEvent out ******");
}

void Notelink::sendToIot(const QString &target, const QJsonObject &event, bool bRefusal)
{
    std::string data = QJsonDocument(event).toJson(QJsonDocument::Indented).toStdString();
    bool bDropped = false;
    {
        std::lock_guard<std::mutex> lock(m_sendMutex);
        if (m_bStopSending) {
            if (bRefusal && m_bReceivingStopped)
                ++m_nRefusalsDropped;
            return;
        }
        if (int(m_queSend.size()) >= SendQueueLimit) {
            if (m_queSend.front().bRefusal && m_bReceivingStopped)
                ++m_nRefusalsDropped;
            m_queSend.pop_front();
            bDropped = true;
        }
        m_queSend.push_back(KSend{target.toStdString(), std::move(data), bRefusal});
    }
    m_sendWake.notify_one();
    std::uint64_t nDropped = 0;
    if (bDropped && m_logDroppedSend.occur(&nDropped))
        LOG4CXX_WARN(m_logger, "IoT service not keeping up: oldest waiting send dropped (" << nDropped << " so far)");
}

void Notelink::sendLoop()
{
    std::unique_lock<std::mutex> lock(m_sendMutex);
    for (;;) {
        m_sendWake.wait(lock, [this] { return m_bStopSending || !m_queSend.empty(); });
        if (m_bStopSending)
            return;
        const KSend send = std::move(m_queSend.front());
        m_queSend.pop_front();
        m_bSendBusy = true;
        lock.unlock();
        // Nothing is retried; at the end, refusals are counted as taken or dropped.
        const bool bTaken = m_pSendClient->sendMessage(send.target, send.data);
        lock.lock();
        if (send.bRefusal && m_bReceivingStopped)
            ++(bTaken ? m_nRefusalsSent : m_nRefusalsDropped);
        m_bSendBusy = false;
        m_sendWake.notify_all();
    }
}
