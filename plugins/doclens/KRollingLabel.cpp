/*
 * Fills the sticker strip from the shared KFileViewerData and hands the pictures to a three-page
 * KPageRing, which runs the slide and snap-back animations. setCurrentPageNum or reFreshImage load
 * the previous, current and next sticker of one subject. A mouse release becomes a tap, a slide or
 * a snap-back. Before a slide, the current index moves and is written back to the data object;
 * when the slide ends, the page that moved is refilled with the sticker beyond the new current
 * one. The date and the "n/count" text are then emitted, and zoom mode adds close handling to
 * taps.
 */
#include "KRollingLabel.h"

#include <QMouseEvent>
#include <QPushButton>

#include "Screenmetrics.h"

KRollingLabel::KRollingLabel(QWidget *parent, bool bZoom)
    : QLabel(parent), m_bZoom(bZoom), m_logger(log4cxx::Logger::getLogger("KCarouselWidget"))
{
    // Parameters, sizes and slip time are read here once, before initUI, which sizes everything
    // from m_size; the path at index 9 of the non-zoom page info becomes the fallback picture.
    m_pData = KFileViewerData::getInstance();
    m_paras = m_pData->getParas();
    m_size = m_pData->getRollingSize(bZoom);
    m_nSlipTime = m_paras.nSlipTime;
    m_strErrorPicture = m_pData->getPageInfo(false).path[9];
    LOG4CXX_INFO(m_logger, "KRollingLabel start");
    initUI();
    LOG4CXX_INFO(m_logger, "KRollingLabel initok");
}

KRollingLabel::~KRollingLabel()
{
    // Set first so that onSlideFinished stops refilling pages while the ring is being stopped.
    m_bClosing = true;
    m_pRing->stop();
}

void KRollingLabel::initUI()
{
    const int w = m_size.nPictureWidth;
    setFixedSize(w, m_size.nStripHeight);
    // The ring spans one picture width by the strip height; a finished snap-back only re-emits the
    // date and page text.
    m_pRing = new Widgetry::KPageRing(this, QSize(w, m_size.nStripHeight));
    connect(m_pRing, &Widgetry::KPageRing::sigSlideFinished, this, &KRollingLabel::onSlideFinished);
    connect(m_pRing, &Widgetry::KPageRing::sigSnapBackFinished, this, [this] { setImgTime(); });
    initCloseBtn();
}

void KRollingLabel::initCloseBtn()
{
    // Close type 0 means no floating button: m_pCloseBtn stays null, and every later use checks
    // for that.
    if (m_paras.nZoomPictureCloseType == 0)
        return;
    m_pCloseBtn = new QPushButton(this);
    m_pCloseBtn->setObjectName(QStringLiteral("KRollingLabel_closeFloat"));
    m_pCloseBtn->setFixedSize(m_size.closeButtonSize.isValid() ? m_size.closeButtonSize
                                                               : QSize(Screenmetrics::getRatioValue(72),
                                                                       Screenmetrics::getRatioValue(72)));
    m_pCloseBtn->setStyleSheet(QStringLiteral("QPushButton{border-image: url(%1);border:0px solid #00000000;}"
                                              "                                           "
                                              "QPushButton:pressed{border-image: url(%2);border:0px solid #00000000;}")
                                   .arg(m_size.closeImage, m_size.closePressedImage));
    m_pCloseBtn->hide();
    connect(m_pCloseBtn, &QPushButton::clicked, this, &KRollingLabel::sigCloseParent);
}

void KRollingLabel::showPicture(int nLabel, const FvStickerInfo &sticker)
{
    // A broken sticker shows the fallback picture; if that fails too, the null pixmap is still
    // passed on and leaves the page blank.
    const QPixmap pixmap = loadFitted(QString::fromStdString(sticker.stickerPath), m_strErrorPicture,
                                      m_size.nPictureWidth, m_size.nPictureHeight);
    if (pixmap.isNull())
        LOG4CXX_WARN(m_logger, "KRollingLabel: neither the sticker " << sticker.stickerPath
                                                                     << " nor the error picture loads");
    // Centred in the picture's own area, which may be lower than the strip.
    m_pRing->showPicture(nLabel, pixmap, QSize(m_size.nPictureWidth, m_size.nPictureHeight));
}

void KRollingLabel::setCurrentPageNum(int nPage, int nNumOfPage)
{
    m_nPage = nPage;
    m_nNumOfPage = nNumOfPage;
    initPicture();
}

