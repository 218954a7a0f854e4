#pragma once

#include "BaseApplication.h"

class KStickerModuleManager;
class KStickerEventDispachter;

class KStickerApp : public BaseApplication
{
    Q_OBJECT
public:
    KStickerApp(int &argc, char **argv);
    ~KStickerApp() override;

    // Creates the dispatcher and the module manager, loads the modules and initialises them.
    bool initApp();

protected:
    // Deletes the modules, the first loaded first, once the event loop has returned.
    void releaseModules() override;

private:
    // Created by initApp and kept until the process ends (only the modules go before).
    KStickerModuleManager *m_pModuleManager = nullptr;
    KStickerEventDispachter *m_pEventDispatcher = nullptr;
};
