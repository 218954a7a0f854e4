#pragma once
// The application's icon in the system tray: a left click asks for the toolbar.

#include <QSystemTrayIcon>

#include "BaseObject.h"

class KUISystemTray : public BaseObject
{
    Q_OBJECT
public:
    explicit KUISystemTray(QObject *parent = nullptr);
    ~KUISystemTray() override;

    void initSystemTray();
    void hideTrayIcon();
    QSystemTrayIcon *trayIcon() const { return m_pSystemTray; }

signals:
    void sigShowToolbar();

public slots:
    void sltOnSystemTrayIconClicked(QSystemTrayIcon::ActivationReason reason);

private:
    QSystemTrayIcon *m_pSystemTray = nullptr;
};
