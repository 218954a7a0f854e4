/*
 * Builds a full-screen, frameless, always-on-top window with a background picture, a KRollingLabel
 * in zoom mode and a dark bar holding the date, previous and next arrows, the position and a close
 * button. The constructor reads the subject and sticker from KFileViewerData and builds nothing if
 * either lookup fails, which isBuilt reports. Arrow clicks emit sigOperate and move the strip only
 * when there are at least two stickers, and an event filter switches the arrow pictures between
 * normal and pressed. The rolling label's animation signals hide the bar during a slide and refill
 * its two labels afterwards; the window closes only by whoever handles sigClose.
 */
#include "KCarouselZoomWidget.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <tw/seams.h>

#include "KRollingLabel.h"
#include "Screenmetrics.h"

namespace {
int R(int n) { return Screenmetrics::getRatioValue(n); }
} // namespace

KCarouselZoomWidget::KCarouselZoomWidget(QWidget *parent, int nPage, int nNumOfPage)
    : QWidget(parent), m_nPage(nPage), m_nNumOfPage(nNumOfPage)
{
    setObjectName(QStringLiteral("KCarouselZoomWidget"));
    m_pData = KFileViewerData::getInstance();
    if (!m_pData->getFvSubjectInfo(m_nPage, m_subject) || !m_pData->getFvSubjectInfo(m_nPage, m_nNumOfPage, m_sticker))
        return;
    m_nCount = m_subject.stickers.size();
    m_pageInfo = m_pData->getPageInfo(true);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);

    const int w = m_pageInfo.n[0];
    const int h = m_pageInfo.n[1];
    setFixedSize(w, h);
    m_pMain = new QWidget(this);
    m_pMain->setObjectName(QStringLiteral("mainwidget"));
    m_pMain->setStyleSheet(QStringLiteral("QWidget#mainwidget{background-color:rgba(0,0,0,0);}"));
    m_pBackground = new QLabel(this);
    QPixmap background(m_pageInfo.path[13]);
    if (!background.isNull())
        m_pBackground->setPixmap(background.scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
    m_pBackground->setFixedSize(w, h);
    m_pMain->setFixedSize(w, h);
    // Kept below m_pMain so that the picture and the bar draw over it.
    m_pBackground->stackUnder(m_pMain);

    m_pPictureArea = new QLabel(m_pMain);
    m_pPictureArea->setGeometry(0, 0, w, h);
    m_pRolling = new KRollingLabel(m_pPictureArea, true);
    m_pRolling->setCurrentPageNum(m_nPage, m_nNumOfPage);
    connect(m_pRolling, &KRollingLabel::sigPictureSlide, this, &KCarouselZoomWidget::sltPicSlide);
    connect(m_pRolling, &KRollingLabel::sigAnimationRun, this, &KCarouselZoomWidget::sltAnimationRun);
    // The rolling label's close request is passed straight on as this widget's own sigClose.
    connect(m_pRolling, &KRollingLabel::sigCloseParent, this, &KCarouselZoomWidget::sigClose);
    m_pRolling->show();
    m_pPictureArea->show();

    initBar();

    m_pCentreLayout = new QHBoxLayout;
    m_pCentreLayout->setSpacing(0);
    m_pCentreLayout->setContentsMargins(0, 0, 0, 0);
    m_pCentreLayout->addStretch();
    m_pCentreLayout->addWidget(m_pBar);
    m_pCentreLayout->addStretch();
    m_pOuterLayout = new QVBoxLayout;
    m_pOuterLayout->setSpacing(0);
    m_pOuterLayout->setContentsMargins(0, 0, 0, 0);
    // The vertical stretch pushes the horizontally centred bar to the bottom, and n[15] of spacing
    // lifts it off the bottom edge.
    m_pOuterLayout->addStretch();
    m_pOuterLayout->addLayout(m_pCentreLayout);
    m_pOuterLayout->addSpacing(m_pageInfo.n[15]);
    m_pMain->setLayout(m_pOuterLayout);

    // Installed here because the arrow buttons exist only once initBar has run.
    m_pPrevBtn->installEventFilter(this);
    m_pNextBtn->installEventFilter(this);
    show();
}

KCarouselZoomWidget::~KCarouselZoomWidget() { deleteUI(); }

