/*
 * Draws an image inside a rounded rectangle with a white fill and an optional border, and animates
 * its corner radius, size, geometry and position. A private record, created in the constructor as
 * a QObject child, holds all state. The public setters only store values, and the start methods
 * set up each animation. Radius and size changes share one QTimer that advances step counters on
 * every tick and repaints, while geometry and position use QPropertyAnimation on the widget
 * itself. Ends are reported through sigRadiusFinished, sigZoomFinished (shared by both zoom kinds)
 * or sigMoveFinished, and the window mask is redrawn from the current radius so the corners are
 * clipped.
 */
#include "widgetry/KRoundRectImageWidget.h"

#include <QBitmap>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>

#include "KRoundRectImageWidget_p.h"
#include "widgetry/Screenmetrics.h"

namespace WIDGETRY_NAMESPACE {

KRoundRectImageWidgetPrivate::KRoundRectImageWidgetPrivate(KRoundRectImageWidget *owner)
    : QObject(owner)
    , q(owner)
{
    // Every default below is scaled by this ratio; with a ratio of 1.5 the radius animates from 15
    // to 30 and the margins are int(1.5), so 1.
    const float fG = Screenmetrics::getRatio();
    m_nRadiusFrom = int(10 * fG);
    m_nRadiusTo = int(20 * fG);
    m_ptMoveFrom = QPoint(int(100 * fG), int(100 * fG));
    m_ptMoveTo = QPoint(int(300 * fG), int(300 * fG));
    m_zoomFromSize = QSize(int(50 * fG), int(50 * fG));
    m_zoomToSize = QSize(int(100 * fG), int(100 * fG));
    // The widget starts at the from radius, but no mask exists until an animation or a tick calls
    // applyMask.
    m_fCurrentRadius = float(m_nRadiusFrom);
    m_nMarginLeft = m_nMarginTop = m_nMarginRight = m_nMarginBottom = int(1 * fG);

    // One timer drives both the radius and the size steps; its interval equals kTimerInterval, the
    // step length that ticksFor divides by.
    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(m_nTimerInterval);
    connect(m_pTimer, &QTimer::timeout, this, &KRoundRectImageWidgetPrivate::sltTimerChangeTrigger);

    // The widget is the animation's target, and the private record is its parent.
    m_pGeometryAnimation = new QPropertyAnimation(owner, "geometry", this);
    // The geometry zoom and the timer-driven size zoom both end with sigZoomFinished.
    connect(m_pGeometryAnimation, &QPropertyAnimation::finished, this, [this]() {
        m_bGeometryZoom = false;
        emit q->sigZoomFinished();
    });

    m_pPosAnimation = new QPropertyAnimation(owner, "pos", this);
    m_pPosAnimation->setEasingCurve(QEasingCurve::InExpo);
    // Raising on every step keeps the moving widget above its siblings for the whole move.
    connect(m_pPosAnimation, &QPropertyAnimation::valueChanged, this, [this]() { q->raise(); });
    connect(m_pPosAnimation, &QPropertyAnimation::finished, this, [this]() {
        m_bMoving = false;
        emit q->sigMoveFinished();
    });
}

// Each timer and animation is stopped before it is deleted, so no further tick or value change
// reaches the widget during teardown.
KRoundRectImageWidgetPrivate::~KRoundRectImageWidgetPrivate()
{
    m_pTimer->stop();
    delete m_pTimer;
    m_pTimer = nullptr;
    m_pGeometryAnimation->stop();
    delete m_pGeometryAnimation;
    m_pGeometryAnimation = nullptr;
    m_pPosAnimation->stop();
    delete m_pPosAnimation;
    m_pPosAnimation = nullptr;
}

// Integer division drops any remainder: 1020 ms gives 20 ticks of 50 ms, and anything under 50 ms
// gives 0, which the start methods treat as finishing at once.
int KRoundRectImageWidgetPrivate::ticksFor(int duration)
{
    return duration <= 0 ? 0 : duration / kTimerInterval;
}

// Builds a one-bit mask at the widget's size. The white fill is cut away and the black rounded
// rectangle is what stays visible, so the corners outside the current radius are clipped.
void KRoundRectImageWidgetPrivate::applyMask()
{
    QBitmap bitmap(q->size());
    bitmap.fill(Qt::white);
    QPainter painter(&bitmap);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(bitmap.rect(), m_fCurrentRadius, m_fCurrentRadius, Qt::AbsoluteSize);
    painter.end();
    q->setMask(bitmap);
}

// Grows or shrinks around the centre the widget had when the size zoom started.
void KRoundRectImageWidgetPrivate::applySize(const QSize &size)
{
    // Moving before resizing keeps the centre fixed: with the centre at (125,125) and a size of
    // 100x100, the top-left goes to (75,75).
    q->move(m_ptZoomCentre.x() - size.width() / 2, m_ptZoomCentre.y() - size.height() / 2);
    q->setFixedSize(size);
}

void KRoundRectImageWidgetPrivate::stopTimerWhenIdle()
{
    // The timer stops only when no move, size zoom or radius animation is flagged, so a running
    // move also keeps it ticking.
    if (!m_bMoving && !m_bZooming && !m_bRounding)
        m_pTimer->stop();
}

void KRoundRectImageWidgetPrivate::sltTimerChangeTrigger()
{
    // A receiver of the end signals may delete the widget (and this record with it).
    QPointer<KRoundRectImageWidget> guard(q);
    // Size and radius both advance in the same tick when both are running.
    if (m_bZooming) {
        ++m_nZoomTick;
        // The last tick sets the exact target instead of from plus steps, so float rounding cannot
        // leave it a pixel short.
        if (m_nZoomTick >= m_nZoomTicks) {
            applySize(m_zoomToSize);
            m_bZooming = false;
            emit q->sigZoomFinished();
            if (!guard)
                return;
        } else {
            // For 10x10 to 30x30 over 1000 ms there are 20 ticks with steps of 1.0, so tick 5
            // gives 15x15.
            applySize(QSize(int(m_zoomFromSize.width() + m_fWidthStep * m_nZoomTick),
                            int(m_zoomFromSize.height() + m_fHeightStep * m_nZoomTick)));
        }
    }
    if (m_bRounding) {
        ++m_nRadiusTick;
        if (m_nRadiusTick >= m_nRadiusTicks) {
            m_fCurrentRadius = float(m_nRadiusTo);
            m_bRounding = false;
            // A zero radius needs no clipping, so the mask is removed instead of being drawn.
            if (m_fCurrentRadius != 0.0f)
                applyMask();
            else
                q->clearMask();
            emit q->sigRadiusFinished();
            if (!guard)
                return;
        } else {
            // From 10 to 20 over 1000 ms the step is 0.5, so tick 4 yields 12; the mask itself is
            // rebuilt in paintEvent.
            m_fCurrentRadius = m_nRadiusFrom + m_fRadiusStep * m_nRadiusTick;
        }
    }
    // Reached only while the widget still exists; the repaint draws the new size or radius.
    stopTimerWhenIdle();
    q->update();
}

KRoundRectImageWidget::KRoundRectImageWidget(QWidget *parent)
    : QWidget(parent)
{
    // Only what paintEvent fills gets drawn, so the area outside the rounded path stays
    // see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    d = new KRoundRectImageWidgetPrivate(this);
}

KRoundRectImageWidget::~KRoundRectImageWidget()
{
    // The record is a QObject child of this widget; it is detached and deleted here so that its
    // destructor stops the animations while the widget is still intact.
    d->setParent(nullptr);
    delete d;
}

// Stored only; the values take effect on the next paint.
void KRoundRectImageWidget::setBorderInfo(int width, QColor color)
{
    d->m_nBorderWidth = width;
    d->m_borderColor = color;
}

void KRoundRectImageWidget::setImageMargin(int left, int top, int right, int bottom)
{
    d->m_nMarginLeft = left;
    d->m_nMarginTop = top;
    d->m_nMarginRight = right;
    d->m_nMarginBottom = bottom;
}

// At paint time the image is stretched to the rect inside the margins, ignoring its aspect ratio.
void KRoundRectImageWidget::setImageToDraw(QImage image)
{
    d->m_image = image;
}

void KRoundRectImageWidget::setImageToDrawVisible(bool visible)
{
    d->m_bImageVisible = visible;
}

float KRoundRectImageWidget::currentRadius() const
{
    return d->m_fCurrentRadius;
}

void KRoundRectImageWidget::startRoundAnimation(int from, int to, int duration)
{
    d->m_nRadiusFrom = from;
    d->m_nRadiusTo = to;
    // This clamped copy chooses the branch below; the tick count comes from ticksFor, which also
    // gives 0 for a negative duration.
    d->m_nRadiusDuration = duration < 0 ? 0 : duration;
    d->m_bRounding = true;
    d->m_nRadiusTicks = KRoundRectImageWidgetPrivate::ticksFor(duration);
    d->m_nRadiusTick = 0;
    bool bFinishedAtOnce = false;
    if (d->m_nRadiusDuration == 0) {
        d->m_bRounding = false;
        d->m_fRadiusStep = 0.0f;
        d->m_fCurrentRadius = float(from);
    } else if (d->m_nRadiusTicks == 0) {
        // Shorter than one step: no division by zero, the radius lands on its target now.
        d->m_bRounding = false;
        d->m_fRadiusStep = 0.0f;
        d->m_fCurrentRadius = float(to);
        bFinishedAtOnce = from != to;
    } else {
        // For example, 10 to 20 over 1000 ms gives 20 ticks and a step of 0.5; equal ends give a
        // zero step and nothing to animate.
        d->m_fRadiusStep = float(to - from) / d->m_nRadiusTicks;
        d->m_fCurrentRadius = float(from);
        if (d->m_fRadiusStep == 0.0f)
            d->m_bRounding = false;
    }
    if (d->m_fCurrentRadius != 0.0f)
        d->applyMask();
    // The shared timer is started only if a running size zoom isn't already using it.
    if (!d->m_pTimer->isActive() && d->m_bRounding && from != to)
        d->m_pTimer->start();
    update();
    // Emitted last, after the mask and the repaint request, so receivers see the final radius.
    if (bFinishedAtOnce)
        emit sigRadiusFinished();
}

void KRoundRectImageWidget::startZoomAnimation(QRect from, QRect to, int duration)
{
    // Stopping first makes a new call replace a running geometry zoom.
    d->m_pGeometryAnimation->stop();
    // A size fixed by an earlier size zoom would hold the geometry back.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    d->m_bGeometryZoom = true;
    d->m_pGeometryAnimation->setDuration(duration < 0 ? 0 : duration);
    d->m_pGeometryAnimation->setStartValue(from);
    d->m_pGeometryAnimation->setEndValue(to);
    d->m_pGeometryAnimation->start();
}

void KRoundRectImageWidget::startZoomAnimation(QSize from, QSize to, int duration)
{
    d->m_zoomFromSize = from;
    d->m_zoomToSize = to;
    d->m_nZoomDuration = duration < 0 ? 0 : duration;
    d->m_nZoomTicks = KRoundRectImageWidgetPrivate::ticksFor(duration);
    d->m_nZoomTick = 0;
    // The centre comes from the current geometry, and every step of this zoom resizes around it.
    // The widget keeps its current size until the first tick, which already applies from plus one
    // step.
    d->m_ptZoomCentre = QPoint(x() + width() / 2, y() + height() / 2);
    d->m_bZooming = true;
    // A zero duration or equal sizes end here, with no resize and no signal.
    if (d->m_nZoomDuration == 0 || from == to) {
        d->m_bZooming = false;
        return;
    }
    if (d->m_nZoomTicks == 0) {
        // Shorter than one step: the size lands on its target now.
        d->m_bZooming = false;
        d->applySize(to);
        emit sigZoomFinished();
        return;
    }
    // Steps may be negative, which shrinks the widget.
    d->m_fWidthStep = float(to.width() - from.width()) / d->m_nZoomTicks;
    d->m_fHeightStep = float(to.height() - from.height()) / d->m_nZoomTicks;
    if (!d->m_pTimer->isActive())
        d->m_pTimer->start();
}

void KRoundRectImageWidget::startMoveAnimation(QPoint from, QPoint to, int duration)
{
    // Stopping first lets a new move replace a running one; the InExpo curve set in the
    // constructor starts slowly and speeds up toward the end point.
    d->m_pPosAnimation->stop();
    d->m_ptMoveFrom = from;
    d->m_ptMoveTo = to;
    d->m_nMoveDuration = duration < 0 ? 0 : duration;
    d->m_bMoving = true;
    d->m_pPosAnimation->setDuration(d->m_nMoveDuration);
    d->m_pPosAnimation->setStartValue(from);
    d->m_pPosAnimation->setEndValue(to);
    d->m_pPosAnimation->start();
}

void KRoundRectImageWidget::paintEvent(QPaintEvent *event)
{
    // While a radius animation runs, the mask follows the radius on each paint, so the ticks only
    // need to change the radius value.
    if (d->m_fCurrentRadius != 0.0f && d->m_fRadiusStep != 0.0f && d->m_bRounding)
        d->applyMask();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const qreal fRadius = d->m_fCurrentRadius;

    QPainterPath background;
    // An antialiased white rounded fill goes behind the image; the mask trims the hard pixel edge
    // around it.
    background.addRoundedRect(QRectF(rect()), fRadius, fRadius);
    painter.fillPath(background, Qt::white);

    if (d->m_bImageVisible && !d->m_image.isNull()) {
        // Margins inset the image on every side: with margins of 1, a 100x100 widget draws it into
        // 98x98 at (1,1).
        const QRect target(d->m_nMarginLeft, d->m_nMarginTop,
                           width() - d->m_nMarginLeft - d->m_nMarginRight,
                           height() - d->m_nMarginTop - d->m_nMarginBottom);
        painter.drawImage(target, d->m_image);
    }

    if (d->m_nBorderWidth > 0) {
        painter.setPen(QPen(d->m_borderColor, d->m_nBorderWidth));
        painter.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so the rect is inset by half the width to keep the stroke
        // inside the widget: a width of 3 gives nHalf 1 and a rect of (1,1,w-3,h-3).
        const int nHalf = d->m_nBorderWidth / 2;
        painter.drawRoundedRect(QRect(nHalf, nHalf, width() - d->m_nBorderWidth, height() - d->m_nBorderWidth),
                                fRadius, fRadius);
    }
    painter.end();
    QWidget::paintEvent(event);
}

} // namespace WIDGETRY_NAMESPACE
