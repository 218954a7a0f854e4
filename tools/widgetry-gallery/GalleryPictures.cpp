#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QTemporaryDir>

#include "GallerySamples.h"
#include "Render.h"

namespace {
QTemporaryDir &pictureDir()
{
    // Made on the first call and removed with its contents when the process ends; XXXXXX becomes a
    // unique suffix.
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
    const QString strFile = strName.contains(QLatin1Char('.')) ? strName : strName + QStringLiteral(".png");
    const QString strPath = galleryPictureDir() + strFile;
    // The first call for a name decides the picture: a later call with another size, colour or
    // glyph gets the file already written.
    if (QFile::exists(strPath))
        return strPath;
    picgen::Entry entry;
    entry.path = strFile;
    entry.size = size;
    entry.colour = colour;
    entry.glyph = strGlyph;
    picgen::renderPicture(entry).save(strPath);
    return strPath;
}

void galleryCopyBuiltPictures()
{
    const QString strSource = QCoreApplication::applicationDirPath() + QStringLiteral("/resources/widgetry-gallery");
    QDirIterator it(strSource, QDir::Files);
    while (it.hasNext()) {
        const QString strFile = it.next();
        const QString strTarget = galleryPictureDir() + it.fileName();
        // QFile::copy does not overwrite an existing file, so the old copy goes first.
        QFile::remove(strTarget);
        QFile::copy(strFile, strTarget);
    }
}
