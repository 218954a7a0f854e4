#pragma once
// The about page of the settings window: logo, product name, installed version, rights notice
// with the current year, and "检查更新", which hands an update check to the updater.

#include <QString>
#include <QWidget>

#include "KAboutData.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

class KAboutWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KAboutWidget(QWidget *parent = nullptr);

    void setTitleText(const QString &strTitle);

    // The version compiled into the product program "Tarnwell" in that folder; "1.0.0.0" when
    // the file is missing or carries none.
    static QString readVersion(const QString &strAppDir);

signals:
    void sigUpdate();

public slots:
    void sltUpdate();

private:
    AboutWidgetParas m_paras;
    QLabel *m_plblLogo = nullptr;
    QLabel *m_plblTitle = nullptr;
    QLabel *m_plblVersion = nullptr;
    QLabel *m_plblNotice = nullptr;
    QLabel *m_plblMark = nullptr;
    QLabel *m_plblYear = nullptr;
    QPushButton *m_pbtnUpdate = nullptr;
    QHBoxLayout *m_pLogoLayout = nullptr;
    QHBoxLayout *m_pButtonLayout = nullptr;
    QHBoxLayout *m_pNoticeLayout = nullptr;
    QVBoxLayout *m_pMainLayout = nullptr;
};
