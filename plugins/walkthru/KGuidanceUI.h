#pragma once
// The three-step guidance overlay that accompanies the screenshot tool. The controller is
// never shown itself: it owns the dimmed layer, which owns the cue box.

#include <QString>
#include <QWidget>

class KCuewordsWidget;
class KGuidanceWidget;

class KGuidanceUI : public QWidget
{
    Q_OBJECT
public:
    // Builds everything and shows step 1.
    explicit KGuidanceUI(QWidget *parent = nullptr);
    ~KGuidanceUI() override;

    void setGuidanceWidgetInfo(int step);

    int step() const { return m_nStep; }
    KGuidanceWidget *guidanceWidget() const { return m_pGuidanceWidget; }
    KCuewordsWidget *cuewordsWidget() const { return m_pCuewordsWidget; }

signals:
    void sigGuidanceFinish();

public slots:
    void sltNextStep(int step);
    void sltQuitTips(int step);

private:
    KCuewordsWidget *m_pCuewordsWidget = nullptr;
    KGuidanceWidget *m_pGuidanceWidget = nullptr;
    int m_nStep = 1;
    QString m_strMaskColor;
    int m_nHoleX = 0;
    int m_nHoleY = 0;
    int m_nHoleWidth;
    int m_nHoleHeight;
    int m_nBoxWidth;
    int m_nBoxHeight;
};
