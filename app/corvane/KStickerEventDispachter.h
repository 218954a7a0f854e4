/*
 * Declares a dispatcher type whose routing all comes from BaseEventDispatcher.
 */
#pragma once

#include "BaseEventDispatcher.h"

class KStickerEventDispachter : public BaseEventDispatcher
{
    Q_OBJECT
public:
    explicit KStickerEventDispachter(QObject *parent = nullptr);
};