bool KRollingLabel::initPicture()
{
    // While set, changePage, adjustPosAnimation and reverseAdjustPosAni ignore requests.
    m_bLoading = true;
    LOG4CXX_INFO(m_logger, "initPicture start");
    FvSubjectInfo subject;
    if (!m_pData->getFvSubjectInfo(m_nPage, subject))
        return false;
    const int nCount = subject.stickers.size();
    FvStickerInfo first;
    if (!m_pData->getFvSubjectInfo(m_nPage, 0, first))
        return false;
    const int w = m_size.nPictureWidth;
    // One sticker (or none) goes on page 1, with pages at x = -w, 0 and w; the return comes before
    // m_bLoading is cleared, so requests to slide are ignored.
    if (nCount <= 1) {
        m_pRing->setSingle(true);
        showPicture(1, first);
        for (int i = 0; i < 3; ++i)
            m_pRing->page(i)->move((i - 1) * w, 0);
        return false;
    }
    m_pRing->setSingle(false);
    // Neighbours wrap around the subject, e.g. index 0 of 5 stickers gives previous 4 and next 1.
    const int previous = Widgetry::KPageRing::previousIndex(m_nNumOfPage, nCount);
    const int next = Widgetry::KPageRing::nextIndex(m_nNumOfPage, nCount);
    const int indexes[3] = {previous, m_nNumOfPage, next};
    for (int i = 0; i < 3; ++i) {
        FvStickerInfo sticker;
        if (!m_pData->getFvSubjectInfo(m_nPage, indexes[i], sticker))
            return false;
        showPicture(i, sticker);
        // Pages sit at -w, 0 and w, so only the middle page falls inside the label.
        m_pRing->page(i)->setGeometry((i - 1) * w, 0, w, m_size.nStripHeight);
        m_pRing->page(i)->show();
    }
    LOG4CXX_INFO(m_logger, "initPicture end");
    m_bLoading = false;
    return true;
}

void KRollingLabel::setImgTime(QString)
{
    FvSubjectInfo subject;
    FvStickerInfo sticker;
    if (!m_pData->getFvSubjectInfo(m_nPage, subject) || !m_pData->getFvSubjectInfo(m_nPage, m_nNumOfPage, sticker))
        return;
    // False marks the animation as ended; the page text is 1-based, e.g. index 2 of 5 stickers
    // gives "3/5".
    emit sigAnimationRun(false, QString::fromStdString(sticker.createDate),
                         QStringLiteral("%2/%3").arg(m_nNumOfPage + 1).arg(subject.stickers.size()));
}

void KRollingLabel::handleNumsOfPage(bool bNext)
{
    FvSubjectInfo subject;
    if (!m_pData->getFvSubjectInfo(m_nPage, subject))
        return;
    const int nCount = subject.stickers.size();
    LOG4CXX_INFO(m_logger, QStringLiteral("handleNumsOfPage m_nNumOfPage:%1 nCounts:%2")
                               .arg(m_nNumOfPage)
                               .arg(nCount)
                               .toStdString());
    // Stored before the slide runs, so updataPicture and setImgTime already count from the new
    // index.
    m_nNumOfPage = bNext ? Widgetry::KPageRing::nextIndex(m_nNumOfPage, nCount)
                         : Widgetry::KPageRing::previousIndex(m_nNumOfPage, nCount);
    m_pData->setCurrentFvSubjectNumOfPage(m_nNumOfPage);
}

void KRollingLabel::changePage(bool bNext)
{
    if (m_bLoading || m_pRing->isAnimating())
        return;
    adjustPosAnimation(bNext);
}

void KRollingLabel::reFreshImage()
{
    // The ring is stopped and reordered before reloading, so an unfinished slide cannot refill a
    // page afterwards.
    m_pRing->stop();
    const CurrentFvSubjectInfo current = m_pData->getCurrentFvSubjectInfoFixed();
    m_nPage = current.pageId;
    m_nNumOfPage = current.numOfPage;
    m_pRing->resetOrder();
    initPicture();
    setImgTime();
}

void KRollingLabel::adjustPosAnimation(bool bNext)
{
    if (m_bLoading || m_pRing->isAnimating())
        return;
    // The floating button is hidden whenever a slide starts.
    if (m_paras.nZoomPictureCloseType != 0 && m_pCloseBtn)
        m_pCloseBtn->hide();
    emit sigAnimationRun(true, QString(), QString());
    handleNumsOfPage(bNext);
    m_pRing->slide(bNext);
}

void KRollingLabel::onSlideFinished(int nMovedLabel, bool bNext)
{
    // During destruction only the text is emitted; no page is refilled.
    if (!m_bClosing)
        updataPicture(nMovedLabel, bNext);
    setImgTime();
}

