#pragma once
// The interface every UI plug-in (and the UI host's own manager) implements. Plug-ins never
// call each other: they emit sigSendUIMsgToUIDispatcher(TProtocol) and receive in
// sltReceiveUIMsg(TProtocol) whatever the UI dispatcher delivers to their id.

#include <QObject>
#include <QString>
#include <QtPlugin>

#include "TProtocol.h"

class QWidget;

#define KUIInterface_iid "com.kvt.KUIInterface.KUIInterface.1.0"

class KUIInterface
{
public:
    virtual ~KUIInterface() {}

    // Builds the plug-in's main widget inside parent; none for a plug-in without one.
    virtual QWidget *createWidget(QWidget *parent) = 0;
    // Connects sigSendUIMsgToUIDispatcher(TProtocol) to dispatcher's sltReceiveEvent(TProtocol).
    virtual bool connectToKUIEventDispatcher(QObject *dispatcher) = 0;
    // Connects helper's sigSendUIMessage(TProtocol) to the plug-in's sltReceiveUIMsg(TProtocol).
    virtual bool connectFromKUIEventDispatcherHelper(QObject *helper) = 0;
    // Set-up, called once after every plug-in has been wired.
    virtual void Init() = 0;
    // The plug-in id (KEPluginId) as decimal text.
    virtual QString uniqueId() = 0;
    // Never called by the host.
    virtual void reservedHook() {}
};

Q_DECLARE_INTERFACE(KUIInterface, KUIInterface_iid)

// The two connections every implementation makes, by signature text so that any QObject
// with the named signal and slot can take part. Each returns whether the connection was made.
namespace KUIWiring {
inline bool connectToDispatcher(QObject *plugin, QObject *dispatcher)
{
    if (!plugin || !dispatcher)
        return false;
    return bool(QObject::connect(plugin, SIGNAL(sigSendUIMsgToUIDispatcher(TProtocol)),
                                 dispatcher, SLOT(sltReceiveEvent(TProtocol))));
}

inline bool connectFromHelper(QObject *helper, QObject *plugin)
{
    if (!helper || !plugin)
        return false;
    return bool(QObject::connect(helper, SIGNAL(sigSendUIMessage(TProtocol)),
                                 plugin, SLOT(sltReceiveUIMsg(TProtocol))));
}
} // namespace KUIWiring
