#pragma once
// The background page of the settings window: the eighteen colour swatches, the transparency
// slider (10 to 90) and "恢复默认". Every change is stored at once in the topic settings and
// announced with sigSetTopicBackground.

#include <QColor>
#include <QStringList>
#include <QWidget>

#include "TopicSettings.h"

class QButtonGroup;
class QPushButton;
class KSlider;

class KTopicWidget : public QWidget
{
    Q_OBJECT
public:
    KTopicWidget(int nWidth, int nHeight, QWidget *parent = nullptr);

    // Shows the values; a slider change it causes is stored and announced like any other.
    void changeTopic(const QColor &color, int nTransparent);

    QColor currentColor() const { return m_color; }
    int currentTransparent() const { return m_nTransparent; }

signals:
    void sigSetTopicBackground(const QColor &color, int value);

public slots:
    void sltButtonGroundChecked(int id);
    void sltScrollAreaValue(int value);
    void sltBtnDefaultClicked();
    void sltCloseClicked();
    void sltBtnGroupColorToggled(int id, bool checked);

private:
    void initButtons();
    void initUi();

    QColor m_color;
    int m_nTransparent = 0;
    QStringList m_lstColors;
    QButtonGroup *m_pButtonGroup = nullptr;
    KSlider *m_pSlider = nullptr;
    QPushButton *m_pbtnDefault = nullptr;
    TopicWidgetParas m_paras;
    QString m_strImagePath;
};
