/*
 * Routes TProtocol messages to plug-ins by id. setPluginInterfaces gives each plug-in a relay
 * named after its uniqueId and lets the plug-in connect both ways. sltReceiveEvent then picks the
 * relay whose name matches the message's dest and emits its signal. Relays are owned here and
 * replaced on every setPluginInterfaces call.
 */
#include "KUIEventDispatcher.h"

#include <QDebug>
#include <QStringList>

KUIEventDispatcher::KUIEventDispatcher()
    : QObject(nullptr), m_logger(log4cxx::Logger::getLogger("KTerminalUI"))
{
    TProtocol::registerMetaType();
}

// The dispatcher lives until the process ends; freeing its relays with it only matters
// to code that creates more than one.
KUIEventDispatcher::~KUIEventDispatcher()
{
    qDeleteAll(m_lstHelper);
}

void KUIEventDispatcher::setPluginInterfaces(const QList<KUIInterface *> &lstPluginInterface)
{
    m_lstPluginInterface = lstPluginInterface;
    // Old relays are deleted before new ones are made, so a second call rewires from scratch.
    qDeleteAll(m_lstHelper);
    m_lstHelper.clear();
    qDebug() << "m_lstPluginInterface.count() is:" << m_lstPluginInterface.count();

    for (KUIInterface *pInterface : qAsConst(m_lstPluginInterface)) {
        if (!pInterface)
            continue;
        auto *pHelper = new KUIEventDispatcherHelper;
        pHelper->setObjectName(pInterface->uniqueId());
        m_lstHelper.append(pHelper);
        // A failed connection is only logged as 0; the relay stays in the list and can still be
        // matched.
        const bool bTo = pInterface->connectToKUIEventDispatcher(this);
        const bool bFrom = pInterface->connectFromKUIEventDispatcherHelper(pHelper);
        qDebug().noquote() << pInterface->uniqueId() << "connect result is:" << ((bTo && bFrom) ? 1 : 0);
    }
}

// For dest 3, source 0, major 5, sub 0 and string "x" this gives "protocol is: dest: 3 --- source
// 0 --- major: 5 ---sub: 0 ---string: x".
QString KUIEventDispatcher::logLine(const TProtocol &protocol)
{
    return QStringList{QStringLiteral("protocol is:"), QStringLiteral("dest:"), QString::number(protocol.dest),
                       QStringLiteral("---"), QStringLiteral("source"), QString::number(protocol.source),
                       QStringLiteral("---"), QStringLiteral("major:"), QString::number(protocol.major),
                       QStringLiteral("---sub:"), QString::number(protocol.sub), QStringLiteral("---string:"),
                       protocol.string}
        .join(QLatin1Char(' '));
}

void KUIEventDispatcher::sltReceiveEvent(TProtocol protocol)
{
    KUIEventDispatcherHelper *pTarget = nullptr;
    for (KUIEventDispatcherHelper *pHelper : qAsConst(m_lstHelper)) {
        // toInt gives 0 for a non-numeric name, so such a relay also matches dest 0. The first
        // match in list order wins.
        if (pHelper->objectName().toInt() == protocol.dest) {
            pTarget = pHelper;
            break;
        }
    }
    // Messages for an unknown dest are dropped without any log line.
    if (!pTarget)
        return;

    const QString strLine = logLine(protocol);
    qDebug().noquote() << strLine;
    if (m_logger->isDebugEnabled())
        LOG4CXX_DEBUG(m_logger, strLine.toStdString());
    emit pTarget->sigSendUIMessage(protocol);
}
