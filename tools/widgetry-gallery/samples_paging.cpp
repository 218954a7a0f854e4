#include "GallerySamples.h"

#include <QWidget>

GallerySampleList pagingSamples()
{
    return {};
}
