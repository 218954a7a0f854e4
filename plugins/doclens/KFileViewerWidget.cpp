/*
 * Builds the file viewer panel: a shadow label carrying a white main area with category tabs on
 * the left, a subject bar and close button on top, and a stack that shows either a sticker
 * carousel or the placeholder page. Tab and subject clicks move the selection in KFileViewerData
 * and choose the stack page, and a carousel click opens a full-screen zoom window. A parentless
 * timer counts idle ticks, and the panel folds either on enough idle ticks or when its window is
 * deactivated. Folding runs the fly-out animation, whose end emits sigFVFold(false) so the
 * controller removes the panel.
 */
#include "KFileViewerWidget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <log4cxx/logger.h>
#include <widgetry/KToolBarTextStyle.h>

#include "KButtonIrregularListWidget.h"
#include "KCarouselWidget.h"
#include "KCarouselZoomWidget.h"
#include "KDefaultWidget.h"
#include "Screenmetrics.h"

namespace {
// Shared by every panel; only timers started after setFoldTickInterval use the new value.
int s_nFoldTick = 2000;

log4cxx::LoggerPtr logger() { return log4cxx::Logger::getLogger("Doclens"); }

struct Trace
{
    explicit Trace(const char *name) : m_name(name)
    {
        LOG4CXX_DEBUG(logger(), "******" << "KFileViewerWidget::" << m_name << " in ******");
    }
    ~Trace() { LOG4CXX_DEBUG(logger(), "******" << "KFileViewerWidget::" << m_name << " out ******"); }
    const char *m_name;
};

int R(int n) { return Screenmetrics::getRatioValue(n); }
} // namespace

// Zero or negative values restore the 2000 ms default.
void KFileViewerWidget::setFoldTickInterval(int ms) { s_nFoldTick = ms > 0 ? ms : 2000; }

