#include "BaseEventDispatcher.h"

#include "BaseModule.h"

BaseEventDispatcher::BaseEventDispatcher(QObject *parent) : QObject(parent) {}

void BaseEventDispatcher::addModule(const QString &strName, BaseModule *pModule)
{
    m_mapModules.insert(strName, pModule);
}

void BaseEventDispatcher::removeModule(const QString &strName)
{
    m_mapModules.remove(strName);
}

void BaseEventDispatcher::addRoute(const QString &strFrom, const QString &strTo)
{
    m_mapRoutes.insert(strFrom, strTo);
}

BaseModule *BaseEventDispatcher::module(const QString &strName) const
{
    return m_mapModules.value(strName, nullptr);
}

void BaseEventDispatcher::sltHandleEvent(QJsonObject jsonObject)
{
    // The interface cast goes by interface id, so it also holds for modules whose plug-in
    // carries its own copy of BaseModule. A module class that does not declare the interface
    // is still recognised by its class chain (names, not meta-object addresses).
    QObject *pObject = sender();
    BaseModule *pSender = qobject_cast<BaseModule *>(pObject);
    if (!pSender && pObject && pObject->inherits("BaseModule"))
        pSender = static_cast<BaseModule *>(pObject);
    if (!pSender)
        return;
    // values() lists the most recently added route first.
    const QStringList lstTargets = m_mapRoutes.values(pSender->name());
    for (const QString &strTarget : lstTargets) {
        BaseModule *pTarget = m_mapModules.value(strTarget, nullptr);
        if (!pTarget)
            continue;
        // A direct virtual call: the target handles the event on this (the main) thread,
        // with a copy of its own, knowing who sent it.
        const QString strOuterSource = pTarget->eventSource();
        pTarget->setEventSource(pSender->name());
        pTarget->sltHandleEvent(QJsonObject(jsonObject));
        pTarget->setEventSource(strOuterSource);
    }
}
