#pragma once
// The settings window: a frameless panel with a drop shadow, the green title bar "设置", the
// tabs "背景设置" and "关于" over a page stack (background page, about page). It can be
// dragged by its margin and panel background.

#include <QColor>
#include <QPoint>
#include <QWidget>

#include "TopicSettings.h"

class QFrame;
class QPushButton;
class QStackedWidget;
class KAboutWidget;
class KTitleBarWidget;
class KTopicWidget;

class KSettingWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KSettingWidget(QWidget *parent = nullptr);
    ~KSettingWidget() override;

signals:
    void sigCloseWidget();
    void sigSetTopicBackground(const QColor &color, int value);
    void sigClickedAbout();

public slots:
    void sltBtnCloseClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void initUI();
    void showPage(int index);

    SettingWidgetParas m_paras;
    QWidget *m_pwndMian = nullptr;
    KTitleBarWidget *m_pTitleBar = nullptr;
    QPushButton *m_pbtnTopic = nullptr;
    QPushButton *m_pbtnAbout = nullptr;
    QFrame *m_pLine = nullptr;
    QStackedWidget *m_pStackedWidget = nullptr;
    KTopicWidget *m_pTopicWidget = nullptr;
    KAboutWidget *m_pAboutWidget = nullptr;
    QString m_strCheckedStyle;
    QString m_strUncheckedStyle;
    QWidget *m_pwndShadow = nullptr;   // the panel's drop shadow, under everything
    bool m_bPressed = false;
    QPoint m_ptPressGlobal;
    QPoint m_ptWindowAtPress;
};
