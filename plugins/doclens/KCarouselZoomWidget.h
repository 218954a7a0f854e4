#pragma once
// The stickers of one subject over the whole screen: a background, the current sticker as
// large as the screen allows, and a dark bar with the date, previous/next, the position and a
// close button. Closes only through sigClose(), never by the window system.

#include <QWidget>

#include "KFileViewerData.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class KRollingLabel;

class KCarouselZoomWidget : public QWidget
{
    Q_OBJECT
public:
    KCarouselZoomWidget(QWidget *parent, int nPage, int nNumOfPage);
    ~KCarouselZoomWidget() override;

    void deleteUI();
    void showTopWindow();

    // For tests.
    KRollingLabel *rollingLabel() const { return m_pRolling; }
    QPushButton *previousButton() const { return m_pPrevBtn; }
    QPushButton *nextButton() const { return m_pNextBtn; }
    QPushButton *closeButton() const { return m_pCloseBtn; }
    QLabel *dateLabel() const { return m_pDateLabel; }
    QLabel *positionLabel() const { return m_pPosLabel; }
    QLabel *bar() const { return m_pBar; }
    bool isBuilt() const { return m_pRolling != nullptr; }

signals:
    void sigOperate();
    void sigStopFoldMechanics();
    void sigStartFoldMechanics();
    void sigClose();

public slots:
    void sltLeftMove();
    void sltRightMove();
    void sltPicSlide();
    void sltAnimationRun(bool bStart, QString sTime, QString sPage);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void initBar();
    void setArrowState(QPushButton *button, int nState);

    FvPageInfo m_pageInfo;
    QWidget *m_pMain = nullptr;
    QLabel *m_pBar = nullptr;
    QLabel *m_pDateLabel = nullptr;
    QLabel *m_pSeparator[2] = {};
    QLabel *m_pPosLabel = nullptr;
    QLabel *m_pBackground = nullptr;
    QPushButton *m_pPrevBtn = nullptr;
    QPushButton *m_pNextBtn = nullptr;
    QPushButton *m_pCloseBtn = nullptr;
    QLabel *m_pPictureArea = nullptr;
    QVBoxLayout *m_pOuterLayout = nullptr;
    QHBoxLayout *m_pCentreLayout = nullptr;
    QHBoxLayout *m_pBarLayout = nullptr;
    KFileViewerData *m_pData = nullptr;
    FvSubjectInfo m_subject;
    FvStickerInfo m_sticker;
    int m_nPage = 0;
    int m_nNumOfPage = 0;
    int m_nCount = 0;
    KRollingLabel *m_pRolling = nullptr;
    bool m_bNextDisabled = false;
    bool m_bPrevDisabled = false;
};
