#pragma once
// The IoT bridge module: listens on the sticker channel of the school's IoT network, turns
// "getLesson" and "addSticker" requests into module events for the model and sends the
// model's answers back to the devices that asked.

#include <QJsonObject>
#include <QMutex>
#include <QStringList>
#include <QtPlugin>

#include <log4cxx/logger.h>

#include <memory>
#include <string>

#include "BaseModule.h"
#include "Beaconlink.h"

class Notelink : public BaseModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID BaseModule_iid FILE "Notelink.json")
    Q_INTERFACES(BaseModule)
public:
    // The channel this module subscribes to; devices address it by this text.
    static const char *const Channel;

    explicit Notelink(QObject *parent = nullptr);
    ~Notelink() override;

    // The IoT client's callback; runs on the client's receive thread.
    void OnIOTMsgArrive(const std::string &channel, const std::string &data);
    void dispatcherEvent(QJsonObject event);

public slots:
    void sltHandleEvent(QJsonObject eventJson) override;

private:
    void sendToIot(const QString &target, const QJsonObject &event);

    std::shared_ptr<iot::Beaconlink> m_pIotClient;
    // Appended on the receive thread, read on the main thread.
    QMutex m_mutexSenderID;
    QStringList m_lstSenderID;
    log4cxx::LoggerPtr m_logger;
};
