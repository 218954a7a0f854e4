/*
 * Builds a frameless, always-on-top, translucent window that shows one subject's stickers through
 * a KRollingLabel, with a grey bar centred on the bottom edge holding the date, the position and a
 * delete button. The constructor reads the subject and sticker from the shared KFileViewerData and
 * builds nothing if either lookup fails. A parentless QTimer calls changePage(true) at the shared
 * interval until the user slides the strip, clicks it or asks to delete. The label's animation
 * signals hide the bar during a slide and rewrite it afterwards. Delete opens a confirmation toast
 * on the carousel's parent; confirming starts its countdown and emits sigImgDelete.
 */
#include "KCarouselWidget.h"

#include <QDebug>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <widgetry/KSkipWidgetToast.h>

#include "KRollingLabel.h"
#include "Screenmetrics.h"

namespace {
// Shared by every carousel and read only when a timer starts, so a change applies from the next
// startCarouseTimer, not to a timer already running.
int s_nAdvanceInterval = 10000;

int R(int n) { return Screenmetrics::getRatioValue(n); }

// A path that fails to load returns the null pixmap unscaled; any other picture is stretched to
// exactly the given size, ignoring its aspect ratio.
QPixmap scaledPicture(const QString &path, const QSize &size)
{
    QPixmap pixmap(path);
    return pixmap.isNull() ? pixmap : pixmap.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Fills %1 with the font size R(14), %2 with the border width R(1) and %3 with the radius R(4);
// arg replaces every occurrence of a marker, which the pressed sections of the OK styles need.
QString buttonStyle(const char *pattern)
{
    return QString::fromUtf8(pattern).arg(QString::number(R(14)), QString::number(R(1)), QString::number(R(4)));
}

const char *const kCancelStyle = "QPushButton{color:#404040; font-size:%1px; font-family:微软雅黑;border: %2px solid "
                                 "#cccccc;background-color:#ffffff;border-radius:%3px;}";
const char *const kOkStyle = "QPushButton{color:#F9F9F9; font-size:%1px; font-family:微软雅黑;border: %2px solid "
                             "#36c681;background-color:#36c681;border-radius:%3px;}QPushButton:pressed{color:#ffffff; "
                             "font-size:%1px; font-family:微软雅黑;border: %2px solid #2fad70;background-color:#2fad70;}";
// The busy variants use a lighter fill or greyed text, and are applied only after a delete is
// confirmed and both buttons are disabled.
const char *const kOkBusyStyle = "QPushButton{color:#F9F9F9; font-size:%1px; font-family:微软雅黑;border: %2px solid "
                                 "#36c681;background-color:#72D7A7;border-radius:%3px;}QPushButton:pressed{color:#ffffff; "
                                 "font-size:%1px; font-family:微软雅黑;border: %2px solid #2fad70;background-color:#2fad70;}";
const char *const kCancelBusyStyle = "QPushButton{color:#999999; font-size:%1px; font-family:微软雅黑;border: %2px solid "
                                     "#e5e5e5;background-color:#ffffff;border-radius:%3px;}";
} // namespace

void KCarouselWidget::setAdvanceInterval(int ms) { s_nAdvanceInterval = ms > 0 ? ms : 10000; }

int KCarouselWidget::advanceInterval() { return s_nAdvanceInterval; }

KCarouselWidget::KCarouselWidget(QWidget *parent, int nPage, int nNumOfPage)
    : QWidget(parent), m_nPage(nPage), m_nNumOfPage(nNumOfPage),
      m_logger(log4cxx::Logger::getLogger("KCarouselWidget")), m_pParent(parent)
{
    setObjectName(QStringLiteral("KCarouselWidget"));
    LOG4CXX_INFO(m_logger, QStringLiteral("KCarouselWidget init page:%1  num:%2").arg(QString::number(nPage), QString::number(nNumOfPage)).toStdString());
    m_pData = KFileViewerData::getInstance();
    // If either lookup fails the widget gets no children, m_pRolling stays null, reFreshImage does
    // nothing and barText returns an empty string.
    if (!m_pData->getFvSubjectInfo(m_nPage, m_subject))
        return;
    if (!m_pData->getFvSubjectInfo(m_nPage, m_nNumOfPage, m_sticker))
        return;
    m_nCount = m_subject.stickers.size();
    m_pageInfo = m_pData->getPageInfo(false);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    initUI();
    LOG4CXX_INFO(m_logger, "initUI ok");
}

KCarouselWidget::~KCarouselWidget() { deleteUI(); }

void KCarouselWidget::initUI()
{
    setFixedSize(m_pageInfo.n[0], m_pageInfo.n[1]);
    m_pMain = new QWidget(this);
    m_pMain->setContentsMargins(0, 0, 0, 0);
    m_pMain->setFixedSize(m_pageInfo.n[0], m_pageInfo.n[1]);
    initImgUI();
    initBottomUI();
    // Started last, so the timer exists only once the rolling label it drives is in place.
    startCarouseTimer();
}

void KCarouselWidget::initImgUI()
{
    m_pPictureArea = new QLabel(m_pMain);
    m_pPictureArea->setGeometry(0, 0, m_pageInfo.n[0], m_pageInfo.n[2]);
    creatRollingLabel();
}

void KCarouselWidget::creatRollingLabel()
{
    LOG4CXX_INFO(m_logger, "creatRollingLabel start");
    m_pRolling = new KRollingLabel(m_pPictureArea, false);
    LOG4CXX_INFO(m_logger, "creatRollingLabel ok");
    m_pRolling->setCurrentPageNum(m_nPage, m_nNumOfPage);
    connect(m_pRolling, &KRollingLabel::sigClicked, this, &KCarouselWidget::sltClickZoom);
    connect(m_pRolling, &KRollingLabel::sigPictureSlide, this, &KCarouselWidget::sltPicSlide);
    connect(m_pRolling, &KRollingLabel::sigAnimationRun, this, &KCarouselWidget::sltAnimationRun);
    LOG4CXX_INFO(m_logger, "creatRollingLabel return");
}

void KCarouselWidget::initBottomUI()
{
    const int barHeight = m_pageInfo.n[8];
    m_pBottomBar = new QLabel(m_pMain);
    m_pBottomBar->setObjectName(QStringLiteral("KCarouselWidget_lbl_bar"));
    m_pBottomBar->setFixedHeight(barHeight);
    m_pDateLabel = new QLabel(m_pBottomBar);
    m_pDateLabel->setObjectName(QStringLiteral("KCarouselWidget_lbl_date"));
    m_pDateLabel->setFixedHeight(barHeight);
    m_pDateLabel->setStyleSheet(QStringLiteral("background-color:rgba(0,0,0,0);border: 0px solid #a0a0a0; "));
    m_pDateLabel->setAlignment(Qt::AlignCenter);
    m_pBottomBar->setStyleSheet(
        QStringLiteral("background-color: rgb(163, 163, 163);color:white;font-size: %1px; font-family: %2;border: 0px "
                       "solid #a3a3a3;                                             "
                       "border-top-left-radius:%3;border-top-right-radius:%3;                                       "
                       "      border-bottom-left-radius:0;border-bottom-right-radius:0;")
            .arg(QString::number(Screenmetrics::getFontSize(14)), QStringLiteral("微软雅黑"), QString::number(R(4))));

    m_pSeparator = new QLabel(m_pBottomBar);
    m_pSeparator->setFixedSize(m_pageInfo.n[18], m_pageInfo.n[19]);
    m_pSeparator->setStyleSheet(QStringLiteral("background-color: #90FFFFFF;"));

    m_pDeleteBtn = new QPushButton(m_pBottomBar);
    m_pDeleteBtn->setObjectName(QStringLiteral("KCarouselWidget_btn_delete"));
    m_pDeleteBtn->setStyleSheet(QStringLiteral("border: 0px solid #a0a0a0; "));
    // The button width is the icon width plus R(24) of padding on each side, matching the two
    // spacings in its own layout.
    m_pDeleteBtn->setFixedSize(R(48) + m_pageInfo.n[12], barHeight);
    m_pDeleteIcon = new QLabel(m_pDeleteBtn);
    m_pDeleteIcon->setFixedSize(m_pageInfo.n[12], m_pageInfo.n[13]);
    m_pDeleteIcon->setPixmap(scaledPicture(m_pageInfo.path[7], QSize(m_pageInfo.n[12], m_pageInfo.n[13])));
    m_pButtonLayout = new QHBoxLayout;
    m_pButtonLayout->setSpacing(0);
    m_pButtonLayout->setContentsMargins(0, 0, 0, 0);
    m_pButtonLayout->addSpacing(R(24));
    m_pButtonLayout->addWidget(m_pDeleteIcon);
    m_pButtonLayout->addSpacing(R(24));
    m_pDeleteBtn->setLayout(m_pButtonLayout);
    connect(m_pDeleteBtn, &QPushButton::clicked, this, &KCarouselWidget::sltDeleteImg);

    m_pBarLayout = new QHBoxLayout;
    m_pBarLayout->setSpacing(0);
    m_pBarLayout->setContentsMargins(0, 0, 0, 0);
    m_pBarLayout->addSpacing(R(24));
    m_pBarLayout->addWidget(m_pDateLabel);
    m_pBarLayout->addSpacing(R(24));
    m_pBarLayout->addWidget(m_pSeparator);
    m_pBarLayout->addWidget(m_pDeleteBtn);
    m_pBottomBar->setLayout(m_pBarLayout);

    // The text has the form "date    position/count" with a 1-based position, so index 2 of 5
    // stickers gives "3/5". An index past the list leaves the text unset and creates no logo.
    if (m_nNumOfPage < m_subject.stickers.size()) {
        updatatotalTimeBar(QStringLiteral("%1    %2/%3")
                               .arg(QString::fromStdString(m_sticker.createDate), QString::number(m_nNumOfPage + 1),
                                    QString::number(m_nCount)));
        initLogo();
    } else {
        qDebug() << "m_nNumOfPage err!!!!!";
    }
}

void KCarouselWidget::initLogo()
{
    const int logoWidth = m_pageInfo.n[10];
    const int logoHeight = m_pageInfo.n[11];
    m_pLogo = new QLabel(m_pMain);
    m_pLogo->setFixedSize(logoWidth, logoHeight);
    m_pLogo->setPixmap(scaledPicture(m_pageInfo.path[10], QSize(logoWidth, logoHeight)));
    // Pinned to the bottom-right corner, R(1) in from the right edge and R(12) up from the bottom.
    m_pLogo->move(m_pMain->width() - logoWidth - R(1), m_pMain->height() - logoHeight - R(12));
    m_pLogo->show();
    m_pLogo->setStyleSheet(QStringLiteral("background-color:#0000000;"));
}

void KCarouselWidget::updatatotalTimeBar(QString text)
{
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(Screenmetrics::getFontSize(14));
    m_pDateLabel->setText(text);
    // The width follows the text, so it is recomputed on every change and the bar is centred
    // again. With n[0]=800 and a width of 200 it starts at x=300. show() brings back a bar that
    // sltAnimationRun hid.
    const int barWidth = QFontMetrics(font).horizontalAdvance(text) + m_pageInfo.n[7] + R(4);
    const int barHeight = m_pageInfo.n[8];
    m_pBottomBar->setGeometry((m_pageInfo.n[0] - barWidth) / 2, m_pageInfo.n[1] - barHeight, barWidth, barHeight);
    m_pBottomBar->show();
    LOG4CXX_INFO(m_logger, "bar text: " << text.toStdString());
}

QString KCarouselWidget::barText() const { return m_pDateLabel ? m_pDateLabel->text() : QString(); }

void KCarouselWidget::startCarouseTimer()
{
    m_bSlid = false;
    // Needs more than one sticker and no running timer, so repeated calls never stack timers.
    // m_bSlid is cleared either way.
    if (m_nCount > 1 && !m_pTimer) {
        m_pTimer = new QTimer;
        connect(m_pTimer, &QTimer::timeout, this, &KCarouselWidget::sltSwtichImgTimer);
        m_pTimer->start(s_nAdvanceInterval);
    }
}

void KCarouselWidget::stopCarouseTimer()
{
    if (!m_pTimer)
        return;
    // Disconnecting first stops any later timeout from reaching sltSwtichImgTimer. The cleared
    // pointer is what isAdvancing reports.
    m_pTimer->disconnect();
    m_pTimer->stop();
    m_pTimer->setParent(nullptr);
    m_pTimer->deleteLater();
    m_pTimer = nullptr;
}

void KCarouselWidget::reFreshImage()
{
    if (!m_pRolling)
        return;
    // The page and index are read again from the data's current position, because the strip may
    // have moved away from the ones given to the constructor.
    const CurrentFvSubjectInfo current = m_pData->getCurrentFvSubjectInfoFixed();
    m_nPage = current.pageId;
    m_nNumOfPage = current.numOfPage;
    // The subject may have changed: the auto-advance decides by the count of the one now shown.
    FvSubjectInfo subject;
    if (m_pData->getFvSubjectInfo(m_nPage, subject)) {
        m_subject = subject;
        m_nCount = subject.stickers.size();
    } else {
        m_subject = FvSubjectInfo();
        m_nCount = 0;
    }
    // This only stops the timer; auto-advance comes back only through startCarouseTimer.
    if (m_nCount <= 1)
        stopCarouseTimer();
    // An open confirmation refers to the sticker shown before the refresh, so it is discarded.
    deleteComfirmBox();
    m_pRolling->reFreshImage();
}

void KCarouselWidget::deleteComfirmBox() { deleteSkipToastWdt(); }

void KCarouselWidget::deleteUI()
{
    m_bSlid = false;
    stopCarouseTimer();
    if (m_pToast) {
        m_pToast->setParent(nullptr);
        m_pToast->deleteLater();
        m_pToast = nullptr;
    }
}

void KCarouselWidget::sltSwtichImgTimer()
{
    // After a manual slide, or once the timer is gone, a tick moves nothing.
    if (!m_bSlid && m_pTimer && m_pRolling)
        m_pRolling->changePage(true);
}

void KCarouselWidget::sltPicSlide()
{
    emit sigOperate();
    stopCarouseTimer();
    // The flag keeps a tick already queued from moving the strip until startCarouseTimer clears
    // it.
    m_bSlid = true;
}

void KCarouselWidget::sltAnimationRun(bool bStart, QString sTime, QString sPage)
{
    if (!m_pBottomBar)
        return;
    if (bStart) {
        m_pBottomBar->hide();
        return;
    }
    // The rolling label's strings already hold the date and position, so they are joined without a
    // count.
    updatatotalTimeBar(QStringLiteral("%1    %2").arg(sTime, sPage));
}

void KCarouselWidget::sltClickZoom(int nPage, int nNumOfPage)
{
    emit sigStopFoldMechanics();
    emit sigImgClicked(nPage, nNumOfPage);
    stopCarouseTimer();
}

void KCarouselWidget::sltDeleteImg()
{
    // While a confirmation is open, a second press is ignored.
    if (m_pToast)
        return;
    // The timer stays stopped whether or not the delete goes ahead, including when a lookup below
    // fails.
    stopCarouseTimer();
    const CurrentFvSubjectInfo current = m_pData->getCurrentFvSubjectInfoFixed();
    m_nPage = current.pageId;
    m_nNumOfPage = current.numOfPage;
    FvSubjectInfo subject;
    if (!m_pData->getFvSubjectInfo(m_nPage, subject))
        return;
    FvStickerInfo sticker;
    if (!m_pData->getFvSubjectInfo(m_nPage, m_nNumOfPage, sticker))
        return;
    // The name is kept here because the shown position may change while the user decides;
    // sigImgDelete later sends this stored name.
    m_strDeleteName = QString::fromStdString(sticker.stickerName);
    // The kind word in the question follows the subject's lesson name, and any other name gets the
    // homework word.
    QString strKind = QStringLiteral("作业");
    if (subject.lessonName == QStringLiteral("通知"))
        strKind = QStringLiteral("通知");
    else if (subject.lessonName == QStringLiteral("值日"))
        strKind = QStringLiteral("值日");
    const QString line0 = QStringLiteral("确定要删除\"%1\"").arg(QString::fromStdString(sticker.createDate));
    const QString line1 = QStringLiteral("的%2吗？").arg(strKind);
    initSkipToastWidget();
    m_pToast->setWarning0(line0, true);
    m_pToast->setWarning1(line1, true);
    m_pToast->move(R(8), R(8));
    m_pToast->show();
}

void KCarouselWidget::initSkipToastWidget()
{
    emit sigStopFoldMechanics();
    LOG4CXX_INFO(m_logger, "initSkipToastWidget");
    m_confirmInfo = KFileViewerData::getInstance()->getConfirmInfo();
    const FvHomeInfo home = m_pData->getFvHomeInfo();
    // Parented to the carousel's parent and sized to the home area; m_pToast is a QPointer, so it
    // becomes null when the toast is deleted.
    m_pToast = new Widgetry::KSkipWidgetToast(10, R(4), m_pParent);
    m_pToast->setStyleSheet(QStringLiteral("border-radius:%1px;").arg(R(4)));
    m_pToast->setFixedSize(home.nWidth, home.nHeight);
    m_pToast->setIconPath(m_confirmInfo.iconPath, QSize(m_confirmInfo.n[4], m_confirmInfo.n[5]));
    const QSize buttonSize(m_confirmInfo.n[2], m_confirmInfo.n[3]);
    // The ids "cancle" and "ok" are compared in onToastButton and looked up there with findChild,
    // so all these places must use the same ids.
    m_pToast->addButton(QStringLiteral("取消"), buttonStyle(kCancelStyle), QStringLiteral("cancle"), buttonSize, false);
    m_pToast->addButton(QStringLiteral("确定"), buttonStyle(kOkStyle), QStringLiteral("ok"), buttonSize, false);
    m_pToast->setMaskBGVisible(true);
    connect(m_pToast, &Widgetry::KSkipWidgetToast::sigButtonClicked, this, &KCarouselWidget::onToastButton);
}

void KCarouselWidget::onToastButton(QString id)
{
    if (!m_pToast)
        return;
    if (id == QLatin1String("cancle")) {
        deleteSkipToastWdt();
        emit sigStartFoldMechanics();
        return;
    }
    // Any other id is ignored and leaves the toast open.
    if (id != QLatin1String("ok"))
        return;
    LOG4CXX_INFO(m_logger, "click ok");
    const QSize buttonSize(m_confirmInfo.n[2], m_confirmInfo.n[3]);
    m_pToast->updateButton(QStringLiteral("删除中"), buttonStyle(kOkStyle), QStringLiteral("ok"), buttonSize, false);
    m_pToast->startCountDown();
    // Only a child whose object name matches the id is restyled and disabled, so neither button
    // can be pressed again during the countdown.
    if (auto *pOk = m_pToast->findChild<QPushButton *>(QStringLiteral("ok"))) {
        pOk->setStyleSheet(buttonStyle(kOkBusyStyle));
        pOk->setEnabled(false);
    }
    if (auto *pCancel = m_pToast->findChild<QPushButton *>(QStringLiteral("cancle"))) {
        pCancel->setStyleSheet(buttonStyle(kCancelBusyStyle));
        pCancel->setEnabled(false);
    }
    // The toast closes by itself when the countdown ends, after the delete request has been sent.
    connect(m_pToast, &Widgetry::KSkipWidgetToast::sigTimeOut, this, &KCarouselWidget::deleteSkipToastWdt);
    emit sigStartFoldMechanics();
    emit sigImgDelete(m_strDeleteName);
}

void KCarouselWidget::deleteSkipToastWdt()
{
    if (!m_pToast)
        return;
    // The toast is hidden at once and detached so that its parent's teardown cannot delete it too.
    // Deletion is deferred because this can run from the toast's own signal, and deleting the
    // sender during that emission would destroy it mid-call.
    m_pToast->hide();
    m_pToast->setParent(nullptr);
    m_pToast->deleteLater();
    m_pToast = nullptr;
}
