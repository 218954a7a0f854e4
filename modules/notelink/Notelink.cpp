#include "Notelink.h"

#include <QJsonDocument>

#include "ModuleEventRecord.h"

const char *const Notelink::Channel = "KStickerSDKServer8218C908DF154EC987EF875FAD014F93";

namespace {
// Texts from devices can be large (a picture in Base64) or hostile: the log keeps their start.
constexpr int LoggedTextLimit = 4096;

std::string logged(const QByteArray &text)
{
    if (text.size() <= LoggedTextLimit)
        return text.toStdString();
    return text.left(LoggedTextLimit).toStdString() + "... (" + std::to_string(text.size()) + " bytes)";
}
} // namespace

Notelink::Notelink(QObject *parent)
    : BaseModule(parent), m_logger(log4cxx::Logger::getLogger("Notelink"))
{
    m_pIotClient = iot::Beaconlink::newInstance();
    m_pIotClient->subscribe(Channel, [this](const std::string &channel, const std::string &data) {
        OnIOTMsgArrive(channel, data);
    });
}

Notelink::~Notelink()
{
    // The receive thread calls into this object: end it before the sender list goes.
    m_pIotClient.reset();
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
        LOG4CXX_INFO(m_logger, "OnIOTMsgArrive: not a JSON object, ignored");
        return;
    }
    const QJsonObject obj = doc.object();
    if (obj.value(QStringLiteral("Category")).toString() == QLatin1String(ModuleEvent::Category)) {
        const QString strSenderID = obj.value(QStringLiteral("SenderID")).toString();
        {
            QMutexLocker lock(&m_mutexSenderID);
            if (!m_lstSenderID.contains(strSenderID, Qt::CaseSensitive))
                m_lstSenderID.append(strSenderID);
        }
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
        if (parts.size() >= 2)
            sendToIot(parts.first(), eventJson);
    } else if (strAction == QLatin1String(ModuleEvent::GetLessonResult)) {
        QStringList senders;
        {
            QMutexLocker lock(&m_mutexSenderID);
            senders = m_lstSenderID;
        }
        for (const QString &strSender : senders)
            sendToIot(strSender, eventJson);
    }
    LOG4CXX_DEBUG(m_logger, "******Notelink::sltHandleEvent out ******");
}

void Notelink::sendToIot(const QString &target, const QJsonObject &event)
{
    // The result of the send is not used: nothing is retried.
    m_pIotClient->sendMessage(target.toStdString(), QJsonDocument(event).toJson(QJsonDocument::Indented).toStdString());
}
