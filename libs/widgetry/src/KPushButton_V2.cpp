/*
 * Push button that records two things: whether a left press fell in a band along the top of the
 * button, and whether a left release came at the exact press point. isClickedEvent is true only
 * for an exact release after a press outside the band.
 */
#include "widgetry/KPushButton_V2.h"

#include <QMouseEvent>

namespace WIDGETRY_NAMESPACE {

KPushButton_V2::KPushButton_V2(QWidget *parent)
    : QPushButton(parent)
{
}

KPushButton_V2::~KPushButton_V2() = default;

void KPushButton_V2::setResourcePath(QString path)
{
    m_strResourcePath = path;
}

void KPushButton_V2::setScaleRate(int rate)
{
    m_nScaleRate = rate;
}

bool KPushButton_V2::isClickedEvent() const
{
    return m_bReleasedWherePressed && !m_bPressedInBand;
}

void KPushButton_V2::mousePressEvent(QMouseEvent *event)
{
    m_ptPress = event->globalPos();
    if (event->button() == Qt::LeftButton) {
        m_ptLeftPress = m_ptPress;
        // The frame in screen coordinates, like the press point (a child's frame geometry is
        // in its parent's coordinates).
        const QRect frame = frameGeometry();
        const QPoint ptOffset = (isWindow() || !parentWidget()) ? QPoint() : parentWidget()->mapToGlobal(QPoint());
        m_ptFrameTopLeft = frame.topLeft() + ptOffset;
        m_ptFrameTopRight = frame.topRight() + ptOffset;
        const bool bInX = m_ptLeftPress.x() >= m_ptFrameTopLeft.x() && m_ptLeftPress.x() <= m_ptFrameTopRight.x();
        const bool bInY = m_ptLeftPress.y() >= m_ptFrameTopLeft.y()
            && m_ptLeftPress.y() <= m_ptFrameTopLeft.y() + 56 * m_nScaleRate;
        if (bInX && bInY)
            m_bPressedInBand = true;
    }
    QAbstractButton::mousePressEvent(event);
}

void KPushButton_V2::mouseReleaseEvent(QMouseEvent *event)
{
    // Any movement between press and release, even one pixel, makes this false.
    m_bReleasedWherePressed = event->globalPos() == m_ptPress && event->button() == Qt::LeftButton;
    QAbstractButton::mouseReleaseEvent(event);
}

void KPushButton_V2::mouseMoveEvent(QMouseEvent *event)
{
    QAbstractButton::mouseMoveEvent(event);
}

} // namespace WIDGETRY_NAMESPACE
