/*
 * Draws a ring at the widget's edge and a solid disc that grows from the centre on a timer until
 * it reaches the ring's inner edge, then draws a pixmap in the disc's place. The private object
 * owns the timer and the drawing state, and the public setters write into it. Each tick grows the
 * radius, checks for the end and repaints. Reaching the end stops the timer, sets the finished
 * flag and emits sigAniFinished.
 */
#include "widgetry/KTickWidget.h"

#include <QPainter>
#include <QPointer>
#include <QTimer>

#include "KTickWidget_p.h"
#include "WidgetryHelpers_p.h"

namespace WIDGETRY_NAMESPACE {

// The centre comes from the size at construction; resizeEvent keeps it current afterwards.
KTickWidgetPrivate::KTickWidgetPrivate(KTickWidget *owner)
    : QObject(owner)
    , m_ptCentre(owner->width() / 2, owner->height() / 2)
    , q(owner)
{
    m_pTimer = new QTimer(this);
    m_pTimer->setObjectName(QStringLiteral("tmr_tick"));
    m_pTimer->setInterval(m_nTickInterval);
    connect(m_pTimer, SIGNAL(timeout()), this, SLOT(sltTimerChangeOffsetTrigger()));
}

KTickWidgetPrivate::~KTickWidgetPrivate()
{
    deleteChildNow(m_pTimer);
}

bool KTickWidgetPrivate::checkFinished()
{
    // The disc stops short of the ring by its spacing and width. At width 100 with both set to 2
    // the limit is 46, so with the default step of 2 the animation finishes on the 23rd tick.
    if (m_nRadius < q->width() / 2 - m_nRingSpacing - m_nRingWidth)
        return true;
    m_pTimer->stop();
    m_bFinished = true;
    // A slot on sigAniFinished may delete the widget; the guard lets the caller learn that and
    // leave q alone.
    QPointer<KTickWidget> guard(q);
    emit q->sigAniFinished();
    return !guard.isNull();
}

void KTickWidgetPrivate::sltTimerChangeOffsetTrigger()
{
    m_nRadius += m_nExpandStep;
    // The finishing tick also repaints, as long as the widget survived, so the pixmap appears.
    if (checkFinished())
        q->repaint();
}

KTickWidget::KTickWidget(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    d = new KTickWidgetPrivate(this);
    d->checkFinished();
}

KTickWidget::~KTickWidget()
{
    d->setParent(nullptr);
    delete d;
}

void KTickWidget::start()
{
    d->m_pTimer->start();
}

void KTickWidget::stop()
{
    d->m_pTimer->stop();
}

void KTickWidget::setPauseInterval(int ms)
{
    d->m_nTickInterval = ms;
    d->m_pTimer->setInterval(ms);
}

void KTickWidget::setExpandPauseInterval(int ms)
{
    setPauseInterval(ms);
}

void KTickWidget::setExpandStep(int nStep)
{
    Q_UNUSED(nStep)
}

void KTickWidget::setCircleCenterColor(QColor color)
{
    d->m_centreColor = color;
}

void KTickWidget::setCircleRingColor(QColor color)
{
    d->m_ringColor = color;
}

void KTickWidget::setCircleRingWidth(int nWidth)
{
    d->m_nRingWidth = nWidth;
}

void KTickWidget::setCircleRingSpacing(int nSpacing)
{
    d->m_nRingSpacing = nSpacing;
}

void KTickWidget::setCircleCenterPixmap(QPixmap pixmap)
{
    d->m_centrePixmap = pixmap;
}

void KTickWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(QPen(d->m_ringColor, d->m_nRingWidth));
    painter.drawEllipse(QRect(1, 1, width() - 2, height() - 2));
    const int nRadius = d->m_nRadius;
    const QRect rcDisc(d->m_ptCentre.x() - nRadius, d->m_ptCentre.y() - nRadius, 2 * nRadius, 2 * nRadius);
    if (d->m_bFinished) {
        painter.drawPixmap(rcDisc, d->m_centrePixmap);
    } else {
        QPen pen = painter.pen();
        pen.setColor(d->m_centreColor);
        painter.setPen(pen);
        painter.setBrush(QBrush(d->m_centreColor, Qt::SolidPattern));
        painter.drawEllipse(rcDisc);
    }
    painter.end();
    QWidget::paintEvent(event);
}

void KTickWidget::resizeEvent(QResizeEvent *event)
{
    d->m_ptCentre = QPoint(width() / 2, height() / 2);
    QWidget::resizeEvent(event);
}

} // namespace WIDGETRY_NAMESPACE
