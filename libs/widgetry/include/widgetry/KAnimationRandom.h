#pragma once
// The one generator behind the random choices of the library's animations (the searchlight's
// wandering point, the waiting lines' row widths). It is seeded from the clock when first used;
// a fixed seed makes the animations repeat the same sequence.

#include "widgetry_global.h"

namespace WIDGETRY_NAMESPACE {

class WIDGETRY_EXPORT KAnimationRandom
{
public:
    KAnimationRandom() = delete;

    static void setSeed(quint32 nSeed);
    // A value from 0 to 2147483646, as the C library's rand() gives on this platform.
    static int next();
};

} // namespace WIDGETRY_NAMESPACE
