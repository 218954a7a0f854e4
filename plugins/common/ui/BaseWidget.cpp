/*
 * Widget counterpart of BaseObject: both lookups forward to ResourcePaths, giving identical paths
 * for the same screen and name.
 */
#include "BaseWidget.h"

#include "ResourcePaths.h"

BaseWidget::BaseWidget(QWidget *parent)
    : QWidget(parent, Qt::WindowFlags())
{
}

BaseWidget::~BaseWidget() = default;

QString BaseWidget::getImagePath(QString name) const
{
    return ResourcePaths::imagePath(name);
}

QString BaseWidget::getResourceFilePath(QString name) const
{
    return ResourcePaths::resourceFilePath(name);
}
