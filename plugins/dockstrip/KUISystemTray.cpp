/*
 * Puts the application's icon in the system tray as soon as the object is constructed and turns a
 * left click on it into sigShowToolbar. The QSystemTrayIcon is created as a child of this object,
 * given an icon from the resource path and a tooltip, and its activated signal is routed to
 * sltOnSystemTrayIconClicked. The destructor hides the icon before releasing it.
 */
#include "KUISystemTray.h"

#include <QDebug>
#include <QIcon>
#include <log4cxx/logger.h>

namespace {
// One shared logger category for this file's trace and click messages.
log4cxx::LoggerPtr logger(log4cxx::Logger::getLogger("KTerminalUI"));
}

KUISystemTray::KUISystemTray(QObject *parent)
    : BaseObject(parent)
{
    initSystemTray();
}

KUISystemTray::~KUISystemTray()
{
    qDebug() << "KUISystemTray::~KUISystemTray() in";
    // Hiding first takes the icon out of the tray at once; deleteLater would only remove it when
    // the event loop processes the deletion.
    if (m_pSystemTray) {
        m_pSystemTray->hide();
        m_pSystemTray->deleteLater();
        m_pSystemTray = nullptr;
    }
}

void KUISystemTray::initSystemTray()
{
    LOG4CXX_DEBUG(logger, "******" << "KUISystemTray::initSystemTray" << " in ******");
    // Parented to this object, so Qt deletes it with this object if the destructor's path is not
    // taken.
    m_pSystemTray = new QSystemTrayIcon(this);
    m_pSystemTray->setIcon(QIcon(getResourceFilePath(QStringLiteral("icons/hid_appIcon.png"))));
    // A string-based connect fails only at run time; its result is logged as 1 or 0, and on
    // failure clicks on the icon do nothing.
    const bool connected = connect(m_pSystemTray, SIGNAL(activated(QSystemTrayIcon::ActivationReason)), this,
                                   SLOT(sltOnSystemTrayIconClicked(QSystemTrayIcon::ActivationReason)));
    LOG4CXX_INFO(logger, "******************connect State:" << (connected ? 1 : 0));
    m_pSystemTray->show();
    m_pSystemTray->setToolTip(QStringLiteral("Tarnwell"));
    LOG4CXX_DEBUG(logger, "******" << "KUISystemTray::initSystemTray" << " out ******");
}

void KUISystemTray::hideTrayIcon()
{
    if (m_pSystemTray)
        m_pSystemTray->hide();
}

void KUISystemTray::sltOnSystemTrayIconClicked(QSystemTrayIcon::ActivationReason reason)
{
    LOG4CXX_INFO(logger, "KUISystemTray::sltOnSystemTrayIconClicked");
    LOG4CXX_INFO(logger, "************************************systemTray clicked");
    // Only Trigger (a plain left click) asks for the toolbar; Context is just logged, and double
    // and middle clicks fall into default and are ignored.
    switch (reason) {
    case QSystemTrayIcon::Context:
        LOG4CXX_INFO(logger, "************************************systemTray right clicked");
        break;
    case QSystemTrayIcon::Trigger:
        LOG4CXX_INFO(logger, "************************************systemTray left clicked");
        emit sigShowToolbar();
        break;
    default:
        break;
    }
}
