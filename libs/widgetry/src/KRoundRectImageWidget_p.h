/*
 * Holds every setting and running state of the rounded image widget, and owns the shared step
 * timer and the two property animations that the widget's start methods configure.
 */
#pragma once
#include <QColor>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

#include "widgetry/KRoundRectImageWidget.h"

class QPropertyAnimation;
class QTimer;

namespace WIDGETRY_NAMESPACE {

class KRoundRectImageWidgetPrivate : public QObject
{
    Q_OBJECT
public:
    explicit KRoundRectImageWidgetPrivate(KRoundRectImageWidget *q);
    ~KRoundRectImageWidgetPrivate() override;

    // Step length in milliseconds for the radius and size animations.
    static const int kTimerInterval = 50;
    // Whole timer steps in a duration (negative counts as 0).
    static int ticksFor(int duration);
    void applyMask();
    void applySize(const QSize &size);
    void stopTimerWhenIdle();

    int m_nRadiusFrom = 0;
    int m_nRadiusTo = 0;
    int m_nRadiusDuration = 1000;
    QPoint m_ptMoveFrom;
    QPoint m_ptMoveTo;
    int m_nMoveDuration = 1000;
    QSize m_zoomFromSize;
    QSize m_zoomToSize;
    int m_nZoomDuration = 1000;
    int m_nBorderWidth = 3;
    QColor m_borderColor = Qt::white;
    QTimer *m_pTimer = nullptr;
    int m_nTimerInterval = kTimerInterval;
    // Per-tick radius increment; paintEvent rebuilds the mask only while it is non-zero and a
    // radius animation runs.
    float m_fRadiusStep = 0.0f;
    float m_fWidthStep = 0.0f;
    float m_fHeightStep = 0.0f;
    bool m_bMoving = false;
    bool m_bZooming = false;     // size zoom on the step timer
    bool m_bGeometryZoom = false; // geometry property animation
    bool m_bRounding = false;
    // The radius used by painting and by the mask; it moves from the from value to the to value
    // during a radius animation.
    float m_fCurrentRadius = 0.0f;
    QImage m_image;
    bool m_bImageVisible = true;
    int m_nMarginLeft = 0;
    int m_nMarginTop = 0;
    int m_nMarginRight = 0;
    int m_nMarginBottom = 0;
    QPropertyAnimation *m_pGeometryAnimation = nullptr;
    QPropertyAnimation *m_pPosAnimation = nullptr;
    // Step counters: the last step lands exactly on the target.
    int m_nRadiusTicks = 0;
    int m_nRadiusTick = 0;
    int m_nZoomTicks = 0;
    int m_nZoomTick = 0;
    // The centre held fixed during a size zoom, captured when that zoom starts.
    QPoint m_ptZoomCentre;
    // The owning widget, which is also this object's QObject parent.
    KRoundRectImageWidget *q = nullptr;

private slots:
    void sltTimerChangeTrigger();
};

} // namespace WIDGETRY_NAMESPACE