void KCarouselZoomWidget::initBar()
{
    m_pBar = new QLabel(m_pMain);
    m_pBar->setObjectName(QStringLiteral("lblTimeTotal"));
    m_pBar->setFixedSize(m_pageInfo.n[7], m_pageInfo.n[8]);
    m_pBar->setStyleSheet(
        QStringLiteral("QLabel#lblTimeTotal{background-color: rgba(0, 0, 0, 0.6);color:white;border-radius: %1px;}").arg(R(4)));
    const QString labelStyle =
        QStringLiteral("QLabel{color:#FFFFFF; font-size: %1px; font-family: %2;border: 0px solid #2E9CFD; border-radius: "
                       "0px; padding-left: %3px;}")
            .arg(Screenmetrics::getFontSize(18))
            .arg(QStringLiteral("微软雅黑"))
            .arg(R(0));
    m_pDateLabel = new QLabel(m_pBar);
    // at() requires m_nNumOfPage to be a valid index into the subject's stickers.
    m_pDateLabel->setText(QString::fromStdString(m_subject.stickers.at(m_nNumOfPage).createDate));
    m_pDateLabel->setStyleSheet(labelStyle);
    for (QLabel *&pSeparator : m_pSeparator) {
        pSeparator = new QLabel(m_pBar);
        pSeparator->setFixedSize(m_pageInfo.n[18], m_pageInfo.n[19]);
        pSeparator->setStyleSheet(QStringLiteral("background-color: #FFFFFF;"));
    }
    const QSize arrowSize(m_pageInfo.n[5], m_pageInfo.n[6]);
    m_pPrevBtn = new QPushButton(m_pBar);
    m_pPrevBtn->setObjectName(QStringLiteral("KCarouselZoomWidget_btn_previous"));
    m_pPrevBtn->setStyleSheet(QStringLiteral("background-color:rgba(0,0,0,0);border:none;"));
    m_pPrevBtn->setFixedSize(arrowSize);
    // With fewer than two stickers both arrows start in state 0, which loads the disabled picture
    // and sets the view's own disabled flag.
    setArrowState(m_pPrevBtn, m_nCount < 2 ? 0 : 1);

    m_pPosLabel = new QLabel(m_pBar);
    m_pPosLabel->setStyleSheet(labelStyle);
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(Screenmetrics::getFontSize(18));
    const QString position = QStringLiteral("%1/%2").arg(m_nNumOfPage + 1).arg(m_nCount);
    m_pPosLabel->setText(position);
    // This replaces the fixed width set above with the width of the position text plus n[7].
    m_pBar->setFixedWidth(QFontMetrics(font).horizontalAdvance(position) + m_pageInfo.n[7]);

    m_pNextBtn = new QPushButton(m_pBar);
    m_pNextBtn->setObjectName(QStringLiteral("KCarouselZoomWidget_btn_next"));
    m_pNextBtn->setStyleSheet(QStringLiteral("background-color:rgba(0,0,0,0);border:none;"));
    m_pNextBtn->setFixedSize(arrowSize);
    setArrowState(m_pNextBtn, m_nCount < 2 ? 0 : 1);

    m_pCloseBtn = new QPushButton(m_pBar);
    m_pCloseBtn->setObjectName(QStringLiteral("KCarouselZoomWidget_btn_close"));
    m_pCloseBtn->setFixedSize(m_pageInfo.n[16], m_pageInfo.n[17]);
    m_pCloseBtn->setStyleSheet(QStringLiteral("QPushButton{border-image: url(%1);}                                      "
                                              "     QPushButton:pressed{border-image: url(%2);}")
                                   .arg(m_pageInfo.path[4], m_pageInfo.path[5]));
    connect(m_pCloseBtn, &QPushButton::clicked, this, &KCarouselZoomWidget::sigClose);

    m_pBarLayout = new QHBoxLayout;
    m_pBarLayout->setSpacing(0);
    m_pBarLayout->setContentsMargins(0, 0, 0, 0);
    m_pBarLayout->addSpacing(m_pageInfo.n[9]);
    m_pBarLayout->addWidget(m_pDateLabel);
    m_pBarLayout->addStretch();
    m_pBarLayout->addWidget(m_pSeparator[0]);
    m_pBarLayout->addStretch();
    m_pBarLayout->addWidget(m_pPrevBtn);
    m_pBarLayout->addStretch();
    m_pBarLayout->addWidget(m_pPosLabel);
    m_pBarLayout->addStretch();
    m_pBarLayout->addWidget(m_pNextBtn);
    m_pBarLayout->addStretch();
    m_pBarLayout->addWidget(m_pSeparator[1]);
    m_pBarLayout->addStretch();
    m_pBarLayout->addWidget(m_pCloseBtn);
    m_pBarLayout->addSpacing(m_pageInfo.n[9] / 2);
    m_pBar->setLayout(m_pBarLayout);

    // Previous calls changePage(false) and next calls changePage(true), each through the slot
    // named for the direction the picture slides.
    connect(m_pPrevBtn, &QPushButton::clicked, this, &KCarouselZoomWidget::sltRightMove);
    connect(m_pNextBtn, &QPushButton::clicked, this, &KCarouselZoomWidget::sltLeftMove);
}

