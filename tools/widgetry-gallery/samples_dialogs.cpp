#include "GallerySamples.h"

#include <QWidget>

GallerySampleList dialogSamples()
{
    return {};
}
