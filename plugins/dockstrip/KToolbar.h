#pragma once
// The floating toolbar at the screen edge: a ball with the application icon and a ribbon with
// "留作业", "查看" and the more button. It lives in the host's container window, which it treats
// as its window: drags it, docks it to an edge, hides and shows it and keeps it on top.
// Everything the teacher does is reported as signals.

#include <QPoint>
#include <QString>
#include <memory>

#include "BaseWidget.h"
#include "KToolbarData.h"

class KToolbarPrivate;
class KMenu;
class KUISystemTray;
class QTimer;

class KToolbar : public BaseWidget
{
    Q_OBJECT
public:
    explicit KToolbar(QWidget *parent = nullptr);
    ~KToolbar() override;

    void setDisplay(bool show);
    void setLookupFold();
    void setLookupUnfold();
    // colour: hexadecimal RGB text; transparent: decimal percent text.
    void setBackgroundColor(QString colour, QString transparent);
    // The stored topic.
    void setBackgroundColor();
    void setDock(bool left);
    void setRibbonHide(bool hide);

    // State, for the host and for checks.
    Q_INVOKABLE bool isRibbonHidden() const;
    Q_INVOKABLE bool isRibbonAnimating() const;
    Q_INVOKABLE bool isDocking() const;
    Q_INVOKABLE bool isDockedLeft() const;
    Q_INVOKABLE bool isDockedRight() const;
    Q_INVOKABLE bool isLookupFolded() const;
    KMenu *moremenu() const;
    KUISystemTray *systemTray() const;
    QTimer *windowTopTimer() const;
    QTimer *autoHideTimer() const;

    // Name of the boot program during whose run (in the first 1200 s) the window is not raised.
    static QString bootProgramName();

signals:
    void sigToolbarDistance(int x, int y);
    void sigAnnounceClicked();
    void sigLookup(bool isUP, bool bAnimation);
    void sigTrayClicked();
    void sigMoremenuItemClicked(QString itemName);

private slots:
    void sltToolBallClicked();
    void sltAnnounceClicked();
    void sltLookupClicked();
    void sltMoreClicked();
    void sltMoremenuItemClicked(QString itemName);
    void sltSystemTrayShow();
    void sltWindowTopTimerOut();
    void sltTimeoutHide();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void initUI();
    void initButton();
    void initMoremenu();
    void initSystemTray();
    QWidget *hostWindow() const;
    QPoint globalCorner() const;

    std::unique_ptr<KToolbarPrivate> d;
};
