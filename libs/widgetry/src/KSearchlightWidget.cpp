/*
 * Shades the whole widget except a round spot and two beams that reach the spot from the top
 * corners, and moves the spot on a timer. Each tick runs step, which moves the spot toward a
 * target and picks a new random target on arrival, then repaints. reset runs at construction and
 * on every resize. KShadowBorderWidget draws fading lines inside the sides chosen for it.
 */
#include "widgetry/KSearchlightWidget.h"

#include <QPainter>
#include <QTimer>

#include <cmath>

#include "KSearchlightWidget_p.h"
#include "WidgetryLog_p.h"
#include "widgetry/KAnimationRandom.h"

WIDGETRY_DEFINE_LOGGER();

namespace WIDGETRY_NAMESPACE {

namespace {
// The two points where the tangents from a light source touch the spot, relative to the source,
// for a spot centre d below and e beside it. None when the source lies inside the spot or on
// its edge: there is no tangent then, and the angles would not be numbers.
bool tangentPoints(double d, double e, double radius, QPoint &ptFirst, QPoint &ptSecond)
{
    const double l = std::sqrt(d * d + e * e);
    if (!(l > radius))
        return false;
    // a is the direction of the centre from the source, b is half the angle the spot spans, and g
    // is the length of each tangent. Example: d = 0, e = 200 and radius 100 give a = 0, b = π/6
    // and g ≈ 173, so the points come out near (150, 86) and (150, -86).
    const double a = std::atan2(d, e);
    const double b = std::asin(radius / l);
    const double g = std::sqrt(l * l - radius * radius);
    ptFirst = QPoint(int(std::cos(a + b) * g), int(std::sin(a + b) * g));
    ptSecond = QPoint(int(std::cos(a - b) * g), int(std::sin(a - b) * g));
    return true;
}

QPainterPath beam(QPoint ptSource, QPoint ptFirst, QPoint ptSecond, const QPainterPath &spot)
{
    QPainterPath path;
    path.moveTo(ptSource);
    path.lineTo(ptFirst);
    path.lineTo(ptSecond);
    path.closeSubpath();
    // Taking away the spot disc makes the beam end at the edge of the circle.
    return path.subtracted(spot);
}
} // namespace

KSearchlightWidgetPrivate::KSearchlightWidgetPrivate(KSearchlightWidget *owner)
    : QObject(owner)
    , q(owner)
{
}

// Overwrites everything the setters stored except the tick interval, which is applied to the timer
// again. The spot is placed so that its centre sits at the widget's centre.
void KSearchlightWidgetPrivate::reset()
{
    const int wd = q->width();
    const int ht = q->height();
    m_nMoveStep = 4;
    m_nMovePauseInterval = 10;
    m_bShadeVisible = true;
    m_nRadius = 100;
    m_ePos = KESP_Center;
    m_ptSpot = QPoint(wd / 2 - m_nRadius, ht / 2 - m_nRadius);
    m_ptFirstSource = QPoint(0, 0);
    m_bTooSmallLogged = false;
    // Must come after the radius and the log flag are set, because randomPoint reads both.
    m_ptTarget = randomPoint();
    m_ptSecondSource = QPoint(wd, 0);
    m_shadeColor = QColor(0, 0, 0, 230);
    m_beamColor = Qt::yellow;
    m_nStopX = m_nStopY = m_nStopThird = 1;
    m_bStopping = false;
    m_pTimer->setInterval(m_nTickInterval);
}

QPoint KSearchlightWidgetPrivate::randomPoint()
{
    // Room is what is left for the spot's top-left once its diameter is taken off. Width 500 and
    // radius 100 leave 300, so for a non-negative next() x runs from 1 to 300.
    const int nRoomX = q->width() - 2 * m_nRadius;
    const int nRoomY = q->height() - 2 * m_nRadius;
    // Without room for the spot on an axis it stays centred there (the reset's place) rather than
    // dividing by nothing.
    if ((nRoomX <= 0 || nRoomY <= 0) && m_pTimer->isActive() && !m_bTooSmallLogged) {
        // Logs once per reset and only while the timer runs, so repeated ticks on a small widget
        // do not repeat the message.
        m_bTooSmallLogged = true;
        LOG4CXX_INFO(s_logger, "KSearchlightWidget: " << q->width() << "x" << q->height()
                                                      << " is too small for a spot of radius " << m_nRadius
                                                      << "; the spot stays centred");
    }
    const int x = nRoomX > 0 ? KAnimationRandom::next() % nRoomX + 1 : q->width() / 2 - m_nRadius;
    const int y = nRoomY > 0 ? KAnimationRandom::next() % nRoomY + 1 : q->height() / 2 - m_nRadius;
    return QPoint(x, y);
}

void KSearchlightWidgetPrivate::step()
{
    const int x0 = m_ptSpot.x();
    const int y0 = m_ptSpot.y();
    const int tx = m_ptTarget.x();
    const int ty = m_ptTarget.y();
    // Arrival is judged on x alone: being within one step horizontally counts as reached.
    if (std::abs(x0 - tx) <= m_nMoveStep) {
        if (!m_bStopping) {
            m_ptTarget = randomPoint();
        } else {
            // When stopping, the first arrival makes the stop point the target. The next arrival,
            // with the target already there, stops the timer and leaves (1, 1) as the target.
            if (m_ptTarget == QPoint(m_nStopX, m_nStopY)) {
                m_pTimer->stop();
                m_nStopX = m_nStopY = m_nStopThird = 1;
                m_bStopping = false;
            }
            m_ptTarget = QPoint(m_nStopX, m_nStopY);
        }
    }
    // tx and ty still hold the target read before any switch above, so this tick finishes the old
    // leg. Equal x values would divide by zero in the slope.
    if (tx == x0)
        return;
    // Example with step 4: going from (100, 100) to (110, 140) the slope is 4, so two moves of (4,
    // 16) reach (108, 132). A new target is picked there, and a last move of (2, 8) lands on (110,
    // 140).
    const float fSlope = float(ty - y0) / float(tx - x0);
    // The last step of a leg ends on the target rather than a full step past it: targets lie
    // inside the widget, so the spot does too (past a target close to it, the vertical part of
    // the step would throw the spot far out).
    const int nStep = qMin(m_nMoveStep, std::abs(tx - x0));
    const int dx = tx > x0 ? nStep : -nStep;
    const int dy = int(dx * fSlope);
    m_nLastDx = dx;
    m_nLastDy = dy;
    m_ptSpot += QPoint(dx, dy);
}

KSearchlightWidget::KSearchlightWidget(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::SubWindow | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    d = new KSearchlightWidgetPrivate(this);
    // The timer is created before reset, because reset sets its interval and asks whether it is
    // running.
    d->m_pTimer = new QTimer(this);
    d->m_pTimer->setObjectName(QStringLiteral("tmr_searchlightMove"));
    connect(d->m_pTimer, &QTimer::timeout, d, [this]() {
        d->step();
        repaint();
    });
    d->reset();
}

KSearchlightWidget::~KSearchlightWidget() = default;

void KSearchlightWidget::setMoveStep(int nStep)
{
    d->m_nMoveStep = nStep;
}

void KSearchlightWidget::setMovePauseInterval(int ms)
{
    d->m_nMovePauseInterval = ms;
}

void KSearchlightWidget::setTickInterval(int ms)
{
    d->m_nTickInterval = ms;
    d->m_pTimer->setInterval(ms);
}

void KSearchlightWidget::setShadeVisible(bool bVisible)
{
    d->m_bShadeVisible = bVisible;
}

void KSearchlightWidget::setSearchlightPos(KESearchlightPos pos)
{
    d->m_ePos = pos;
}

void KSearchlightWidget::startMove()
{
    d->m_pTimer->start();
}

// Only records the point. The spot keeps moving until step reaches the point and stops the timer.
void KSearchlightWidget::stopMove(int x, int y, int nThird)
{
    d->m_nStopX = x;
    d->m_nStopY = y;
    d->m_nStopThird = nThird;
    d->m_bStopping = true;
}

QRect KSearchlightWidget::spotRect() const
{
    return QRect(d->m_ptSpot, QSize(2 * d->m_nRadius, 2 * d->m_nRadius));
}

void KSearchlightWidget::paintEvent(QPaintEvent *event)
{
    const int wd = width();
    const int nRadius = d->m_nRadius;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::transparent, 0));

    d->m_rcSpot = QRectF(d->m_ptSpot.x(), d->m_ptSpot.y(), 2 * nRadius, 2 * nRadius);
    QPainterPath spot;
    spot.addEllipse(d->m_rcSpot);
    const QPoint ptCentre = d->m_ptSpot + QPoint(nRadius, nRadius);

    d->m_beamShape = QPainterPath();
    painter.setBrush(QBrush(d->m_beamColor, Qt::SolidPattern));
    QPoint ptFirst, ptSecond;
    if (tangentPoints(std::abs(ptCentre.y() - d->m_ptFirstSource.y()), std::abs(ptCentre.x() - d->m_ptFirstSource.x()),
                      nRadius, ptFirst, ptSecond)) {
        const QPainterPath path = beam(d->m_ptFirstSource, ptFirst, ptSecond, spot);
        painter.drawPath(path);
        d->m_beamShape = d->m_beamShape.united(path);
    }
    // The right source is handled as a mirror of the left one: distances are taken from the right
    // edge, and each x is flipped back with wd - x.
    if (tangentPoints(std::abs(ptCentre.y() - d->m_ptSecondSource.y()), std::abs(ptCentre.x() - wd), nRadius, ptFirst,
                      ptSecond)) {
        ptFirst.setX(wd - ptFirst.x());
        ptSecond.setX(wd - ptSecond.x());
        const QPainterPath path = beam(d->m_ptSecondSource, ptFirst, ptSecond, spot);
        painter.drawPath(path);
        d->m_beamShape = d->m_beamShape.united(path);
    }

    QPainterPath shade;
    shade.addRect(rect());
    // The spot is left unpainted and the beams keep their own colour.
    shade = shade.subtracted(spot).subtracted(d->m_beamShape);
    painter.setBrush(QBrush(d->m_shadeColor, Qt::SolidPattern));
    painter.drawPath(shade);
    painter.end();
    QWidget::paintEvent(event);
}

