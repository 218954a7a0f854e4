#pragma once
// Paints one picture scaled into the widget (optionally keeping its proportions on a
// background colour), marked areas over it, then a frame picture over the whole widget.
// A press and release at the same screen position is a click.

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QVariant>
#include <QWidget>

#include "widgetry_global.h"

namespace WIDGETRY_NAMESPACE {

struct WIDGETRY_EXPORT KTRectInfo
{
    QRect rect;        // in pixel coordinates of the picture
    QString strTitle;  // drawn above the area when titles are shown
    int nState = 0;    // 0 red, 1 green, 2 yellow; others keep the pen in force
};

class KImageDisplayWidgetPrivate;

class WIDGETRY_EXPORT KImageDisplayWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KImageDisplayWidget(QWidget *parent = nullptr);
    ~KImageDisplayWidget() override;

    // Only setImage and setRimImage repaint; the other setters act at the next paint.
    void setImage(QImage image);
    QImage getImage() const;
    void setImageMargin(int left, int top, int right, int bottom);
    void setRimImage(QImage image);
    void setRectList(QList<KTRectInfo> lstRects);
    void setRectWidth(int width);
    void setKeepRatio(bool keep);
    void setShowRectTitle(bool show);
    void setBGColor(QColor color);
    void setData(QVariant data);
    void setRectCoverImage(QImage image);

signals:
    void sigVideoWidgetClicked(QVariant data);
    void sigWidgetClosed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    KImageDisplayWidgetPrivate *d;
};

} // namespace WIDGETRY_NAMESPACE
