/*
 * Forwards both path lookups to ResourcePaths, so non-visual plug-in objects resolve files exactly
 * as widgets do.
 */
#include "BaseObject.h"

#include "ResourcePaths.h"

BaseObject::BaseObject(QObject *parent)
    : QObject(parent)
{
}

BaseObject::~BaseObject() = default;

QString BaseObject::getImagePath(QString name) const
{
    return ResourcePaths::imagePath(name);
}

QString BaseObject::getResourceFilePath(QString name) const
{
    return ResourcePaths::resourceFilePath(name);
}
