/*
 * Timer, picture and angle state of the rotating widget. updateAngle derives the angle from the
 * start angle and the accumulated offset, and the timer slot advances the offset by the step.
 */
#pragma once
#include <QObject>
#include <QPixmap>
#include <QPoint>

#include "widgetry/KImageRotateWidget.h"

class QTimer;

namespace WIDGETRY_NAMESPACE {

class KImageRotateWidgetPrivate : public QObject
{
    Q_OBJECT
public:
    explicit KImageRotateWidgetPrivate(KImageRotateWidget *owner);

    void updateAngle();

    // Timer interval in milliseconds between steps.
    int m_nInterval = 30;
    int m_nStartAngle = 0;
    int m_nOffset = 0;
    // Degrees added per tick.
    int m_nStep = 10;
    QPoint m_ptCentre;
    int m_nAngle = 0;
    QPixmap m_pixImage;
    QTimer *m_pTimer = nullptr; // a child of this object: it goes with the widget
    KImageRotateWidget *q = nullptr;

private slots:
    void sltTimerChangeOffsetTrigger();
};

} // namespace WIDGETRY_NAMESPACE
