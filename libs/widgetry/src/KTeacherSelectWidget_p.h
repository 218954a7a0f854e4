/*
 * Declares the state behind the teacher selection widget: head images with eyes open and closed,
 * body and arm images, their placement, joint and pivot points, the current head and arm angles,
 * and three timers whose timeouts reach the arm, head and sway slots. The defaults set the arm and
 * head limits, step sizes, sway range and timing.
 */
#pragma once
#include <QImage>
#include <QPoint>
#include <QWidget>

#include "widgetry/KTeacherSelectWidget.h"

// Only pointers to QTimer are held, so a forward declaration is enough here.
class QTimer;

namespace WIDGETRY_NAMESPACE {

// A plain widget that is never shown, owned (and deleted) by the teacher widget.
class KTeacherSelectWidgetPrivate : public QWidget
{
    Q_OBJECT
public:
    explicit KTeacherSelectWidgetPrivate(KTeacherSelectWidget *owner);

    KTeacherSelectWidget *q = nullptr;
    int m_nSelectArmRotationAngle = -30;
    int m_nSwayRange = 5;
    KETeacherAction m_eAction = KETeacherActionNone;
    QImage m_imgHeadEyeOpen;
    QImage m_imgHeadEyeClosed;
    QImage m_imgBody;
    QImage m_imgArm;
    QPoint m_ptBody;
    QPoint m_ptHeadJoint;
    QPoint m_ptArmJoint;
    QPoint m_ptHeadPivot;
    QPoint m_ptArmPivot;
    int m_nHeadAngle = 0;
    int m_nArmAngle = 0;
    QTimer *m_pArmTimer = nullptr;
    QTimer *m_pHeadTimer = nullptr;
    QTimer *m_pSwayTimer = nullptr;
    int m_nArmStep = 1;
    int m_nHeadStep = 1;
    int m_nHeadMax = 14;
    int m_nArmMax = 90;
    int m_nSwayMax = 20;
    int m_nSelectInterval = 200;
    int m_nSwaySingleTime = 500;
    bool m_bSwayGrowing = true;

private slots:
    void sltOnArmRotateTimerTimeout();
    void sltOnHeadRotateTimerTimeout();
    void sltOnSwayTimerTimeout();
};

} // namespace WIDGETRY_NAMESPACE
