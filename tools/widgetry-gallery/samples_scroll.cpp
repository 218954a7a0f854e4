#include "GallerySamples.h"

#include <QWidget>

GallerySampleList scrollSamples()
{
    return {};
}
