#include "GallerySamples.h"

#include <QWidget>

GallerySampleList pictureSamples()
{
    return {};
}
