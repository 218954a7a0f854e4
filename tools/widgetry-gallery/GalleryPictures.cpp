#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include "GallerySamples.h"
#include "Render.h"

namespace {
QTemporaryDir &pictureDir()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/widgetry-gallery-XXXXXX"));
    return dir;
}
} // namespace

QString galleryPictureDir()
{
    return pictureDir().path() + QLatin1Char('/');
}

QString galleryPicture(const QString &strName, QSize size, QColor colour, const QString &strGlyph)
{
    const QString strPath = galleryPictureDir() + strName;
    if (QFile::exists(strPath))
        return strPath;
    picgen::Entry entry;
    entry.path = strName;
    entry.size = size;
    entry.colour = colour;
    entry.glyph = strGlyph;
    picgen::renderPicture(entry).save(strPath);
    return strPath;
}
