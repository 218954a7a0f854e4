#pragma once
// One entry of the gallery: an exported widget class of the library and how to make a working
// instance of it with sample data.
#include <QColor>
#include <QList>
#include <QSize>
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

// Writes a line to the gallery's event panel and to standard output ("gallery: <text>"), so
// a sample can show what its widget reports and a test driving the program can read it.
void galleryLog(const QString &strText);
inline QString galleryBool(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

// A stand-in picture for widgets that take their pictures from a caller's path: a flat colour
// with a short glyph, written once per process into a temporary folder. Returns its path. A
// name without a suffix gets ".png" (so that the sources name no picture file the build does
// not write).
QString galleryPicture(const QString &strName, QSize size, QColor colour, const QString &strGlyph);
// The temporary folder of galleryPicture (ends with '/'), for widgets that take a folder.
QString galleryPictureDir();
// Copies the pictures the build wrote into <application folder>/resources/widgetry-gallery/
// to galleryPictureDir(), for widgets that read and write files in the folder they are given.
void galleryCopyBuiltPictures();
