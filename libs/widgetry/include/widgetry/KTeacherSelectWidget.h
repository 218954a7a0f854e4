#pragma once
// A cartoon teacher (body, head, arm) who sways the arm idly or "selects": raises the arm to 90
// degrees while tilting the head with closed eyes, then reports the end of the swing.

#include <QWidget>

#include "widgetry_global.h"

namespace WIDGETRY_NAMESPACE {

enum KETeacherAction {
    KETeacherActionNone = 0,
    KETeacherActionSway = 1,
    KETeacherActionSelect = 2
};

class KTeacherSelectWidgetPrivate;

class WIDGETRY_EXPORT KTeacherSelectWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KTeacherSelectWidget(QWidget *parent = nullptr);
    ~KTeacherSelectWidget() override;

    // Sway: the arm swings between 0 and 20 degrees. Select: from where it is up to 90, the head
    // tilts by 14. None stops nothing: a swaying arm keeps turning its way.
    void setTeacherAction(KETeacherAction action);
    // Stored only.
    void setSwayRange(int nRange);
    // One swing from 0 to 20 degrees, in ms (default 500); 0 and below count as 1.
    void setSwaySingleTime(int ms);
    // The raise to 90 degrees, in ms (default 200).
    void setSelectAnimationInterval(int ms);
    int getSelectAnimationInterval();
    // Stored only.
    void setSelectArmRotationAngle(int nAngle);

signals:
    void sigSwingFinished();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    friend class KTeacherSelectWidgetPrivate;
    KTeacherSelectWidgetPrivate *d;
};

} // namespace WIDGETRY_NAMESPACE
