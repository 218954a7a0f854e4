#include "GallerySamples.h"

#include <QWidget>

GallerySampleList baseSamples()
{
    return {};
}
