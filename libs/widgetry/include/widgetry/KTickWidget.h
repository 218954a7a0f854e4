#pragma once
// A ring in which a coloured disc grows from the centre until it fills the ring; then a
// picture takes its place and the end is reported.

#include <QColor>
#include <QPixmap>
#include <QWidget>

#include "widgetry_global.h"

namespace WIDGETRY_NAMESPACE {

class KTickWidgetPrivate;

class WIDGETRY_EXPORT KTickWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KTickWidget(QWidget *parent = nullptr);
    ~KTickWidget() override;

    // Neither resets the disc: a finished widget stays finished.
    void start();
    void stop();
    // Both set the milliseconds between two steps of the disc (default 20).
    void setPauseInterval(int ms);
    void setExpandPauseInterval(int ms);
    // Has no effect: the disc grows by 2 pixels a step.
    void setExpandStep(int nStep);
    // Used from the next paint.
    void setCircleCenterColor(QColor color);
    void setCircleRingColor(QColor color);
    void setCircleRingWidth(int nWidth);
    void setCircleRingSpacing(int nSpacing);
    void setCircleCenterPixmap(QPixmap pixmap);

signals:
    void sigAniFinished();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class KTickWidgetPrivate;
    KTickWidgetPrivate *d;
};

} // namespace WIDGETRY_NAMESPACE
