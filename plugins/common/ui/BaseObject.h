#pragma once
// Base of the plug-ins' non-visual objects: the resource-path rule of the plug-ins.

#include <QObject>
#include <QString>

class BaseObject : public QObject
{
    Q_OBJECT
public:
    explicit BaseObject(QObject *parent = nullptr);
    ~BaseObject() override;

    // A plug-in picture chosen by screen size (see ResourcePaths::imagePath).
    QString getImagePath(QString name) const;
    // A file of the application's "/Resources/" folder.
    QString getResourceFilePath(QString name) const;
};
