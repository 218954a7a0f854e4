#pragma once
// Flat-colour pictures that tests write into a folder of their own.
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

inline QString saveFlatPicture(const QTemporaryDir &dir, const QString &strName, QSize size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString strPath = dir.filePath(strName);
    image.save(strPath);
    return strPath;
}
