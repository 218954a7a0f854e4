/*
 * A thin module facade: init loads the plug-ins through the manager, and module events go straight
 * to it. The manager's sigSendEvent is re-emitted as sigDispatcherEvent.
 */
#include "Notedeck.h"

#include "NotedeckManager.h"

Notedeck::Notedeck(QObject *parent)
    : BaseModule(parent), m_pManager(new NotedeckManager), m_logger(log4cxx::Logger::getLogger("Notedeck"))
{
    connect(m_pManager, &NotedeckManager::sigSendEvent, this, &BaseModule::sigDispatcherEvent);
}

Notedeck::~Notedeck()
{
    delete m_pManager;
}

void Notedeck::init()
{
    LOG4CXX_DEBUG(m_logger, "******Notedeck::init in ******");
    m_pManager->loadUIModules();
}

void Notedeck::sltHandleEvent(QJsonObject json)
{
    m_pManager->sltHandleEvent(json);
}
