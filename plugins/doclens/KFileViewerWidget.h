#pragma once
// The file viewer's panel: a white rounded page in a shadow frame that drops into the UI
// host's container, with the note-kind tabs on its left, the subject bar and close button on
// top and either the carousel of the chosen subject or the empty-state page below. Folds away
// after about half a minute without use or when its window loses activation.

#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "KFileViewerData.h"

class QHBoxLayout;
class QLabel;
class QPropertyAnimation;
class QPushButton;
class QStackedWidget;
class QTimer;
class QVBoxLayout;
class KButtonIrregularListWidget;
class KCarouselWidget;
class KCarouselZoomWidget;
class KDefaultWidget;
namespace Widgetry {
class KToolBarTextStyle;
}

class KFileViewerWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KFileViewerWidget(QWidget *parent = nullptr);
    ~KFileViewerWidget() override;

    void initUI(bool bFlyIn);
    void refreshUI();
    void FlyingIntoAnimation();
    void FlyingOutAnimation();
    void foldUI();
    void closeFileViewerUI();
    void startFoldMachanics();
    void stopFoldMachanics();
    void initCarouseWidget();
    void initDefault(int nType);
    void initToolBarText(int nType, QString sChecked);
    void updataTopLayout(int nType, bool bInit);
    void handleCategory(int nType, bool bInit);

    // The idle tick (2000 ms); tests shorten it.
    static void setFoldTickInterval(int ms);

    // For tests.
    QStackedWidget *stack() const { return m_pStack; }
    KCarouselWidget *carousel() const { return m_pCarousel; }
    KCarouselZoomWidget *zoomView() const { return m_pZoom; }
    KDefaultWidget *emptyPage() const { return m_pDefault; }
    Widgetry::KToolBarTextStyle *subjectBar() const { return m_pSubjectBar; }
    KButtonIrregularListWidget *sideTabs() const { return m_pTabs; }
    QPushButton *closeButton() const { return m_pCloseBtn; }
    QLabel *shadowLabel() const { return m_pShadow; }
    int idleCount() const { return m_nIdleCount; }
    bool isFolding() const { return m_pFoldTimer != nullptr; }
    bool isAnimating() const { return m_bAnimating; }

signals:
    void sigFVFold(bool start);
    void sigFVUnFold(bool start);
    void sigDeleteImg(QString sUuid);
    void sigAboutShow();
    void sigSelectSubject(QString sData);
    void sigClickLargeMap();
    void sigDeleteUIParent();

public slots:
    void sltZoomInImg(int nPage, int nNumOfPage);
    void sltDeleteImg(QString sUuid);
    void sltNoOperate();
    void sltUIOperateHandle();
    void sltHandleChangeCategory(int nType);
    void sltHandleChangeSubject(QString sSubjectName);

protected:
    bool event(QEvent *e) override;

private:
    void fillTopLayout();
    void closeZoom();

    FvHomeInfo m_homeInfo;
    KFileViewerData *m_pData = nullptr;
    QWidget *m_pMain = nullptr;
    QStackedWidget *m_pStack = nullptr;
    KCarouselWidget *m_pCarousel = nullptr;
    KCarouselZoomWidget *m_pZoom = nullptr;
    QWidget *m_pTopBar = nullptr;
    QWidget *m_pSubjectHolder = nullptr;
    QVBoxLayout *m_pMainLayout = nullptr;
    QHBoxLayout *m_pCloseHLayout = nullptr;
    QVBoxLayout *m_pCloseVLayout = nullptr;
    QHBoxLayout *m_pTopLayout = nullptr;
    QHBoxLayout *m_pStackLayout = nullptr;
    int m_nIdleCount = 0;
    QTimer *m_pFoldTimer = nullptr;
    QPropertyAnimation *m_pFlyOut = nullptr;
    QPropertyAnimation *m_pFlyIn = nullptr;
    bool m_bAnimating = false;
    int m_nPage = 0;
    int m_nNumOfPage = 0;
    Widgetry::KToolBarTextStyle *m_pSubjectBar = nullptr;
    KButtonIrregularListWidget *m_pTabs = nullptr;
    QPushButton *m_pCloseBtn = nullptr;
    QLabel *m_pCloseIcon = nullptr;
    KDefaultWidget *m_pDefault = nullptr;
    QLabel *m_pShadow = nullptr;
    QMap<int, QString> m_mapSubject;
};
