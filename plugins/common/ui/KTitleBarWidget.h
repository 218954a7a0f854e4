#pragma once
// The title bar at the top of the settings window (green, title and close button) and of the
// guidance windows (transparent over their dark background). Sizes and the close picture come
// from KAboutData's title-bar record; the close button shows the same picture in every state.

#include <QString>
#include <QWidget>

#include "KAboutData.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

class KTitleBarWidget : public QWidget
{
    Q_OBJECT
public:
    enum Look {
        SettingLook,   // green bar, title f(16) centred vertically; logs under "Prefpane"
        GuidanceLook   // transparent bar, title f(14) at the top with an r(8) inset; no logging
    };

    explicit KTitleBarWidget(QWidget *parent = nullptr, Look look = SettingLook);
    ~KTitleBarWidget() override;

    void setTitle(const QString &strTitle);
    // Fixes the size of the bar widget itself; the inner bar keeps its size.
    void setSize(int nWidth, int nHeight);

    Look look() const { return m_eLook; }

    // The inner bar's style sheet for a look and a corner radius.
    static QString innerStyle(Look look, int nRadius);
    // The close button's style sheet: the one picture at rest, hovered and pressed.
    static QString closeStyle(const QString &strPicture);

signals:
    void sigClose();

private:
    void initUI();

    Look m_eLook;
    KAboutData *m_pAboutData = nullptr;
    TitleBarParas m_titleParas;
    QWidget *m_pwndTitleBar = nullptr;
    QVBoxLayout *m_pOuterLayout = nullptr;
    QHBoxLayout *m_pRowLayout = nullptr;
    QLabel *m_plblTitle = nullptr;
    QPushButton *m_pbtnClose = nullptr;
};
