#pragma once
// The cue box of the guidance overlay: the step picture (which carries the text and the drawn
// buttons) and, in step 1, the check box "不再提示". Releases on the picture's areas step on.

#include <QWidget>

#include "GuidanceParas.h"

class QCheckBox;
class QLabel;
class QVBoxLayout;

class KCuewordsWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int step READ step)
public:
    explicit KCuewordsWidget(QWidget *parent = nullptr);
    ~KCuewordsWidget() override;

    // Steps 1 to 3 take that step's geometry and pictures and rebuild the box; others only
    // change the step number.
    void setStep(int step);
    int step() const { return m_nStep; }

signals:
    void sigNextStep(int nCurrentStep);
    void sigQuitTips(int);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private slots:
    void sltCheckBoxClicked();

private:
    void initUI();
    void setCheckStyle();
    void deleteLayout();

    QCheckBox *m_pCheckBox;
    QLabel *m_pImageLabel;
    QVBoxLayout *m_pLayout;
    int m_nStep = 1;
    GuidanceParas *m_pParas = nullptr;
    StepGeometry m_stepGeometry;
    StepImages m_stepImages;
};
