#include "KStickerModuleManager.h"

KStickerModuleManager::KStickerModuleManager(QObject *parent) : BaseModuleManager(parent) {}

void KStickerModuleManager::loadModules()
{
    loadModule(QStringLiteral("Notestore"));
    loadModule(QStringLiteral("Notedeck"));
    loadModule(QStringLiteral("Notelink"));

    // The model talks to the UI host and to the IoT bridge, and hears from both. Routes added
    // later are served first: an event of Notestore reaches Notelink, then Notedeck.
    connectModule(QStringLiteral("Notestore"), QStringLiteral("Notedeck"));
    connectModule(QStringLiteral("Notedeck"), QStringLiteral("Notestore"));
    connectModule(QStringLiteral("Notestore"), QStringLiteral("Notelink"));
    connectModule(QStringLiteral("Notelink"), QStringLiteral("Notestore"));
}