void KRollingLabel::updataPicture(int nLabel, bool bNext)
{
    // Guards against a subject index beyond the current list, e.g. after the data was reloaded
    // with fewer subjects.
    if (m_pData->getFvSubjectInfoCounts() <= 0 || m_nPage >= m_pData->getFvSubjectInfoCounts())
        return;
    FvSubjectInfo subject;
    if (!m_pData->getFvSubjectInfo(m_nPage, subject))
        return;
    const int nCount = subject.stickers.size();
    // m_nNumOfPage is already the new current index, so the moved page takes the sticker beyond it
    // in the slide's direction.
    const int nIndex = bNext ? Widgetry::KPageRing::nextIndex(m_nNumOfPage, nCount)
                             : Widgetry::KPageRing::previousIndex(m_nNumOfPage, nCount);
    FvStickerInfo sticker;
    if (!m_pData->getFvSubjectInfo(m_nPage, nIndex, sticker))
        return;
    showPicture(nLabel, sticker);
    m_pRing->page(nLabel)->show();
}

void KRollingLabel::reverseAdjustPosAni(bool)
{
    // A snap-back leaves the index unchanged and only sends the strip back into place.
    if (m_bLoading || m_pRing->isAnimating())
        return;
    emit sigAnimationRun(true, QString(), QString());
    m_pRing->snapBack();
}

void KRollingLabel::mousePressEvent(QMouseEvent *event)
{
    m_pRing->pointerPress(event);
}

void KRollingLabel::mouseMoveEvent(QMouseEvent *event)
{
    m_pRing->pointerMove(event);
}

void KRollingLabel::mouseReleaseEvent(QMouseEvent *event)
{
    qint64 nPressDuration = 0;
    // The slip time and a drag threshold of 20 scaled pixels decide the action; ERA_None returns
    // without emitting sigPictureSlide.
    const auto eAction =
        m_pRing->pointerRelease(event, m_nSlipTime, Screenmetrics::getRatioValue(20), &nPressDuration);
    switch (eAction) {
    case Widgetry::KPageRing::ERA_None:
        return;
    case Widgetry::KPageRing::ERA_Tap:
        click(event);
        return;
    default:
        break;
    }
    LOG4CXX_INFO(m_logger, QStringLiteral("timeduration:%1").arg(nPressDuration).toStdString());
    if (eAction == Widgetry::KPageRing::ERA_Next)
        adjustPosAnimation(true);
    else if (eAction == Widgetry::KPageRing::ERA_Previous)
        adjustPosAnimation(false);
    else
        reverseAdjustPosAni(false);
    // Emitted after slides and snap-backs alike.
    emit sigPictureSlide();
}

void KRollingLabel::click(QMouseEvent *event)
{
    emit sigClicked(m_nPage, m_nNumOfPage);
    sendCloseEvent(event);
}

void KRollingLabel::sendCloseEvent(QMouseEvent *event)
{
    // Outside zoom mode a tap only reports the sticker through sigClicked.
    if (!m_bZoom)
        return;
    if (m_paras.nZoomPictureCloseType != 0) {
        showCloseBtn(event->pos());
        return;
    }
    // A tap on any shown picture keeps the zoomed view; only a tap beside the pictures closes it.
    const int order[3] = {m_pRing->order(1), m_pRing->order(2), m_pRing->order(0)};
    for (int k : order) {
        if (m_pRing->picture(k)->underMouse())
            return;
    }
    // underMouse() follows enter/leave events, which synthetic clicks lack: check the point too.
    for (int k : order) {
        const QLabel *pPicture = m_pRing->picture(k);
        const QRect rect(pPicture->mapTo(this, QPoint(0, 0)), pPicture->size());
        // Hidden pages and pages without a picture do not count as hits.
        if (pPicture->isVisible() && !pPicture->pixmap(Qt::ReturnByValue).isNull() && rect.contains(event->pos()))
            return;
    }
    emit sigCloseParent();
}

void KRollingLabel::showCloseBtn(QPoint pt)
{
    if (!m_pCloseBtn)
        return;
    const int zoomWidth = m_pData->getPageInfo(true).n[0];
    const int bw = m_pCloseBtn->width();
    const int bh = m_pCloseBtn->height();
    // The button stays inside the zoom width and sits above the tap, e.g. width 1000 and button
    // 72: a tap at x 980 gives x 928, and a tap at y 30 gives y 0.
    const int x = pt.x() >= zoomWidth - bw ? zoomWidth - bw : pt.x();
    const int y = pt.y() < bh ? 0 : pt.y() - bh;
    m_pCloseBtn->move(x, y);
    // Each tap toggles the button, and raise keeps it above the ring's pages.
    if (m_pCloseBtn->isVisible()) {
        m_pCloseBtn->hide();
    } else {
        m_pCloseBtn->show();
        m_pCloseBtn->raise();
    }
}
