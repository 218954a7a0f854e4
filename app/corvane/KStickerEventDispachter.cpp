/*
 * Dispatcher subclass that adds nothing: its constructor passes the parent to BaseEventDispatcher.
 */
#include "KStickerEventDispachter.h"

KStickerEventDispachter::KStickerEventDispachter(QObject *parent) : BaseEventDispatcher(parent) {}
