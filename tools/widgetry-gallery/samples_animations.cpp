#include "GallerySamples.h"

#include <QWidget>

GallerySampleList animationSamples()
{
    return {};
}
