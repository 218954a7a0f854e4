/*
 * Application object of the program: sets an antialiased default font; initApp builds the
 * dispatcher and module manager, links them, then loads and initialises the modules;
 * releaseModules passes the modules' teardown to the manager.
 */
#include "KStickerApp.h"

#include "KStickerEventDispachter.h"
#include "KStickerModuleManager.h"

#include <QFont>

KStickerApp::KStickerApp(int &argc, char **argv) : BaseApplication(argc, argv)
{
    QFont font;
    font.setStyleStrategy(QFont::PreferAntialias);
    setFont(font);
}

KStickerApp::~KStickerApp() = default;

bool KStickerApp::initApp()
{
    // Neither has a parent: the modules keep pointers to them until the process ends.
    m_pEventDispatcher = new KStickerEventDispachter;
    m_pModuleManager = new KStickerModuleManager;
    m_pModuleManager->setDispatcher(m_pEventDispatcher);
    m_pModuleManager->loadModules();
    m_pModuleManager->initModules();
    return true;
}

void KStickerApp::releaseModules()
{
    // Does nothing when initApp never ran.
    if (m_pModuleManager)
        m_pModuleManager->releaseModules();
}