KFileViewerWidget::KFileViewerWidget(QWidget *parent)
    : QWidget(parent)
{
    Trace t("KFileViewerWidget");
    setObjectName(QStringLiteral("KFileViewerWidget"));
    m_pData = KFileViewerData::getInstance();
    m_homeInfo = m_pData->getFvHomeInfo();
    m_mapSubject = m_pData->getSubjectMap();
    const int PW = m_homeInfo.nWidth;
    const int PH = m_homeInfo.nHeight;
    // The widget is the panel plus an R(8) margin on each side for the shadow: with a ratio of 1,
    // 842 x 556.
    setFixedSize(PW + 2 * R(8), PH + 2 * R(8));
    setAttribute(Qt::WA_TranslucentBackground);

    m_pShadow = new QLabel(this);
    m_pShadow->setObjectName(QStringLiteral("shadowWdt"));
    m_pShadow->setFixedSize(size());
    QPixmap shadow(m_homeInfo.shadowImage);
    if (!shadow.isNull())
        m_pShadow->setPixmap(shadow.scaled(m_pShadow->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
    m_pShadow->setScaledContents(true);

    // The main area is a child of the shadow label, so the fly animations move both by moving the
    // shadow.
    m_pMain = new QWidget(m_pShadow);
    m_pMain->setObjectName(QStringLiteral("mainWdt"));
    m_pMain->setFixedSize(PW, PH);
    m_pMain->setStyleSheet(
        QStringLiteral("QWidget#mainWdt{background-color:#FFFFFF;border: %1px solid #FFFFFF;border-radius: %2px;}")
            .arg(0)
            .arg(R(4)));
    m_pMain->move(R(8), R(8));
}

// Stops the parentless fold timer and closes the parentless zoom window, neither of which is a
// child of the panel.
KFileViewerWidget::~KFileViewerWidget() { closeFileViewerUI(); }

void KFileViewerWidget::initUI(bool bFlyIn)
{
    Trace t("initUI");
    const int PW = m_homeInfo.nWidth;
    const int PH = m_homeInfo.nHeight;
    // Reading the selection here consumes the data's pending flags, so the first panel shows the
    // subject picked by the first-show rule.
    const CurrentFvSubjectInfo current = m_pData->getCurrentFvSubjectInfo();
    m_nNumOfPage = current.numOfPage;
    m_nPage = current.pageId;

    m_pTabs = new KButtonIrregularListWidget(m_pMain);
    // Tabs are centred vertically: with a ratio of 1, y = (540 - 350) / 2 = 95.
    m_pTabs->setGeometry(0, (PH - R(350)) / 2, R(48), R(350));
    m_pTabs->setCurrentButton(current.noteId);

    m_pTopBar = new QWidget(m_pMain);
    m_pTopBar->setFixedSize(PW, R(48));
    // Must run before fillTopLayout, which reads the subject holder's width.
    initToolBarText(current.noteId, QString());

    m_pCloseBtn = new QPushButton(m_pTopBar);
    m_pCloseBtn->setObjectName(QStringLiteral("KFileViewerWidget_btn_close"));
    m_pCloseBtn->setFixedSize(R(40), R(40));
    m_pCloseBtn->setStyleSheet(QStringLiteral("border: 0px solid #FFFFFF;"));
    m_pCloseIcon = new QLabel(m_pCloseBtn);
    m_pCloseIcon->setFixedSize(R(14), R(14));
    QPixmap close(m_homeInfo.closeImage);
    if (!close.isNull())
        m_pCloseIcon->setPixmap(close.scaled(m_pCloseIcon->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    m_pCloseVLayout = new QVBoxLayout;
    m_pCloseVLayout->setSpacing(0);
    m_pCloseVLayout->setContentsMargins(0, 0, 0, 0);
    m_pCloseVLayout->addSpacing(R(9));
    m_pCloseVLayout->addWidget(m_pCloseIcon);
    m_pCloseVLayout->addStretch();
    m_pCloseHLayout = new QHBoxLayout;
    m_pCloseHLayout->setSpacing(0);
    m_pCloseHLayout->setContentsMargins(0, 0, 0, 0);
    m_pCloseHLayout->addStretch();
    m_pCloseHLayout->addLayout(m_pCloseVLayout);
    m_pCloseHLayout->addStretch();
    m_pCloseBtn->setLayout(m_pCloseHLayout);

    m_pTopLayout = new QHBoxLayout;
    m_pTopLayout->setSpacing(0);
    m_pTopLayout->setContentsMargins(0, 0, 0, 0);
    fillTopLayout();
    m_pTopBar->setLayout(m_pTopLayout);

    m_pStack = new QStackedWidget(m_pMain);
    m_pStackLayout = new QHBoxLayout;
    m_pStackLayout->setSpacing(0);
    m_pStackLayout->setContentsMargins(0, 0, 0, 0);
    m_pStackLayout->addSpacing(R(64));
    m_pStackLayout->addWidget(m_pStack);
    m_pStackLayout->addStretch();

    // Needs m_pStack and m_pTopLayout, both created above; it also rebuilds the top bar for the
    // chosen category.
    handleCategory(current.noteId, true);

    m_pMainLayout = new QVBoxLayout;
    m_pMainLayout->setSpacing(0);
    m_pMainLayout->setContentsMargins(0, 0, 0, 0);
    m_pMainLayout->addSpacing(R(12));
    m_pMainLayout->addWidget(m_pTopBar);
    m_pMainLayout->addStretch();
    m_pMainLayout->addLayout(m_pStackLayout);
    m_pMain->setLayout(m_pMainLayout);

    show();
    // The fly-in starts the fold timer when it finishes, so only the direct path starts it here.
    if (bFlyIn)
        FlyingIntoAnimation();
    else
        startFoldMachanics();

    connect(m_pCloseBtn, &QPushButton::clicked, this, &KFileViewerWidget::sigDeleteUIParent);
    connect(m_pTabs, &KButtonIrregularListWidget::sigClicked, this, &KFileViewerWidget::sltHandleChangeCategory);
}

void KFileViewerWidget::fillTopLayout()
{
    // Centres the subject holder: with a ratio of 1, (826 - 600) / 2 = 113 pixels on the left.
    m_pTopLayout->addSpacing((m_homeInfo.nWidth - m_pSubjectHolder->width()) / 2);
    m_pTopLayout->addWidget(m_pSubjectHolder);
    m_pTopLayout->addStretch();
    m_pTopLayout->addWidget(m_pCloseBtn);
    m_pTopLayout->addSpacing(R(16));
}

void KFileViewerWidget::initToolBarText(int nType, QString sChecked)
{
    // The previous bar and holder are replaced, not reused; hiding the holder takes it off screen
    // before its deferred deletion.
    if (m_pSubjectBar) {
        m_pSubjectBar->deleteLater();
        m_pSubjectBar = nullptr;
    }
    if (m_pSubjectHolder) {
        m_pSubjectHolder->hide();
        m_pSubjectHolder->deleteLater();
        m_pSubjectHolder = nullptr;
    }
    // Created without a parent; adding it to the top layout gives it one.
    m_pSubjectHolder = new QWidget;
    m_pSubjectHolder->setStyleSheet(QStringLiteral("background-color:#ffffff;"));
    m_pSubjectHolder->setFixedSize(R(600), R(48));
    m_pSubjectBar = new Widgetry::KToolBarTextStyle(m_pSubjectHolder, true);
    m_pSubjectBar->setBtnResponseTimeInterval(300);
    if (nType == 0) {
        for (int i = 0; i <= 4; ++i)
            m_pSubjectBar->addFunButton(m_mapSubject.value(i), m_mapSubject.value(i));
        // An explicit choice wins. Otherwise the stored subject is checked, and any subject
        // containing the key-4 name checks the key-4 button.
        if (!sChecked.isEmpty()) {
            m_pSubjectBar->setCheckedBtn(sChecked);
        } else {
            const CurrentFvSubjectInfo current = m_pData->getCurrentFvSubjectInfo();
            if (current.subId.contains(m_mapSubject.value(4)))
                m_pSubjectBar->setCheckedBtn(m_mapSubject.value(4));
            else
                m_pSubjectBar->setCheckedBtn(current.subId);
        }
    } else {
        // Duty and notice get a single button with their name, disabled so it can't be clicked.
        const QString name = nType == 1 ? m_mapSubject.value(5) : m_mapSubject.value(6);
        m_pSubjectBar->addFunButton(name, name);
        m_pSubjectBar->setBtnEnable(name, false);
        m_pSubjectBar->setButtonMargin(R(70));
    }
    m_pSubjectBar->adjustSize();
    m_pSubjectBar->move((m_pSubjectHolder->width() - m_pSubjectBar->width()) / 2, 5);
    connect(m_pSubjectBar, &Widgetry::KToolBarTextStyle::sigBtnClicked, this,
            &KFileViewerWidget::sltHandleChangeSubject);
}

void KFileViewerWidget::updataTopLayout(int nType, bool bInit)
{
    // Deleting the layout items leaves their widgets alive; the old holder goes through
    // deleteLater in initToolBarText.
    while (QLayoutItem *pItem = m_pTopLayout->takeAt(0))
        delete pItem;
    // Outside init the key-0 button is checked, matching the subject that handleCategory stores
    // for homework.
    initToolBarText(nType, bInit ? QString() : m_mapSubject.value(0));
    fillTopLayout();
}

void KFileViewerWidget::handleCategory(int nType, bool bInit)
{
    Trace t("handleCategory");
    // The carousel's timer is stopped first; initCarouseWidget restarts it only when the carousel
    // is shown again.
    if (m_pCarousel)
        m_pCarousel->stopCarouseTimer();
    m_pData->setCurrentFvSubjectNoteId(nType);
    sltUIOperateHandle();
    if (!bInit)
        m_nNumOfPage = 0;
    bool bFound = false;
    if (nType == 0) {
        if (!bInit) {
            // A homework tab click opens the first subject whose name contains the key-0 name, as
            // the combined entry's does, and resets the stored subject to that name.
            m_nPage = m_pData->getPageIdByCategory(0);
            bFound = m_pData->checkExistHomeWork();
            m_pData->setCurrentFvSubjectSubId(m_mapSubject.value(0));
        } else {
            const CurrentFvSubjectInfo current = m_pData->getCurrentFvSubjectInfoFixed();
            m_nPage = m_pData->getPageIdBySubject(current.subId);
            bFound = m_pData->checkExistHomeWork(current.subId);
        }
    } else if (nType == 1 || nType == 2) {
        m_nPage = m_pData->getPageIdByCategory(nType);
        emit sigSelectSubject(m_mapSubject.value(nType == 1 ? 5 : 6));
        bFound = m_pData->checkExistPicture(nType);
    }
    // Page first, then index: setCurrentFvSubjectPage resets numOfPage, so the reverse order would
    // lose m_nNumOfPage.
    m_pData->setCurrentFvSubjectPage(m_nPage);
    m_pData->setCurrentFvSubjectNumOfPage(m_nNumOfPage);
    if (bFound) {
        initCarouseWidget();
        m_pStack->setCurrentWidget(m_pCarousel);
    } else {
        initDefault(nType);
        m_pStack->setCurrentWidget(m_pDefault);
    }
    updataTopLayout(nType, bInit);
}

void KFileViewerWidget::sltHandleChangeSubject(QString sSubjectName)
{
    Trace t("sltHandleChangeSubject");
    if (m_pCarousel)
        m_pCarousel->stopCarouseTimer();
    sltUIOperateHandle();
    const int nPage = m_pData->getPageIdBySubject(sSubjectName);
    m_pData->setCurrentFvSubjectNumOfPage(0);
    // A subject without stickers leaves the stored page untouched, but m_nPage becomes -1.
    if (nPage >= 0)
        m_pData->setCurrentFvSubjectPage(nPage);
    m_nPage = nPage;
    m_pData->setCurrentFvSubjectSubId(sSubjectName);
    m_nNumOfPage = 0;
    emit sigSelectSubject(sSubjectName);
    if (m_pData->checkExistHomeWork(sSubjectName)) {
        initCarouseWidget();
        m_pStack->setCurrentWidget(m_pCarousel);
    } else {
        // An empty subject shows the homework placeholder.
        initDefault(0);
        m_pStack->setCurrentWidget(m_pDefault);
    }
}

void KFileViewerWidget::sltHandleChangeCategory(int nType) { handleCategory(nType, false); }

void KFileViewerWidget::initCarouseWidget()
{
    // An existing carousel is refreshed and restarted instead of rebuilt; its page arguments are
    // given only at construction.
    if (m_pCarousel) {
        m_pCarousel->reFreshImage();
        m_pCarousel->startCarouseTimer();
        return;
    }
    m_pCarousel = new KCarouselWidget(m_pShadow, m_nPage, m_nNumOfPage);
    connect(m_pCarousel, &KCarouselWidget::sigImgClicked, this, &KFileViewerWidget::sltZoomInImg);
    connect(m_pCarousel, &KCarouselWidget::sigImgDelete, this, &KFileViewerWidget::sltDeleteImg);
    connect(m_pCarousel, &KCarouselWidget::sigOperate, this, &KFileViewerWidget::sltUIOperateHandle);
    connect(m_pCarousel, &KCarouselWidget::sigStopFoldMechanics, this, &KFileViewerWidget::stopFoldMachanics);
    connect(m_pCarousel, &KCarouselWidget::sigStartFoldMechanics, this, &KFileViewerWidget::startFoldMachanics);
    // Index 1 follows the placeholder at 0 when it exists; otherwise the carousel goes last.
    m_pStack->insertWidget(1, m_pCarousel);
}

void KFileViewerWidget::initDefault(int nType)
{
    if (m_pDefault) {
        m_pDefault->updateDefaultPicture(nType);
        return;
    }
    m_pDefault = new KDefaultWidget(this, nType);
    m_pStack->insertWidget(0, m_pDefault);
}

void KFileViewerWidget::refreshUI()
{
    Trace t("refreshUI");
    if (m_pCarousel)
        m_pCarousel->deleteComfirmBox();
    // This consumes the deletion or lesson-change flag. setCurrentFvSubjectPage then resets the
    // index, so m_nNumOfPage ends at 0 for a found subject and -1 otherwise.
    const CurrentFvSubjectInfo current = m_pData->getCurrentFvSubjectInfo();
    int nPage = -1;
    bool bFound = false;
    if (current.noteId == 0) {
        nPage = m_pData->getPageIdBySubject(current.subId);
        bFound = m_pData->checkExistHomeWork(current.subId);
    } else {
        nPage = m_pData->getPageIdByCategory(current.noteId);
        bFound = m_pData->checkExistPicture(current.noteId);
    }
    m_pData->setCurrentFvSubjectPage(nPage);
    m_nPage = nPage;
    m_nNumOfPage = m_pData->getCurrentFvSubjectInfoFixed().numOfPage;
    if (bFound) {
        initCarouseWidget();
        m_pStack->setCurrentWidget(m_pCarousel);
    } else {
        initDefault(current.noteId);
        m_pStack->setCurrentWidget(m_pDefault);
    }
}

void KFileViewerWidget::sltZoomInImg(int nPage, int nNumOfPage)
{
    Trace t("sltZoomInImg");
    // Only one zoom window exists; a second click calls showTopWindow on it instead of building
    // another.
    if (m_pZoom) {
        m_pZoom->showTopWindow();
        return;
    }
    FvStickerInfo sticker;
    if (!m_pData->getFvSubjectInfo(nPage, nNumOfPage, sticker)) {
        // Nothing to show: undo what the carousel paused for the view.
        LOG4CXX_WARN(logger(), "KFileViewerWidget::sltZoomInImg: no sticker " << nNumOfPage << " in subject " << nPage);
        startFoldMachanics();
        if (m_pCarousel)
            m_pCarousel->startCarouseTimer();
        return;
    }
    emit sigClickLargeMap();
    // The zoom window has no parent, so it is a top-level window of its own, and it is deleted
    // only through closeZoom.
    m_pZoom = new KCarouselZoomWidget(nullptr, nPage, nNumOfPage);
    m_pZoom->show();
    connect(m_pZoom, &KCarouselZoomWidget::sigOperate, this, &KFileViewerWidget::sltUIOperateHandle);
    // Closing undoes the zoom's pause: the carousel reloads its pictures, then the fold timer and
    // the carousel timer restart.
    connect(m_pZoom, &KCarouselZoomWidget::sigClose, this, [this] {
        closeZoom();
        if (m_pCarousel)
            m_pCarousel->reFreshImage();
        startFoldMachanics();
        if (m_pCarousel)
            m_pCarousel->startCarouseTimer();
    });
}

void KFileViewerWidget::closeZoom()
{
    if (!m_pZoom)
        return;
    m_pZoom->deleteUI();
    m_pZoom->hide();
    m_pZoom->deleteLater();
    // Cleared so that event() and the fly-in's end see the zoom as gone even before the deferred
    // deletion.
    m_pZoom = nullptr;
}

void KFileViewerWidget::sltDeleteImg(QString sUuid) { emit sigDeleteImg(sUuid); }

void KFileViewerWidget::startFoldMachanics()
{
    // Calling this again does nothing while a timer exists; the timer is parentless and is freed
    // only by stopFoldMachanics.
    if (m_pFoldTimer)
        return;
    m_pFoldTimer = new QTimer;
    connect(m_pFoldTimer, &QTimer::timeout, this, &KFileViewerWidget::sltNoOperate);
    m_pFoldTimer->start(s_nFoldTick);
}

void KFileViewerWidget::stopFoldMachanics()
{
    if (!m_pFoldTimer)
        return;
    m_pFoldTimer->stop();
    m_pFoldTimer->deleteLater();
    m_pFoldTimer = nullptr;
    // The idle count restarts only on stop, so a restarted timer folds after a full quiet period.
    m_nIdleCount = 0;
}

void KFileViewerWidget::sltNoOperate()
{
    ++m_nIdleCount;
    // The sixteenth quiet tick folds: with the 2000 ms default, that is 32 seconds without an
    // operation.
    if (m_nIdleCount > 15)
        foldUI();
}

void KFileViewerWidget::sltUIOperateHandle() { m_nIdleCount = 0; }

void KFileViewerWidget::foldUI()
{
    Trace t("foldUI");
    // The timer stops first so no further tick can fold again while the fly-out runs.
    stopFoldMachanics();
    emit sigFVFold(true);
    FlyingOutAnimation();
}

void KFileViewerWidget::closeFileViewerUI()
{
    stopFoldMachanics();
    closeZoom();
}

void KFileViewerWidget::FlyingIntoAnimation()
{
    // m_bAnimating, set once an animation starts and cleared when it finishes, keeps fly-in and
    // fly-out from overlapping.
    if (m_bAnimating)
        return;
    const int PW = m_homeInfo.nWidth;
    const int PH = m_homeInfo.nHeight;
    m_pFlyIn = new QPropertyAnimation(m_pShadow, "geometry", this);
    m_pFlyIn->setDuration(500);
    m_pFlyIn->setStartValue(QRect(0, -PH, PW, PH));
    m_pFlyIn->setEndValue(QRect(0, 0, PW, PH));
    connect(m_pFlyIn, &QPropertyAnimation::finished, this, [this] {
        m_pFlyIn->deleteLater();
        m_pFlyIn = nullptr;
        m_bAnimating = false;
        // The fold timer only starts once the panel has landed.
        startFoldMachanics();
        emit sigFVUnFold(false);
        repaint();
        if (!m_pZoom)
            activateWindow();
    });
    m_pFlyIn->start();
    m_bAnimating = true;
}

void KFileViewerWidget::FlyingOutAnimation()
{
    if (m_bAnimating)
        return;
    const int PW = m_homeInfo.nWidth;
    const int PH = m_homeInfo.nHeight;
    // The sliding panel ignores the mouse, and any zoom window closes first.
    m_pShadow->setAttribute(Qt::WA_TransparentForMouseEvents);
    closeZoom();
    m_pFlyOut = new QPropertyAnimation(m_pShadow, "geometry", this);
    m_pFlyOut->setDuration(500);
    m_pFlyOut->setStartValue(QRect(0, 0, PW + 2 * R(8), PH + 2 * R(8)));
    m_pFlyOut->setEndValue(QRect(0, -PH, PW + 2 * R(8), PH + 2 * R(8)));
    connect(m_pFlyOut, &QPropertyAnimation::finished, this, [this] {
        m_pFlyOut->deleteLater();
        m_pFlyOut = nullptr;
        // sigFVFold(false) reaches the controller, which removes this panel with deleteLater, so
        // the flag reset after it still runs on a live object.
        closeFileViewerUI();
        emit sigFVFold(false);
        m_bAnimating = false;
    });
    m_pFlyOut->start();
    m_bAnimating = true;
}

bool KFileViewerWidget::event(QEvent *e)
{
    // Losing activation folds the panel, except while the zoom window, a separate top-level
    // window, is open.
    if (e->type() == QEvent::WindowDeactivate && !m_pZoom)
        foldUI();
    return QWidget::event(e);
}
