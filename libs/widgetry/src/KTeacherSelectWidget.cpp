/*
 * An animated teacher figure: a body image with a head and an arm drawn on top, each rotated about
 * a pivot fixed on the body. Two actions drive the angles. Sway uses one repeating timer to move
 * the arm angle up and down between 0 and m_nSwayMax. Select runs an arm timer and a head timer
 * that raise their angles by fixed steps to their maxima, and the arm emits sigSwingFinished when
 * it gets there. Each timer's interval is the total time divided by its step count. All animation
 * state lives in the private object, whose pivots are computed once from the widget's fixed size.
 */
#include "widgetry/KTeacherSelectWidget.h"

#include <QPainter>
#include <QPointer>
#include <QTimer>

#include "KTeacherSelectWidget_p.h"
#include "WidgetryLog_p.h"
#include "widgetry/Screenmetrics.h"

WIDGETRY_DEFINE_LOGGER();

// The trace names the namespace by its macro's name, as the marquee's traces do.
#define TEACHER_METHOD(name) "WIDGETRY_NAMESPACE::KTeacherSelectWidget::" name

namespace WIDGETRY_NAMESPACE {

namespace {
QTimer *repeatingTimer(QObject *parent, const char *name)
{
    // QTimer repeats by default; the timer is owned by parent.
    auto *pTimer = new QTimer(parent);
    pTimer->setObjectName(QString::fromLatin1(name));
    return pTimer;
}
} // namespace

KTeacherSelectWidgetPrivate::KTeacherSelectWidgetPrivate(KTeacherSelectWidget *owner)
    : q(owner)
{
    const float r = Screenmetrics::getRatio();
    const QString strFolder = Screenmetrics::getResourcePath() + QStringLiteral("KTeacherSelectWidget/");
    m_imgHeadEyeOpen.load(strFolder + QStringLiteral("hid_teacher_head_with_eye_open.png"));
    m_imgHeadEyeClosed.load(strFolder + QStringLiteral("hid_teacher_head_with_eye_closed.png"));
    m_imgBody.load(strFolder + QStringLiteral("hid_teacher_body.png"));
    m_imgArm.load(strFolder + QStringLiteral("hid_teacher_arm.png"));

    // The constructor fixes the widget's size before creating this object, so the body placement
    // uses the final size.
    const int nWidth = owner->width();
    const int nHeight = owner->height();
    m_ptHeadJoint = QPoint(int(r * 69), int(r * 5));
    m_ptArmJoint = QPoint(int(r * 10), int(r * 85));
    // The body is right-aligned, with its bottom 20 design pixels above the widget's bottom; a
    // 100-pixel-wide body in a 280-pixel widget sits at x 180.
    m_ptBody = QPoint(nWidth - m_imgBody.width(), int((nHeight - m_imgBody.height()) - r * 20));
    // The pivots are the body joints turned into widget coordinates.
    m_ptHeadPivot = m_ptBody + m_ptHeadJoint;
    m_ptArmPivot = m_ptBody + m_ptArmJoint;

    m_pArmTimer = repeatingTimer(this, "tmr_teacherArm");
    m_pHeadTimer = repeatingTimer(this, "tmr_teacherHead");
    m_pSwayTimer = repeatingTimer(this, "tmr_teacherSway");
    connect(m_pArmTimer, SIGNAL(timeout()), this, SLOT(sltOnArmRotateTimerTimeout()));
    connect(m_pHeadTimer, SIGNAL(timeout()), this, SLOT(sltOnHeadRotateTimerTimeout()));
    connect(m_pSwayTimer, SIGNAL(timeout()), this, SLOT(sltOnSwayTimerTimeout()));

    // The interval is the total time divided by the step count, in integer maths: 600 ms with a
    // maximum of 60 and a step of 5 gives 600 / 12 = 50 ms.
    m_pArmTimer->setInterval(m_nSelectInterval / (m_nArmMax / m_nArmStep));
    m_pHeadTimer->setInterval(m_nSelectInterval / (m_nHeadMax / m_nHeadStep));
    // Sway moves by the arm step, so its step count uses m_nArmStep.
    m_pSwayTimer->setInterval(m_nSwaySingleTime / (m_nSwayMax / m_nArmStep));
}

void KTeacherSelectWidgetPrivate::sltOnArmRotateTimerTimeout()
{
    m_nArmAngle += m_nArmStep;
    // The repaint is synchronous, so the final angle is drawn before any signal goes out.
    q->repaint();
    if (m_nArmAngle < m_nArmMax)
        return;
    // A receiver may delete the teacher (and this record with it).
    QPointer<KTeacherSelectWidgetPrivate> guard(this);
    emit q->sigSwingFinished();
    if (guard)
        m_pArmTimer->stop();
}

void KTeacherSelectWidgetPrivate::sltOnHeadRotateTimerTimeout()
{
    m_nHeadAngle += m_nHeadStep;
    q->repaint();
    // The head stops silently; only the arm reports the end of the select animation.
    if (m_nHeadAngle >= m_nHeadMax)
        m_pHeadTimer->stop();
}

void KTeacherSelectWidgetPrivate::sltOnSwayTimerTimeout()
{
    m_nArmAngle += m_bSwayGrowing ? m_nArmStep : -m_nArmStep;
    // Direction flips only while the action is sway, so otherwise the angle keeps moving the same
    // way.
    if (m_eAction == KETeacherActionSway) {
        if (m_bSwayGrowing && m_nArmAngle >= m_nSwayMax)
            m_bSwayGrowing = false;
        else if (!m_bSwayGrowing && m_nArmAngle <= 0)
            m_bSwayGrowing = true;
    }
    q->repaint();
}

KTeacherSelectWidget::KTeacherSelectWidget(QWidget *parent)
    : QWidget(parent)
{
    WIDGETRY_TRACE(TEACHER_METHOD("KTeacherSelectWidget"));
    const float r = Screenmetrics::getRatio();
    setFixedSize(int(r * 280), int(r * 300));
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("background-color:#00000000"));
    // The private object is created after setFixedSize, because its constructor reads the size.
    d = new KTeacherSelectWidgetPrivate(this);
}

