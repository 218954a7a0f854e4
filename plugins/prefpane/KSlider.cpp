/*
 * Replaces the slider's mouse handling: a press and each move while pressed set the value found by
 * valueAt from the pointer's x, and a release emits sliderReleasedAt with the last such value.
 */
#include "KSlider.h"

#include <QMouseEvent>

KSlider::KSlider(QWidget *parent)
    : QSlider(parent)
{
}

KSlider::KSlider(Qt::Orientation orientation, QWidget *parent)
    : QSlider(orientation, parent)
{
}

int KSlider::valueAt(int minimum, int maximum, int x, int width)
{
    // A slider without width yet has no position to map: its minimum.
    if (width <= 0)
        return minimum;
    // With range 10 to 90 and width 200, x = 50 gives 10 + 80 * 50 / 200 = 30. x = -20 is held at
    // 10.
    double v = minimum + double(maximum - minimum) * x / width;
    v = qBound(double(minimum), v, double(maximum));
    return int(v + 0.5);
}

void KSlider::mousePressEvent(QMouseEvent *event)
{
    // The base handler runs first; the value under the pointer then replaces whatever value it
    // set.
    QSlider::mousePressEvent(event);
    m_bDragged = false;
    m_bPressed = true;
    m_nLastValue = valueAt(minimum(), maximum(), event->x(), width());
    setValue(m_nLastValue);
}

void KSlider::mouseMoveEvent(QMouseEvent *event)
{
    QSlider::mouseMoveEvent(event);
    const int v = valueAt(minimum(), maximum(), event->x(), width());
    if (m_bPressed) {
        m_nLastValue = v;
        m_bDragged = true;
        setValue(v);
    }
}

void KSlider::mouseReleaseEvent(QMouseEvent *event)
{
    QSlider::mouseReleaseEvent(event);
    m_bPressed = false;
    m_bDragged = false;
    emit sliderReleasedAt(m_nLastValue);
}
