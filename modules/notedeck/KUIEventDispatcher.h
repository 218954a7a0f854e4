#pragma once
// Delivers every UI message to the one plug-in whose id equals the message's dest. Each
// plug-in gets a relay object named after its id whose only signal feeds the plug-in's
// receiving slot, so routing is a look-up by name. Everything runs on the main thread:
// a message is delivered before the emitting call returns.

#include <QList>
#include <QObject>

#include <log4cxx/logger.h>

#include "KUIInterface.h"
#include "TProtocol.h"

class KUIEventDispatcherHelper : public QObject
{
    Q_OBJECT
public:
    explicit KUIEventDispatcherHelper(QObject *parent = nullptr) : QObject(parent) {}

signals:
    void sigSendUIMessage(TProtocol protocol);
};

class KUIEventDispatcher : public QObject
{
    Q_OBJECT
public:
    KUIEventDispatcher();
    ~KUIEventDispatcher() override;

    // Wires the plug-ins in list order; empty entries get no relay.
    void setPluginInterfaces(const QList<KUIInterface *> &lstPluginInterface);

    // The text written for one delivered message.
    static QString logLine(const TProtocol &protocol);

public slots:
    void sltReceiveEvent(TProtocol protocol);

private:
    QList<KUIInterface *> m_lstPluginInterface;
    QList<KUIEventDispatcherHelper *> m_lstHelper;
    log4cxx::LoggerPtr m_logger;
};