void KSearchlightWidget::resizeEvent(QResizeEvent *event)
{
    // Because of this call, every resize recentres the spot and restores the defaults.
    d->reset();
    QWidget::resizeEvent(event);
}

KShadowBorderWidget::KShadowBorderWidget(QWidget *parent)
    : QWidget(parent)
    , d(new KShadowBorderWidgetPrivate(this))
{
}

KShadowBorderWidget::~KShadowBorderWidget() = default;

void KShadowBorderWidget::setBorderShadowVisible(bool bLeft, bool bTop, bool bRight, bool bBottom)
{
    d->m_bLeft = bLeft;
    d->m_bTop = bTop;
    d->m_bRight = bRight;
    d->m_bBottom = bBottom;
}

void KShadowBorderWidget::paintEvent(QPaintEvent *event)
{
    // Draws n rectangles, from n pixels in at i = 0 to 1 pixel in at the last one. The alpha 150 -
    // 50·sqrt(i) drops from 150 to 0 at i = 9 for depth 10, so the innermost line is the darkest.
    const int n = d->m_nDepth;
    const int wd = width();
    const int ht = height();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < n; ++i) {
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        // A side that is switched off gets its edge placed outside the widget, so no line shows on
        // that side.
        path.addRect(d->m_bLeft ? n - i : -1, d->m_bTop ? n - i : -1, d->m_bRight ? wd - 2 * (n - i) : wd + 10,
                     d->m_bBottom ? ht - 2 * (n - i) : ht + 10);
        painter.setPen(QColor(0, 0, 0, int(150 - std::sqrt(double(i)) * 50)));
        painter.drawPath(path);
    }
    painter.end();
    QWidget::paintEvent(event);
}

} // namespace WIDGETRY_NAMESPACE
