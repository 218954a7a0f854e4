#pragma once
// A framed picture (the district image) in a rounded box with two lights over its top-left
// corner, a short and a long one, alternating on a timer for a set number of twinkles.

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include "widgetry_global.h"

namespace WIDGETRY_NAMESPACE {

class KLightWidgetPrivate;

class WIDGETRY_EXPORT KLightWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KLightWidget(QWidget *parent = nullptr);
    ~KLightWidget() override;

    // Milliseconds between two lights (default 50).
    void setChangeLightPauseInterval(int ms);
    // Twinkles (a short and a long light each) before the end is reported (default 2); a
    // negative count runs until stop().
    void setTwinklingTimes(int nTimes);
    // The count goes on from a previous run: a finished one is not reported again.
    void start();
    // The lights stay as they are.
    void stop();
    void pause();
    void setDistrictImage(const QImage &image);
    // Pictures drawn for the 3840 x 2160 design.
    void setShortLightPath(QString path);
    void setLongLightPath(QString path);
    void setLightVisible(bool bVisible);
    void setImageVisible(bool bVisible);
    void setBorderInfo(int nWidth, QColor color);

signals:
    void sigAnimationFinished();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class KLightWidgetPrivate;
    KLightWidgetPrivate *d;
};

} // namespace WIDGETRY_NAMESPACE
