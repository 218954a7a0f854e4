#pragma once
// A picture on a white rounded rectangle with an outline, with three animations of its own:
// geometry (or size around the centre), position, and corner radius. Each announces its end.

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

#include "widgetry_global.h"

namespace WIDGETRY_NAMESPACE {

class KRoundRectImageWidgetPrivate;

class WIDGETRY_EXPORT KRoundRectImageWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KRoundRectImageWidget(QWidget *parent = nullptr);
    ~KRoundRectImageWidget() override;

    // Setters only store; the next paint shows them.
    void setBorderInfo(int width, QColor color);
    void setImageMargin(int left, int top, int right, int bottom);
    void setImageToDraw(QImage image);
    void setImageToDrawVisible(bool visible);

    // Corner radius from -> to in steps of 50 ms; from == to only sets the radius.
    void startRoundAnimation(int from, int to, int duration);
    // Geometry animation; ends exactly on `to` with sigZoomFinished().
    void startZoomAnimation(QRect from, QRect to, int duration);
    // Size animation around the widget's centre in steps of 50 ms; ends exactly on `to`.
    void startZoomAnimation(QSize from, QSize to, int duration);
    void startMoveAnimation(QPoint from, QPoint to, int duration);

    float currentRadius() const;

signals:
    void sigZoomFinished();
    void sigMoveFinished();
    void sigRadiusFinished();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    friend class KRoundRectImageWidgetPrivate;
    KRoundRectImageWidgetPrivate *d;
};

} // namespace WIDGETRY_NAMESPACE
