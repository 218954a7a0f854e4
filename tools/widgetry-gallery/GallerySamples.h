#pragma once
// One entry of the gallery: an exported widget class of the library and how to make a working
// instance of it with sample data.
#include <QList>
#include <QString>
#include <functional>

class QWidget;

struct GallerySample
{
    QString strName;                                  // the exported class name
    std::function<QWidget *(QWidget *parent)> create; // a live instance; may be a window of its own
};
using GallerySampleList = QList<GallerySample>;

// Each family of widgets lists its own samples (samples_<family>.cpp).
GallerySampleList baseSamples();
GallerySampleList dialogSamples();
GallerySampleList pagingSamples();
GallerySampleList scrollSamples();
GallerySampleList pictureSamples();
GallerySampleList animationSamples();

// Every sample, sorted by class name.
GallerySampleList allGallerySamples();
