#pragma once
// Base of the plug-ins' widgets: the resource-path rule of the plug-ins.

#include <QString>
#include <QWidget>

class BaseWidget : public QWidget
{
    Q_OBJECT
public:
    explicit BaseWidget(QWidget *parent = nullptr);
    ~BaseWidget() override;

    // A plug-in picture chosen by screen size (see ResourcePaths::imagePath).
    QString getImagePath(QString name) const;
    // A file of the application's "/Resources/" folder.
    QString getResourceFilePath(QString name) const;
};
