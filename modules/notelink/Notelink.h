#pragma once
// The IoT bridge module: listens on the sticker channel of the school's IoT network, turns
// "getLesson" and "addSticker" requests into module events for the model and sends the
// model's answers back to the devices that asked. It remembers at most SenderLimit devices
// (those heard most recently) and sends on a thread of its own, so a stalled IoT service never
// holds up the main thread.

#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <QStringList>
#include <QtPlugin>

#include <log4cxx/logger.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "BaseModule.h"
#include "Beaconlink.h"
#include "tw/repeatlog.h"

class Notelink : public BaseModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID BaseModule_iid FILE "Notelink.json")
    Q_INTERFACES(BaseModule)
public:
    // The channel this module subscribes to; devices address it by this text.
    static const char *const Channel;
    // Devices remembered for the lesson list, and sends waiting for the IoT service.
    static const int SenderLimit = 64;
    static const int SendQueueLimit = 256;
    // How long teardown lets waiting sends go out.
    static constexpr int TeardownSendMs = 2000;
    // Device texts longer than this are cut in the log (with their length).
    static const int LoggedTextLimit = 300;
    // Longest device address (UTF-8 bytes) remembered or sent to; longer ones name no device.
    static const int AddressLimit = 256;

    explicit Notelink(QObject *parent = nullptr);
    ~Notelink() override;

    // When the application is about to quit: the receiving client goes, so nothing more is
    // taken; the answers still go out through the sending client until the module goes.
    void stopReceiving();

    // The IoT client's callback; runs on the client's receive thread.
    void OnIOTMsgArrive(const std::string &channel, const std::string &data);
    void dispatcherEvent(QJsonObject event);

    // The remembered devices, in order of first arrival.
    QStringList senders();

public slots:
    void sltHandleEvent(QJsonObject eventJson) override;

private:
    void rememberSender(const QString &strSenderID);
    // Queues the send for the sending thread; the oldest waiting send goes when too many wait.
    void sendToIot(const QString &target, const QJsonObject &event, bool bRefusal = false);
    void sendLoop();

    // Receives on its own thread; released when the application is about to quit.
    std::mutex m_receiveMutex;
    std::shared_ptr<iot::Beaconlink> m_pIotClient;
    // Sends, from the sending thread only: a client of its own, so that receiving can end
    // before the last answers have gone.
    std::shared_ptr<iot::Beaconlink> m_pSendClient;
    // Appended on the receive thread, read on the main thread.
    QMutex m_mutexSenderID;
    QStringList m_lstSenderID;
    QHash<QString, quint64> m_hashHeardAt;   // sender → tick of its latest request
    quint64 m_nHeardTick = 0;

    std::mutex m_sendMutex;
    std::condition_variable m_sendWake;
    struct KSend
    {
        std::string target;
        std::string data;
        bool bRefusal = false;   // an "addStickerResult" with result code 6
    };
    std::deque<KSend> m_queSend;
    bool m_bStopSending = false;
    bool m_bSendBusy = false;
    // Refusals the IoT service took, or that were dropped, since receiving stopped.
    bool m_bReceivingStopped = false;
    int m_nRefusalsSent = 0;
    int m_nRefusalsDropped = 0;
    std::thread m_sendThread;

    // Lines a device can repeat at will: written once, then as a count.
    tw::log::RepeatedLine m_logDroppedSend;
    tw::log::RepeatedLine m_logNotAnObject;
    tw::log::RepeatedLine m_logLongSender;
    tw::log::RepeatedLine m_logLongTarget;

    log4cxx::LoggerPtr m_logger;
};
