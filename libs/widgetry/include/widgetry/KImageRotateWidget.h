#pragma once
// One picture turning about the widget's centre, a fixed number of degrees per timer tick (a
// spinner, a turning emblem). The widget takes the picture's size.

#include <QPixmap>
#include <QWidget>

#include "widgetry_global.h"

namespace WIDGETRY_NAMESPACE {

class KImageRotateWidgetPrivate;

class WIDGETRY_EXPORT KImageRotateWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KImageRotateWidget(QWidget *parent = nullptr);
    ~KImageRotateWidget() override;

    // Degrees per tick, cut toward zero; a negative step turns anticlockwise.
    void setRotateStep(float fStep);
    // Milliseconds between ticks.
    void setRotatePauseInterval(int nInterval);
    // Cut toward zero; shows from the next paint.
    void setStartRotateAngle(float fAngle);
    // The turning runs until stop(); nothing stops it by itself.
    void start();
    void stop();
    void setImage(QPixmap picture);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    KImageRotateWidgetPrivate *d;
};

} // namespace WIDGETRY_NAMESPACE
