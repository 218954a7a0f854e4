/*
 * Shows one picture from a list of paths through a KPageRing that puts the previous, current and
 * next picture on three labels and performs the slides. The label keeps the path list and the
 * current index, and loads pictures fitted to the page size, falling back to a default picture. On
 * release it turns what the ring reports into a slide, a snap-back or a click signal. After a
 * slide the ring reports through sigSlideFinished which label is free and in which direction, and
 * updataPictureMap loads the picture beyond the new current one into it.
 */
#include "widgetry/KRollingBaseLabel.h"

#include <QMouseEvent>

#include "WidgetryLog_p.h"
#include "widgetry/KPageRing.h"

WIDGETRY_DEFINE_LOGGER();

using WIDGETRY_NAMESPACE::KPageRing;

KRollingBaseLabel::KRollingBaseLabel(QWidget *parent, QSize pageSize, QList<QString> lstPaths, int nCurrent,
                                     QString strDefaultPath)
    : QLabel(parent)
    , m_lstPaths(std::move(lstPaths))
    , m_nCurrent(nCurrent)
    , m_pageSize(pageSize)
    , m_strDefaultPath(std::move(strDefaultPath))
{
    // Clamped first, because the index list and the first pictures are built from m_nCurrent.
    clampCurrent();
    initBottomLabel();
    initSerialNumbers();
    initMapLabel();
}

KRollingBaseLabel::~KRollingBaseLabel() = default;

void KRollingBaseLabel::clampCurrent()
{
    // An out-of-range index, such as 7 with five paths, falls back to 0, as does any index when
    // the list is empty.
    if (m_lstPaths.isEmpty()) {
        LOG4CXX_WARN(s_logger, "KRollingBaseLabel: no pictures, nothing is shown");
        m_nCurrent = 0;
    } else if (m_nCurrent < 0 || m_nCurrent >= m_lstPaths.size()) {
        LOG4CXX_WARN(s_logger, "KRollingBaseLabel: picture " << m_nCurrent << " is not among " << m_lstPaths.size()
                                                             << ", showing the first");
        m_nCurrent = 0;
    }
}

void KRollingBaseLabel::initBottomLabel()
{
    setFixedSize(m_pageSize);
    m_pRing = new KPageRing(this, m_pageSize);
    connect(m_pRing, &KPageRing::sigSlideFinished, this, &KRollingBaseLabel::updataPictureMap);
}

void KRollingBaseLabel::initSerialNumbers()
{
    // With fewer than two paths, all three positions hold the current index.
    int nPrevious = m_nCurrent;
    int nNext = m_nCurrent;
    if (m_lstPaths.size() > 1) {
        nNext = KPageRing::nextIndex(m_nCurrent, m_lstPaths.size());
        nPrevious = KPageRing::previousIndex(m_nCurrent, m_lstPaths.size());
    } else {
        // Never cleared again: a list that grows later still does not drag.
        m_pRing->setSingle(true);
    }
    m_lstIndexes = {nPrevious, m_nCurrent, nNext};
}

QPixmap KRollingBaseLabel::loadPicture(int nIndex, bool bReplaceBroken)
{
    // bReplaceBroken swaps a path that needed the fallback for the default path, so later loads of
    // that index go straight to the default; only the initial load passes true.
    bool bFallback = false;
    const QPixmap pixmap = KPageRing::loadFitted(m_lstPaths.at(nIndex), m_strDefaultPath, m_pageSize.width(),
                                                 m_pageSize.height(), &bFallback);
    if (pixmap.isNull())
        LOG4CXX_WARN(s_logger, "KRollingBaseLabel: neither " << m_lstPaths.at(nIndex).toStdString()
                                                             << " nor the default picture loads");
    else if (bFallback && bReplaceBroken)
        m_lstPaths[nIndex] = m_strDefaultPath;
    return pixmap;
}

void KRollingBaseLabel::initMapLabel()
{
    // No pictures: the labels are emptied, not left with the pictures of an earlier list.
    if (m_lstPaths.isEmpty()) {
        for (int nLabel = 0; nLabel < 3; ++nLabel)
            m_pRing->showPicture(nLabel, QPixmap());
        return;
    }
    // Position 0 is previous, 1 current and 2 next; the ring's order decides which label shows
    // each one.
    for (int p = 0; p < 3; ++p)
        m_pRing->showPicture(m_pRing->order(p), loadPicture(m_lstIndexes.at(p), true));
}

void KRollingBaseLabel::changePage(bool bNext)
{
    if (m_lstPaths.isEmpty())
        return;
    adjustPosAnimation(bNext);
}

void KRollingBaseLabel::refreshImage(QList<QString> lstPaths, int nCurrent)
{
    m_lstPaths = std::move(lstPaths);
    m_nCurrent = nCurrent;
    clampCurrent();
    initSerialNumbers();
    initMapLabel();
}

void KRollingBaseLabel::setSlideMinDistance(int nDistance)
{
    m_nSlideMinDistance = nDistance;
}

void KRollingBaseLabel::handlePageAddMunus(bool bNext)
{
    m_nCurrent = bNext ? KPageRing::nextIndex(m_nCurrent, m_lstPaths.size())
                       : KPageRing::previousIndex(m_nCurrent, m_lstPaths.size());
    emit sigChangeCurrentPage(m_nCurrent);
}

void KRollingBaseLabel::adjustPosAnimation(bool bNext)
{
    // A request made while a slide or snap-back is running is dropped.
    if (m_pRing->isAnimating())
        return;
    emit sigAnimationRun(true, QString(), QString());
    // The current index moves before the slide starts, so sigChangeCurrentPage is sent at its
    // start and updataPictureMap later counts from the new index.
    handlePageAddMunus(bNext);
    m_pRing->slide(bNext);
}

void KRollingBaseLabel::reverseAdjustPosAni(bool bNext)
{
    Q_UNUSED(bNext)
    if (m_pRing->isAnimating())
        return;
    emit sigAnimationRun(true, QString(), QString());
    m_pRing->snapBack();
}

void KRollingBaseLabel::updataPictureMap(int nLabel, bool bNext)
{
    if (m_lstPaths.isEmpty())
        return;
    // The picture one beyond the new current index in the slide direction, for the label the slide
    // freed.
    const int nIndex = bNext ? KPageRing::nextIndex(m_nCurrent, m_lstPaths.size())
                             : KPageRing::previousIndex(m_nCurrent, m_lstPaths.size());
    m_pRing->showPicture(nLabel, loadPicture(nIndex, false));
    m_pRing->page(nLabel)->show();
}

void KRollingBaseLabel::mousePressEvent(QMouseEvent *event)
{
    m_pRing->pointerPress(event);
}

void KRollingBaseLabel::mouseMoveEvent(QMouseEvent *event)
{
    m_pRing->pointerMove(event);
}

void KRollingBaseLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // The ring classifies the release using m_nQuickLimit and the minimum slide distance.
    switch (m_pRing->pointerRelease(event, m_nQuickLimit, m_nSlideMinDistance)) {
    case KPageRing::ERA_Tap:
        // Nothing to report without pictures.
        if (!m_lstPaths.isEmpty())
            emit sigClicked(m_nCurrent);
        break;
    case KPageRing::ERA_Next:
        adjustPosAnimation(true);
        break;
    case KPageRing::ERA_Previous:
        adjustPosAnimation(false);
        break;
    case KPageRing::ERA_SnapBack:
        reverseAdjustPosAni(false);
        break;
    case KPageRing::ERA_None:
        break;
    }
}
