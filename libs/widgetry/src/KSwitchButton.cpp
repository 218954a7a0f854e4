/*
 * A toggle drawn as a rounded track: two end circles and a middle rectangle joined by winding
 * fill, painted grey or in the checked colour. A picture label acts as the knob and slides between
 * the two ends in 100 ms. setBtnChecked stores the state and starts the slide. A mouse release
 * does not toggle the switch: it only emits sigClicked with the current state, so the receiver
 * must call setBtnChecked for the switch to change.
 */
#include "widgetry/KSwitchButton.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>

namespace WIDGETRY_NAMESPACE {

KSwitchButton::KSwitchButton(int width, int height, QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(width, height);
    m_pKnob = new QLabel(this);
    // The knob is inset 1 pixel inside the track on every side.
    m_pKnob->setFixedSize(height - 2, height - 2);
    m_pKnob->move(1, 1);

    m_track.setFillRule(Qt::WindingFill);
    m_track.addEllipse(0, 0, height, height);
    m_track.addEllipse(width - height, 0, height, height);
    // For a 60×30 switch the circles sit at x 0 and x 30, and the rectangle spans x 15 to x 45.
    m_track.addRect(height / 2.0, 0, width - height, height);

    m_pSlide = new QPropertyAnimation(m_pKnob, "pos", this);
    m_pSlide->setEasingCurve(QEasingCurve::Linear);
    m_pSlide->setDuration(100);
    // Before the first slide the knob stays where it is.
    m_pSlide->setStartValue(QPoint(1, 1));
    m_pSlide->setEndValue(QPoint(1, 1));
}

KSwitchButton::~KSwitchButton()
{
    // The animation is also a child of this widget, but it is deleted here first.
    delete m_pSlide;
    m_pSlide = nullptr;
}

void KSwitchButton::setBtnChecked(bool checked)
{
    m_bChecked = checked;
    _checkBtn();
    update();
}

void KSwitchButton::setCheckedBGColor(QColor colour)
{
    m_checkedColour = colour;
    update();
}

void KSwitchButton::setSwitchBtnSlidePic(const QString &path)
{
    m_slidePicture.load(path);
    m_pKnob->setPixmap(m_slidePicture);
    update();
}

void KSwitchButton::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Unchecked tracks are always painted in a fixed grey; only the checked colour can be set.
        painter.setBrush(m_bChecked ? m_checkedColour : QColor(153, 153, 153));
        painter.drawPath(m_track);
    }
    QWidget::paintEvent(event);
}

void KSwitchButton::mouseReleaseEvent(QMouseEvent *event)
{
    emit sigClicked(m_bChecked);
    QWidget::mouseReleaseEvent(event);
}

void KSwitchButton::_checkBtn()
{
    // A click during a slide leaves the knob where the running slide takes it.
    if (!m_pSlide || m_pSlide->state() == QAbstractAnimation::Running)
        return;
    const QPoint ptLeft(1, 1);
    const QPoint ptRight(width() - height(), 1);
    // Which way the knob slides depends on its side, with x 3 dividing the left rest point (x 1)
    // from the right one (width - height, e.g. 30 for 60×30).
    if (m_bChecked && m_pKnob->x() < 3) {
        m_pSlide->setStartValue(ptLeft);
        m_pSlide->setEndValue(ptRight);
    } else if (!m_bChecked && m_pKnob->x() > 3) {
        m_pSlide->setStartValue(ptRight);
        m_pSlide->setEndValue(ptLeft);
    }
    m_pSlide->start();
}

} // namespace WIDGETRY_NAMESPACE
