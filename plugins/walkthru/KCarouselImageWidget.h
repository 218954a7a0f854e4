#pragma once
// The beginner's guide "新手引导": a frameless, draggable window that slides four pictures in
// turn, with dots marking the current one; after the last picture the dots give way to
// "我知道了" (close) and "再看一遍" (play again).

#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "GuidanceParas.h"

class KRollImageWidget;
class KTitleBarWidget;
class QGraphicsDropShadowEffect;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

class KCarouselImageWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ currentIndex)
public:
    explicit KCarouselImageWidget(QWidget *parent = nullptr);
    ~KCarouselImageWidget() override;

    void startPlay();
    void changeLabelImageState();
    void closeWindow();

    int currentIndex() const { return m_nIndex; }
    KRollImageWidget *rollWidget() const { return m_pRollImageWidget; }

    // Time between two pictures (5000 ms) and length of one slide (1000 ms). The environment
    // variables TARNWELL_GUIDE_CHANGE_MS and TARNWELL_GUIDE_SLIDE_MS shorten them for tests.
    static int changeInterval();
    static int slideDuration();

signals:
    void sigFinished();

public slots:
    void sltOnImageChangeTimeout();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void sltRollFinished();
    void sltReplay();

private:
    void initUI();
    KRollImageWidget *createRollWidget();

    QTimer m_timer;
    int m_nIndex = 0;
    QList<QLabel *> m_lstDotLabels;
    QVBoxLayout *m_pMainLayout = nullptr;
    QWidget *m_pBackgroundWidget = nullptr;
    KTitleBarWidget *m_pTitleBar = nullptr;
    QHBoxLayout *m_pImageLayout = nullptr;
    KRollImageWidget *m_pRollImageWidget = nullptr;
    QHBoxLayout *m_pDotLayout = nullptr;
    QWidget *m_pDotWidget = nullptr;
    QPushButton *m_pbtnLookAgain = nullptr;
    QHBoxLayout *m_pButtonLayout = nullptr;
    QWidget *m_pButtonWidget = nullptr;
    QPushButton *m_pbtnLookFinished = nullptr;
    CarouselParas m_carouselParas;
    QGraphicsDropShadowEffect *m_pShadowEffect = nullptr;
    bool m_bDragging = false;
    QPoint m_pressGlobalPos;
    QPoint m_pressTopLeft;
    QPixmap m_uncheckedDot;
    QPixmap m_checkedDot;
    QString m_strButtonStyle;
};
