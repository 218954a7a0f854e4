/*
 * Scrolls a row of picture tiles to the left on a timer, and can then show an enlarged copy of the
 * tile under the middle. rebuild places enough tiles to cover the width and deals the pictures in
 * turn. On each timer tick every tile moves by the move step. A tile that has left on the left
 * moves to the right end with the next picture, and sigItemMoveToCenter fires as a tile's centre
 * reaches the container's middle. startMove rebuilds and starts the timer, stopMove stops it, and
 * showSelectedImage puts the enlarged tile over the middle tile.
 */
#include "widgetry/KPicturesMarqueeWidget.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>

#include "KPicturesMarqueeWidget_p.h"
#include "WidgetryHelpers_p.h"
#include "WidgetryLog_p.h"
#include "widgetry/Screenmetrics.h"

WIDGETRY_DEFINE_LOGGER();

#define MARQUEE_TRACE(method) WIDGETRY_TRACE("WIDGETRY_NAMESPACE::KPicturesMarqueeWidget::" method)

namespace WIDGETRY_NAMESPACE {

namespace {
// Truncates toward zero: at ratio 1.5, scaled(3) is 4.
int scaled(int n)
{
    return int(n * Screenmetrics::getRatio());
}

// The margin around the picture in every tile, the enlarged one too.
int tileMargin()
{
    return scaled(3);
}

// What a tile of that size draws inside its margins.
QSize drawnIn(QSize tile)
{
    // Example at ratio 1: a 128×153 tile with margin 3 draws in 122×147.
    return tile - QSize(2 * tileMargin(), 2 * tileMargin());
}

// A frame picture at the size it is drawn, so that a tile does not scale it at every tick.
QImage rimFor(const QString &strPath, QSize size)
{
    if (strPath.isEmpty())
        return QImage();
    // In the format painting uses, so that a tick does not convert it either.
    QImage rim = QImage(strPath).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A picture that fails to load, already has the size, or has no target size comes back
    // unscaled; an empty path gives a null image.
    if (rim.isNull() || rim.size() == size || size.isEmpty())
        return rim;
    return rim.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
} // namespace

KPicturesMarqueeWidgetPrivate::KPicturesMarqueeWidgetPrivate(KPicturesMarqueeWidget *owner)
    : q(owner)
{
}

KPicturesMarqueeWidgetPrivate::~KPicturesMarqueeWidgetPrivate()
{
    // Tiles are detached from the list container and deleted later rather than with it.
    for (KImageDisplayWidget *pTile : qAsConst(m_lstItems)) {
        pTile->setParent(nullptr);
        pTile->deleteLater();
    }
    m_lstItems.clear();
    m_lstItemPictures.clear();
}

void KPicturesMarqueeWidgetPrivate::setUp()
{
    // At ratio 1: tiles 128×153, the enlarged tile 178×212, spacing 10.
    m_sizeItem = QSize(scaled(128), scaled(153));
    m_sizeSelectItem = QSize(scaled(178), scaled(212));
    m_nSpacing = scaled(10);

    m_pLayout = new QHBoxLayout(q);
    m_pLayout->setContentsMargins(scaled(20), 0, scaled(20), 0);
    m_pListContainer = new QWidget(q);
    m_pListContainer->setObjectName(QStringLiteral("wnd_picturesMarquee_listWidgetContainer"));
    m_pLayout->addWidget(m_pListContainer);

    m_pShade = new QWidget(q);
    m_pShade->setObjectName(QStringLiteral("wnd_picturesMarquee_shade"));
    m_pShade->hide();

    const int nMargin = tileMargin();
    m_selectedItem.setImageMargin(nMargin, nMargin, nMargin, nMargin);
    m_selectedItem.setParent(q);
    m_selectedItem.setFixedSize(m_sizeSelectItem);
    m_selectedItem.setKeepRatio(false);
    m_selectedItem.setBGColor(QColor(Qt::transparent));
    m_selectedItem.setRimImage(QImage(Screenmetrics::getResourcePath()
                                      + QStringLiteral("KPicturesMarqueeWidget/hid_yellow_roundedRectangle_rim.png")));
    m_selectedItem.hide();

    m_lstImages.clear();
    m_lstItems.clear();
    m_lstItemPictures.clear();
    m_nImageIndex = -1;

    m_pMoveTimer = new QTimer(q);
    m_pMoveTimer->setInterval(m_nPauseInterval);
    connect(m_pMoveTimer, SIGNAL(timeout()), this, SLOT(sltOnMoveTimerTimeout()));
    // Runs while the widget still has its first size; showEvent and startMove rebuild with the
    // real size.
    rebuild();
}

int KPicturesMarqueeWidgetPrivate::nextPictureIndex() const
{
    // Cycles: with three pictures, 2 is followed by 0. With no pictures it gives 0, which
    // dealPicture treats as no picture.
    return m_nImageIndex + 1 < m_lstImages.size() ? m_nImageIndex + 1 : 0;
}

KImageDisplayWidget *KPicturesMarqueeWidgetPrivate::newTile()
{
    auto *pTile = new KImageDisplayWidget(m_pListContainer);
    pTile->setFixedSize(m_sizeItem);
    pTile->setKeepRatio(false);
    pTile->setBGColor(QColor(Qt::transparent));
    const int nMargin = tileMargin();
    pTile->setImageMargin(nMargin, nMargin, nMargin, nMargin);
    return pTile;
}

void KPicturesMarqueeWidgetPrivate::dealPicture(int i, int nIndex)
{
    // The index is kept so showSelectedImage can take the larger stored copy.
    const bool bValid = nIndex >= 0 && nIndex < m_lstImages.size();
    m_lstItemPictures[i] = bValid ? nIndex : -1;
    if (!bValid) {
        m_lstItems.at(i)->setImage(QImage());
        return;
    }
    // Scaled once here to what the tile draws, so that a tick paints it without scaling.
    const QSize drawn = drawnIn(m_sizeItem);
    const QImage &picture = m_lstImages.at(nIndex);
    m_lstItems.at(i)->setImage(drawn.isEmpty() || picture.size() == drawn
                                         ? picture
                                         : picture.scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

QSize KPicturesMarqueeWidgetPrivate::largestDrawnSize() const
{
    // Example at ratio 1: 122×147 and 172×206 give 172×206.
    return drawnIn(m_sizeItem).expandedTo(drawnIn(m_selectedItem.size()));
}

void KPicturesMarqueeWidgetPrivate::rebuild()
{
    // Starting at -1 gives tile i picture i modulo the picture count.
    m_nImageIndex = -1;
    // Tiles start 20 scaled pixels in and are centred vertically: height 200 with 153-pixel tiles
    // gives y 23.
    m_ptStart = QPoint(scaled(20), (q->height() - m_sizeItem.height()) / 2);
    // A pitch that is not positive (no tile width, a negative spacing) still gets the two
    // tiles every strip has, without a division by it.
    const int nPitch = m_sizeItem.width() + m_nSpacing;
    // Example: width 600 and a pitch of 138 give 600 / 138 = 4, plus 2, so 6 tiles. Tiles are only
    // ever added, so every tile from an earlier, larger count is placed too.
    const int nCount = (nPitch > 0 ? q->width() / nPitch : 0) + 2;
    while (m_lstItems.size() < nCount) {
        m_lstItems.append(newTile());
        m_lstItemPictures.append(-1);
    }
    const QImage rim = rimFor(m_strItemRimImage, m_sizeItem);
    for (int i = 0; i < m_lstItems.size(); ++i) {
        KImageDisplayWidget *pTile = m_lstItems.at(i);
        const QPoint pos(m_ptStart.x() + i * nPitch, m_ptStart.y());
        pTile->setFixedSize(m_sizeItem);
        pTile->setRimImage(rim);
        m_nImageIndex = nextPictureIndex();
        // Without pictures the tiles run empty, also after an earlier list.
        dealPicture(i, m_nImageIndex);
        pTile->move(pos);
        pTile->show();
    }
    m_pShade->resize(q->size());
    m_pShade->move(0, 0);
}

void KPicturesMarqueeWidgetPrivate::sltOnMoveTimerTimeout()
{
    if (m_lstItems.isEmpty())
        return;
    const int nWidth = m_sizeItem.width();
    const int nCentre = m_pListContainer->width() / 2;
    // Read before any tile moves in this tick.
    const int nLastX = m_lstItems.last()->x();
    QPointer<KPicturesMarqueeWidget> guard(q);
    for (int i = 0; i < m_lstItems.size(); ++i) {
        KImageDisplayWidget *pTile = m_lstItems.at(i);
        const int nx = pTile->x() - m_nMoveStep;
        QPoint pos(nx, m_ptStart.y());
        if (nx + nWidth < 0) {
            // Off at the left: back in behind the tile before it (tile 0 behind the last tile
            // as it stood before this tick).
            const int nBehind = i == 0 ? nLastX : m_lstItems.at(i - 1)->x();
            pos.setX(nBehind + nWidth + m_nSpacing);
            pTile->show();
            m_nImageIndex = nextPictureIndex();
            dealPicture(i, m_nImageIndex);
            // Each wrap lengthens the interval by m_nSlowDown, so the marquee slows: interval 10
            // with a slow-down of 2 reaches 20 ms after five wraps. startMove sets m_nSlowDown to
            // 0, so setSlowDown only has an effect when it is called after startMove.
            m_pMoveTimer->setInterval(m_pMoveTimer->interval() + m_nSlowDown);
        }
        pTile->move(pos);

        const int m = nWidth / 2 + nx;
        // m is the tile's centre before any wrap. Each tick moves a tile by one step, and the
        // window is one step wide, so it catches each tile once per pass: centre 300 and step 4
        // accept m from 296 to 299.
        if (nCentre - m_nMoveStep <= m && m < nCentre) {
            LOG4CXX_INFO(s_logger, " nx is: " << nx);
            LOG4CXX_INFO(s_logger, " m_sizeItem.width() / 2 is:" << nWidth / 2);
            LOG4CXX_INFO(s_logger, " t_nContainerCenter is:" << nCentre);
            LOG4CXX_INFO(s_logger, " m_nMoveStep is:" << m_nMoveStep);
            emit q->sigItemMoveToCenter();
            // A listener may have closed the widget for good.
            if (!guard)
                return;
        }
    }
    // Paints at once instead of waiting for the event loop.
    q->repaint();
}

KPicturesMarqueeWidget::KPicturesMarqueeWidget(QWidget *parent)
    : QWidget(parent)
{
    MARQUEE_TRACE("KPicturesMarqueeWidget");
    setObjectName(QStringLiteral("KPicturesMarqueeWidget"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Blanks separate the three style rules; the shade's corner radius is 6 scaled pixels.
    const QString strBlanks(25, QLatin1Char(' '));
    setStyleSheet(QStringLiteral("QWidget#KPicturesMarqueeWidget{background-color:#00000000;}") + strBlanks
                  + QStringLiteral("QWidget#wnd_picturesMarquee_shade{background-color:#66000000;"
                                   "border:0px solid #66000000;border-radius:%1px;}")
                        .arg(QString::number(double(Screenmetrics::getRatio() * 6)))
                  + strBlanks
                  + QStringLiteral("QWidget#wnd_picturesMarquee_listWidgetContainer{background-color:#00000000}"));
    d = new KPicturesMarqueeWidgetPrivate(this);
    d->setUp();
}

KPicturesMarqueeWidget::~KPicturesMarqueeWidget()
{
    MARQUEE_TRACE("~KPicturesMarqueeWidget");
    delete d;
    d = nullptr;
}

void KPicturesMarqueeWidget::setImageList(const QList<QImage> &lstImages)
{
    MARQUEE_TRACE("setImageList");
    LOG4CXX_INFO(s_logger, "ImageList count is: " << lstImages.size());
    // The stored copies are bounded by the larger of the tile and enlarged-tile drawing areas.
    const QSize bound = d->largestDrawnSize();
    d->m_lstImages.clear();
    d->m_lstImages.reserve(lstImages.size());
    for (const QImage &image : lstImages)
        d->m_lstImages.append(copyForDrawing(image, bound, Qt::IgnoreAspectRatio));
    // Tiles keep the pictures they show. With the marks cleared, showSelectedImage uses each
    // tile's own image until that tile is dealt a picture from this list.
    for (int &nPicture : d->m_lstItemPictures)
        nPicture = -1;
}

void KPicturesMarqueeWidget::startMove()
{
    MARQUEE_TRACE("startMove");
    // Rebuilding first restarts positions and pictures from picture 0; the interval then goes back
    // to the pause interval.
    d->rebuild();
    d->m_nSlowDown = 0;
    d->m_pMoveTimer->setInterval(d->m_nPauseInterval);
    d->m_pMoveTimer->start();
    d->m_selectedItem.hide();
    d->m_pShade->hide();
    d->m_bStopRequest = false;
}

void KPicturesMarqueeWidget::stopMove()
{
    MARQUEE_TRACE("stopMove");
    d->m_pMoveTimer->stop();
}

void KPicturesMarqueeWidget::stopMoveNextItemToCenter()
{
    MARQUEE_TRACE("stopMoveNextItemToCenter");
    d->m_bStopRequest = true;
}

void KPicturesMarqueeWidget::showSelectedImage()
{
    MARQUEE_TRACE("showSelectedImage");
    if (d->m_bShadeVisible) {
        d->m_pShade->show();
        d->m_pShade->raise();
    }
    const int nCentre = width() / 2;
    const QMargins margins = d->m_pLayout->contentsMargins();
    for (int i = 0; i < d->m_lstItems.size(); ++i) {
        KImageDisplayWidget *pTile = d->m_lstItems.at(i);
        // The tile whose span holds the widget's middle; where two tiles meet at it, the later one
        // wins.
        if (pTile->x() <= nCentre && nCentre <= pTile->x() + d->m_sizeItem.width()) {
            // The tile's picture, from the copy kept for the enlarged size (a tile dealt from an
            // earlier list has only its own).
            const int nPicture = d->m_lstItemPictures.at(i);
            d->m_selectedItem.setImage(nPicture >= 0 ? d->m_lstImages.at(nPicture) : pTile->getImage());
            // Centres the enlarged tile over the tile: at ratio 1 the offsets are (128 - 178) / 2
            // = -25 and (153 - 212) / 2 = -29 (integer division). The layout's left and top
            // margins are added because tile positions are in the list container's coordinates.
            d->m_selectedItem.move(pTile->x() + (d->m_sizeItem.width() - d->m_sizeSelectItem.width()) / 2 + margins.left(),
                                   pTile->y() + (d->m_sizeItem.height() - d->m_sizeSelectItem.height()) / 2 + margins.top());
            d->m_selectedItem.show();
            d->m_selectedItem.raise();
        }
    }
    if (d->m_bItemShadeVisible) {
        // Every tile gets the shade frame, not only the middle one; the next rebuild restores the
        // normal frame.
        const QImage rim = rimFor(d->m_strItemShadeRimImage, d->m_sizeItem);
        for (KImageDisplayWidget *pTile : qAsConst(d->m_lstItems))
            pTile->setRimImage(rim);
    }
}

void KPicturesMarqueeWidget::setSlowDown(int nSlowDown)
{
    // Clamped to 0–10 ms added per wrap.
    d->m_nSlowDown = qBound(0, nSlowDown, 10);
}

void KPicturesMarqueeWidget::setMoveStep(int nStep)
{
    MARQUEE_TRACE("setMoveStep");
    // Clamped to 1–10 pixels per tick.
    d->m_nMoveStep = nStep <= 0 ? 1 : qMin(nStep, 10);
}

void KPicturesMarqueeWidget::setSpacing(int nSpacing)
{
    MARQUEE_TRACE("setSpacing");
    LOG4CXX_INFO(s_logger, "Spacing is: " << nSpacing);
    // Takes effect at the next rebuild.
    d->m_nSpacing = nSpacing;
}

void KPicturesMarqueeWidget::setMovePauseInterval(int nInterval)
{
    MARQUEE_TRACE("setMovePauseInterval");
    LOG4CXX_INFO(s_logger, "setMovePauseInterval param is: " << nInterval);
    // At least 1 ms, and applied to the timer at once.
    d->m_nPauseInterval = nInterval <= 0 ? 1 : nInterval;
    d->m_pMoveTimer->setInterval(d->m_nPauseInterval);
}

void KPicturesMarqueeWidget::setAdvanceNoticeInterval(int nInterval)
{
    MARQUEE_TRACE("setAdvanceNoticeInterval");
    LOG4CXX_INFO(s_logger, "setAdvanceNoticeInterval param is: " << nInterval);
    // Example: width 600 and pause 10 give an upper bound of 3000; negative values become 0.
    const int nMax = (width() * d->m_nPauseInterval) / 2;
    LOG4CXX_INFO(s_logger, "nMax is:" << nMax);
    d->m_nAdvanceNoticeInterval = nInterval < 0 ? 0 : (nInterval > nMax ? nMax : nInterval);
    LOG4CXX_INFO(s_logger, "final  AdvanceInterval is:" << d->m_nAdvanceNoticeInterval);
}

void KPicturesMarqueeWidget::setItemSize(QSize size)
{
    MARQUEE_TRACE("setItemSize");
    d->m_sizeItem = size;
}

void KPicturesMarqueeWidget::setSelectItemSize(QSize size)
{
    MARQUEE_TRACE("setSelectItemSize");
    // Used only to centre the enlarged tile in showSelectedImage; that tile keeps the size setUp
    // gave it.
    d->m_sizeSelectItem = size;
}

void KPicturesMarqueeWidget::setBackgroundImage(QString strPath)
{
    MARQUEE_TRACE("setBackgroundImage");
    d->m_strBackgroundImage = strPath;
}

void KPicturesMarqueeWidget::setItemRimImage(QString strPath)
{
    MARQUEE_TRACE("setItemRimImage");
    // Loaded and scaled to the tile size at the next rebuild.
    d->m_strItemRimImage = strPath;
}

void KPicturesMarqueeWidget::setItemShadeRimImage(QString strPath)
{
    MARQUEE_TRACE("setItemShadeRimImage");
    d->m_strItemShadeRimImage = strPath;
}

void KPicturesMarqueeWidget::setSelectItemRimImage(QString strPath)
{
    MARQUEE_TRACE("setSelectItemRimImage");
    d->m_strSelectItemRimImage = strPath;
    d->m_selectedItem.setRimImage(QImage(strPath));
}

void KPicturesMarqueeWidget::setShadeVisible(bool bVisible)
{
    MARQUEE_TRACE("setShadeVisible");
    d->m_bShadeVisible = bVisible;
}

void KPicturesMarqueeWidget::setItemShadeVisible(bool bVisible)
{
    MARQUEE_TRACE("setItemShadeVisible");
    d->m_bItemShadeVisible = bVisible;
}

void KPicturesMarqueeWidget::setListWidgetMargin(int left, int top, int right, int bottom)
{
    MARQUEE_TRACE("setListWidgetMargin");
    d->m_pLayout->setContentsMargins(left, top, right, bottom);
}

void KPicturesMarqueeWidget::showEvent(QShowEvent *event)
{
    // Each show rebuilds, so tiles restart from picture 0 at their start positions.
    d->rebuild();
    QWidget::showEvent(event);
}

} // namespace WIDGETRY_NAMESPACE
