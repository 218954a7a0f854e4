#pragma once

#include "BaseModuleManager.h"

class KStickerModuleManager : public BaseModuleManager
{
    Q_OBJECT
public:
    explicit KStickerModuleManager(QObject *parent = nullptr);

    // Loads Notestore, Notedeck and Notelink and sets up their routes.
    void loadModules();
};