void KCarouselZoomWidget::setArrowState(QPushButton *button, int nState)
{
    const bool bPrev = button == m_pPrevBtn;
    QString path;
    // State 0 loads path[11] or path[12], state 1 loads path[0] or path[2], and any other state
    // loads path[1] or path[3], the first of each pair going to previous. Only state 0 sets a
    // flag, and nothing in this widget clears it.
    if (nState == 0) {
        // The view's own flag, not Qt's: a click must still reach sigOperate.
        (bPrev ? m_bPrevDisabled : m_bNextDisabled) = true;
        path = m_pageInfo.path[bPrev ? 11 : 12];
    } else if (nState == 1) {
        path = m_pageInfo.path[bPrev ? 0 : 2];
    } else {
        path = m_pageInfo.path[bPrev ? 1 : 3];
    }
    const QSize arrowSize(m_pageInfo.n[5], m_pageInfo.n[6]);
    QPixmap pixmap(path);
    // A path that fails to load leaves a null pixmap, so the button shows no picture.
    if (!pixmap.isNull())
        pixmap = pixmap.scaled(arrowSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    button->setIconSize(arrowSize);
    button->setIcon(QIcon(pixmap));
}

void KCarouselZoomWidget::deleteUI()
{
    // Each pointer is cleared once its deletion is queued, so a second call, such as the
    // destructor's after an explicit deleteUI, queues nothing more.
    for (QObject **pp : {reinterpret_cast<QObject **>(&m_pMain), reinterpret_cast<QObject **>(&m_pBackground),
                         reinterpret_cast<QObject **>(&m_pOuterLayout), reinterpret_cast<QObject **>(&m_pCentreLayout)}) {
        if (*pp) {
            (*pp)->deleteLater();
            *pp = nullptr;
        }
    }
}

void KCarouselZoomWidget::showTopWindow()
{
    tw::raiseOnTop(this);
}

void KCarouselZoomWidget::sltLeftMove()
{
    // A click always counts as user activity, even when a single sticker leaves nothing to move.
    emit sigOperate();
    if (m_nCount > 1 && m_pRolling)
        m_pRolling->changePage(true);
}

void KCarouselZoomWidget::sltRightMove()
{
    emit sigOperate();
    if (m_nCount > 1 && m_pRolling)
        m_pRolling->changePage(false);
}

void KCarouselZoomWidget::sltPicSlide() { emit sigOperate(); }

void KCarouselZoomWidget::sltAnimationRun(bool bStart, QString sTime, QString sPage)
{
    if (!m_pBar)
        return;
    if (bStart) {
        m_pBar->hide();
        return;
    }
    m_pDateLabel->setText(sTime);
    m_pPosLabel->setText(sPage);
    m_pBar->show();
}

bool KCarouselZoomWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pPrevBtn || watched == m_pNextBtn) {
        const bool bPrev = watched == m_pPrevBtn;
        const bool bDisabled = bPrev ? m_bPrevDisabled : m_bNextDisabled;
        // A disabled arrow keeps its disabled picture; otherwise a press shows the pressed picture
        // and a release the normal one. The base result is returned, so the button still receives
        // every event and clicks still work.
        if (!bDisabled) {
            if (event->type() == QEvent::MouseButtonPress)
                setArrowState(static_cast<QPushButton *>(watched), 2);
            else if (event->type() == QEvent::MouseButtonRelease)
                setArrowState(static_cast<QPushButton *>(watched), 1);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The widget paints nothing itself, so the translucent window shows only its children.
void KCarouselZoomWidget::paintEvent(QPaintEvent *) {}

// Every close request from the window system is refused; the window can close only through
// sigClose.
void KCarouselZoomWidget::closeEvent(QCloseEvent *event) { event->ignore(); }
