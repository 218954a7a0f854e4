#pragma once
// On/off switch: a pill-shaped track (green on, grey off) and a knob that slides in 100 ms.
// A click only reports the current state; the owner sets the state with setBtnChecked.

#include <QColor>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>

#include "widgetry_global.h"

class QLabel;
class QPropertyAnimation;

namespace WIDGETRY_NAMESPACE {

class WIDGETRY_EXPORT KSwitchButton : public QWidget
{
    Q_OBJECT
public:
    KSwitchButton(int width, int height, QWidget *parent = nullptr);
    ~KSwitchButton() override;

    void setBtnChecked(bool checked);
    bool isBtnChecked() const { return m_bChecked; }
    void setCheckedBGColor(QColor colour);
    // Shown on the knob unscaled; without a picture the knob shows nothing.
    void setSwitchBtnSlidePic(const QString &path);

signals:
    void sigClicked(bool bChecked);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void _checkBtn();

    QLabel *m_pKnob = nullptr;
    bool m_bChecked = false;
    QPainterPath m_track;
    QPropertyAnimation *m_pSlide = nullptr;
    QColor m_checkedColour = QColor(54, 198, 129);
    QPixmap m_slidePicture;
};

} // namespace WIDGETRY_NAMESPACE
