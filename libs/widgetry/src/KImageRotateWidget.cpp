/*
 * Spins a picture about the widget's centre. On each timer tick the step is added to an offset,
 * the angle becomes start plus offset modulo 360, and the paint handler rotates the painter by
 * that angle before drawing. setImage fixes the widget to the picture's size, resizeEvent keeps
 * the centre current, and start and stop only run or halt the timer.
 */
#include "widgetry/KImageRotateWidget.h"

#include <QPainter>
#include <QTimer>

#include "KImageRotateWidget_p.h"

namespace WIDGETRY_NAMESPACE {

KImageRotateWidgetPrivate::KImageRotateWidgetPrivate(KImageRotateWidget *owner)
    : QObject(owner)
    , m_ptCentre(owner->width() / 2, owner->height() / 2)
    , q(owner)
{
    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(m_nInterval);
    connect(m_pTimer, &QTimer::timeout, this, &KImageRotateWidgetPrivate::sltTimerChangeOffsetTrigger);
}

void KImageRotateWidgetPrivate::updateAngle()
{
    // C++'s remainder keeps the dividend's sign: a negative step turns through negative angles.
    m_nOffset = m_nOffset % 360;
    // Example: start 350, offset 20 gives 370 % 360 = 10 degrees.
    m_nAngle = (m_nStartAngle + m_nOffset) % 360;
}

void KImageRotateWidgetPrivate::sltTimerChangeOffsetTrigger()
{
    m_nOffset += m_nStep;
    updateAngle();
    q->update();
}

KImageRotateWidget::KImageRotateWidget(QWidget *parent)
    : QWidget(parent)
    , d(new KImageRotateWidgetPrivate(this))
{
    d->updateAngle();
}

KImageRotateWidget::~KImageRotateWidget()
{
    // The companion is detached and deleted here, before QWidget deletes its own children, and its
    // timer goes with it.
    d->setParent(nullptr);
    delete d;
}

void KImageRotateWidget::setRotateStep(float fStep)
{
    // The step is truncated, so 2.7 becomes 2; any step between −1 and 1 becomes 0 and the picture
    // stops turning.
    d->m_nStep = int(fStep);
}

void KImageRotateWidget::setRotatePauseInterval(int nInterval)
{
    d->m_nInterval = nInterval;
    d->m_pTimer->setInterval(nInterval);
}

void KImageRotateWidget::setStartRotateAngle(float fAngle)
{
    d->m_nStartAngle = int(fAngle);
    // The offset is kept, so the next tick adds the accumulated offset back onto the new start
    // angle.
    d->m_nAngle = d->m_nStartAngle;
}

void KImageRotateWidget::start()
{
    d->m_pTimer->start();
}

void KImageRotateWidget::stop()
{
    d->m_pTimer->stop();
}

void KImageRotateWidget::setImage(QPixmap picture)
{
    d->m_pixImage = picture;
    setFixedSize(picture.size());
}

void KImageRotateWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.save();
    painter.translate(d->m_ptCentre);
    painter.rotate(d->m_nAngle);
    // After the translate the origin is the centre, so this rectangle is centred on it and the
    // picture turns about its middle.
    painter.drawPixmap(QRect(-(width() / 2), -(height() / 2), width(), height()), d->m_pixImage);
    painter.restore();
    painter.end();
    QWidget::paintEvent(event);
}

void KImageRotateWidget::resizeEvent(QResizeEvent *event)
{
    d->m_ptCentre = QPoint(width() / 2, height() / 2);
    QWidget::resizeEvent(event);
}

} // namespace WIDGETRY_NAMESPACE