KTeacherSelectWidget::~KTeacherSelectWidget()
{
    WIDGETRY_TRACE(TEACHER_METHOD("~KTeacherSelectWidget"));
    // The record's timers are its children: none fires once it is gone.
    delete d;
    d = nullptr;
}

void KTeacherSelectWidget::setTeacherAction(KETeacherAction action)
{
    WIDGETRY_TRACE(TEACHER_METHOD("setTeacherAction"));
    LOG4CXX_INFO(s_logger, "TeacherAction is: " << int(action));
    d->m_eAction = action;
    if (action == KETeacherActionSway) {
        // Sway restarts from zero for both angles and leaves the arm and head timers as they are.
        d->m_nHeadAngle = 0;
        d->m_nArmAngle = 0;
        d->m_pSwayTimer->start();
    } else if (action == KETeacherActionSelect) {
        // Select resets only the head; the arm rises from whatever angle the sway left it at until
        // it reaches its maximum.
        d->m_nHeadAngle = 0;
        d->m_pSwayTimer->stop();
        d->m_pArmTimer->start();
        d->m_pHeadTimer->start();
    }
}

void KTeacherSelectWidget::setSwayRange(int nRange)
{
    WIDGETRY_TRACE(TEACHER_METHOD("setSwayRange"));
    LOG4CXX_INFO(s_logger, "SwayRange is: " << nRange);
    d->m_nSwayRange = nRange;
}

void KTeacherSelectWidget::setSwaySingleTime(int ms)
{
    WIDGETRY_TRACE(TEACHER_METHOD("setSwaySingleTime"));
    LOG4CXX_INFO(s_logger, "SwaySingleTime is: " << ms);
    // Times below 1 ms are raised to 1.
    if (ms <= 0)
        ms = 1;
    d->m_nSwaySingleTime = ms;
    d->m_pSwayTimer->setInterval(ms / (d->m_nSwayMax / d->m_nArmStep));
}

void KTeacherSelectWidget::setSelectAnimationInterval(int ms)
{
    WIDGETRY_TRACE(TEACHER_METHOD("setSelectAnimationInterval"));
    LOG4CXX_INFO(s_logger, "SelectAnimationInterval is: " << ms);
    // The time is stored as given, for the getter, and split into per-step intervals for both
    // select timers.
    d->m_nSelectInterval = ms;
    d->m_pArmTimer->setInterval(ms / (d->m_nArmMax / d->m_nArmStep));
    d->m_pHeadTimer->setInterval(ms / (d->m_nHeadMax / d->m_nHeadStep));
}

int KTeacherSelectWidget::getSelectAnimationInterval()
{
    LOG4CXX_INFO(s_logger, "******" TEACHER_METHOD("getSelectAnimationInterval") " in ******");
    return d->m_nSelectInterval;
}

void KTeacherSelectWidget::setSelectArmRotationAngle(int nAngle)
{
    WIDGETRY_TRACE(TEACHER_METHOD("setSelectArmRotationAngle"));
    LOG4CXX_INFO(s_logger, "SelectArmRotationAngle is: " << nAngle);
    // The angle is only stored here; the paint and the timers read m_nArmAngle instead.
    d->m_nSelectArmRotationAngle = nAngle;
}

void KTeacherSelectWidget::paintEvent(QPaintEvent *event)
{
    const float r = Screenmetrics::getRatio();
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    painter.drawImage(d->m_ptBody, d->m_imgBody);

    // The closed-eye head is shown only during the select action.
    const QImage &head = d->m_eAction == KETeacherActionSelect ? d->m_imgHeadEyeClosed : d->m_imgHeadEyeOpen;
    painter.save();
    painter.translate(d->m_ptHeadPivot);
    // QPainter turns clockwise for positive angles, so the negated angle makes a growing angle
    // turn counter-clockwise on screen.
    painter.rotate(-d->m_nHeadAngle);
    // The head is drawn with its bottom edge on the pivot and centred on it horizontally, one
    // pixel to the right.
    painter.drawImage(QPoint((-head.width()) / 2 + 1, 1 - head.height()), head);
    painter.restore();

    painter.save();
    painter.translate(d->m_ptArmPivot);
    painter.rotate(-d->m_nArmAngle);
    // The arm is placed so that the pivot lies 9 design pixels inside its bottom-right corner.
    painter.drawImage(QPoint(int(-d->m_imgArm.width() + r * 9), int(-d->m_imgArm.height() + r * 9)), d->m_imgArm);
    painter.restore();
    // The painter is ended before the base paint handling.
    painter.end();
    QWidget::paintEvent(event);
}

} // namespace WIDGETRY_NAMESPACE
