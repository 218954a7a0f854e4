/*
 * A three-page carousel on a host widget. Three labels, each with a picture child, start at x =
 * -W, 0 and W, and m_nOrder maps the left, middle and right slots to label indices. Press, move
 * and release events drag all three pages together, and the release returns a tap, next, previous
 * or snap-back. The caller then calls slide or snapBack, which animate the pages with parallel
 * animation groups built on first use. When a slide finishes, the page pushed off one side wraps
 * to the other, the order rotates, and sigSlideFinished names that label so it can be refilled. In
 * single mode only taps are detected.
 */
#include "widgetry/KPageRing.h"

#include <QDebug>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

#include <tw/seams.h>

namespace WIDGETRY_NAMESPACE {

KPageRing::KPageRing(QWidget *pHost, QSize pageSize)
    : QObject(pHost)
    , m_pHost(pHost)
    , m_pageSize(pageSize)
{
    const int w = pageSize.width();
    for (int i = 0; i < 3; ++i) {
        m_pPage[i] = new QLabel(pHost);
        m_pPage[i]->setAlignment(Qt::AlignCenter);
        // Label i starts at (i-1)*W: with W=800, the labels sit at -800, 0 and 800.
        m_pPage[i]->setGeometry((i - 1) * w, 0, w, pageSize.height());
        m_pPicture[i] = new QLabel(m_pPage[i]);
    }
}

KPageRing::~KPageRing()
{
    stop();
}

// This restores the slot-to-label mapping of the starting layout; it does not move any page.
void KPageRing::resetOrder()
{
    m_nOrder[0] = 0;
    m_nOrder[1] = 1;
    m_nOrder[2] = 2;
}

void KPageRing::stop()
{
    // stop() does not emit finished, so the order is not rotated and the pages stay where they
    // stopped.
    if (m_pSlideGroup)
        m_pSlideGroup->stop();
    if (m_pSnapGroup)
        m_pSnapGroup->stop();
    m_bAnimating = false;
}

void KPageRing::slide(bool bNext)
{
    m_bAnimating = true;
    m_bLastNext = bNext;
    animatePages(true, bNext);
}

void KPageRing::animatePages(bool bSlide, bool bNext)
{
    // This is a reference to the member, so a group created here is stored in it. Slides and
    // snap-backs have separate groups and animation arrays, each reused after its first use.
    QParallelAnimationGroup *&pGroup = bSlide ? m_pSlideGroup : m_pSnapGroup;
    QPropertyAnimation **ppAnimations = bSlide ? m_pSlide : m_pSnap;
    if (!pGroup) {
        pGroup = new QParallelAnimationGroup(this);
        connect(pGroup, &QParallelAnimationGroup::finished, this,
                bSlide ? &KPageRing::onSlideFinished : &KPageRing::onSnapBackFinished);
    }
    const int w = m_pageSize.width();
    const int h = m_pageSize.height();
    // The duration shrinks with how far the middle page has already travelled.
    const int nDuration = remainingDuration(middlePage()->x(), w, bSlide ? 300 : 200);
    for (int p = 0; p < 3; ++p) {
        // p is the slot (0 left, 1 middle, 2 right) and k the label that occupies it.
        const int k = m_nOrder[p];
        if (!ppAnimations[k]) {
            ppAnimations[k] = new QPropertyAnimation(m_pPage[k], "geometry", this);
            pGroup->addAnimation(ppAnimations[k]);
        }
        // A slide moves every page one page on; a snap-back returns them to (p − 1)·W.
        const int nEndX = !bSlide ? (p - 1) * w : bNext ? (p - 2) * w : p * w;
        // Each animation starts from the page's current x, so a release in the middle of a drag
        // continues from where the pages are. With W=800, next ends the slots at -1600, -800 and
        // 0, and previous ends them at 0, 800 and 1600.
        ppAnimations[k]->setStartValue(QRect(m_pPage[k]->x(), 0, w, h));
        ppAnimations[k]->setEndValue(QRect(nEndX, 0, w, h));
        ppAnimations[k]->setDuration(nDuration);
    }
    pGroup->start();
}

void KPageRing::onSlideFinished()
{
    repaintPages();
    qDebug() << "m_panimationGroup finished:" << m_pPage[0]->x() << m_pPage[1]->x() << m_pPage[2]->x();
    const int w = m_pageSize.width();
    int nMoved;
    if (m_bLastNext) {
        // On next the left label has reached -2W; it moves to W and becomes the right slot, so
        // order {0,1,2} becomes {1,2,0}.
        nMoved = m_nOrder[0];
        const int order[3] = {m_nOrder[1], m_nOrder[2], m_nOrder[0]};
        std::copy(order, order + 3, m_nOrder);
        m_pPage[nMoved]->move(w, 0);
    } else {
        // On previous the right label has reached 2W; it moves to -W and becomes the left slot, so
        // order {0,1,2} becomes {2,0,1}.
        nMoved = m_nOrder[2];
        const int order[3] = {m_nOrder[2], m_nOrder[0], m_nOrder[1]};
        std::copy(order, order + 3, m_nOrder);
        m_pPage[nMoved]->move(-w, 0);
        qDebug() << "left:" << m_pPage[nMoved]->x();
    }
    emit sigSlideFinished(nMoved, m_bLastNext);
    m_bAnimating = false;
}

void KPageRing::snapBack()
{
    m_bAnimating = true;
    animatePages(false, false);
}

void KPageRing::onSnapBackFinished()
{
    repaintPages();
    emit sigSnapBackFinished();
    m_bAnimating = false;
}

void KPageRing::repaintPages()
{
    for (QLabel *pPage : m_pPage)
        pPage->repaint();
}

void KPageRing::pointerPress(const QMouseEvent *event)
{
    // In single mode press and move only record a tap versus a move; there is no drag and no
    // button check.
    if (m_bSingle) {
        m_bPressed = true;
        return;
    }
    if (m_bAnimating || event->button() != Qt::LeftButton)
        return;
    m_nPressTick = tw::tickCount();
    m_bPressed = true;
    m_ptPress = event->globalPos();
    // The start positions are saved so that each move places the pages relative to the press
    // rather than adding up steps.
    for (int i = 0; i < 3; ++i)
        m_ptOrigin[i] = m_pPage[i]->pos();
}

void KPageRing::pointerMove(const QMouseEvent *event)
{
    if (m_bSingle) {
        if (m_bPressed)
            m_bMoved = true;
        return;
    }
    if (m_bAnimating || !m_bPressed)
        return;
    m_bMoved = true;
    m_ptCurrent = event->globalPos();
    dragBy(m_ptCurrent.x() - m_ptPress.x());
}

KPageRing::EReleaseAction KPageRing::pointerRelease(const QMouseEvent *event, int nQuickLimit, int nMinDistance,
                                                    qint64 *pnElapsed)
{
    if (m_bSingle) {
        m_bPressed = false;
        if (!m_bMoved)
            return ERA_Tap;
        m_bMoved = false;
        return ERA_None;
    }
    if (m_bAnimating || event->button() != Qt::LeftButton)
        return ERA_None;
    m_bPressed = false;
    if (!m_bMoved)
        return ERA_Tap;
    m_bMoved = false;
    // The elapsed time is in tw::tickCount units, and nQuickLimit is compared in the same units.
    const qint64 nElapsed = tw::tickCount() - m_nPressTick;
    if (pnElapsed)
        *pnElapsed = nElapsed;
    return releaseAction(m_ptCurrent.x() - m_ptPress.x(), nElapsed, nQuickLimit, m_pHost->width(), nMinDistance);
}

void KPageRing::dragBy(int dx)
{
    const int w = m_pageSize.width();
    // The drag is clamped to one page width either way, so no gap opens beyond the neighbouring
    // pages.
    dx = qBound(-w, dx, w);
    for (int i = 0; i < 3; ++i)
        m_pPage[i]->move(m_ptOrigin[i] + QPoint(dx, 0));
}

void KPageRing::showPicture(int nLabel, const QPixmap &pixmap, const QSize &area)
{
    // An invalid area falls back to the page size. The picture is centred in it, and one larger
    // than the area gets negative offsets.
    const QSize centreIn = area.isValid() ? area : m_pageSize;
    QLabel *pPicture = m_pPicture[nLabel];
    if (pixmap.isNull()) {
        pPicture->clear();
        return;
    }
    pPicture->setPixmap(pixmap);
    pPicture->setGeometry((centreIn.width() - pixmap.width()) / 2, (centreIn.height() - pixmap.height()) / 2,
                          pixmap.width(), pixmap.height());
}

QSize KPageRing::fitSize(const QSize &pictureSize, int w, int h)
{
    const int pw = pictureSize.width();
    const int ph = pictureSize.height();
    // A picture is never enlarged; a larger one is shrunk to fit while keeping its aspect ratio,
    // and qint64 keeps the products from overflowing. 3840x2160 into 800x600 gives a width of 1066
    // at height 600, which is wider than 800, so the result is (800, 450). 1000x2000 into the same
    // box gives (300, 600).
    if (pw <= 0 || ph <= 0)
        return QSize();
    if (ph <= h && pw <= w)
        return pictureSize;
    const int nWidthAtHeight = int(qint64(pw) * h / ph);
    if (nWidthAtHeight > w)
        return QSize(w, int(qint64(ph) * w / pw));
    return QSize(nWidthAtHeight, h);
}

QPixmap KPageRing::loadFitted(const QString &strPath, const QString &strFallback, int w, int h, bool *pbFallback)
{
    if (pbFallback)
        *pbFallback = false;
    // The decoder scales while it reads (JPEG by whole factors first), so a 3840x2160 picture
    // never lives in memory at full size.
    const QString files[2] = {strPath, strFallback};
    for (int i = 0; i < 2; ++i) {
        if (files[i].isEmpty())
            continue;
        QImageReader reader(files[i]);
        // With auto-transform off the image is not rotated from its metadata, so reader.size()
        // matches what read() returns.
        reader.setAutoTransform(false);
        const QSize original = reader.size();
        const QSize shown = fitSize(original, w, h);
        // If a size cannot be read or fitted, that file is skipped and the fallback is tried.
        if (!shown.isValid() || shown.isEmpty())
            continue;
        if (shown != original)
            reader.setScaledSize(shown);
        const QImage image = reader.read();
        if (image.isNull())
            continue;
        QPixmap pixmap = QPixmap::fromImage(image);
        // If the decoded size still differs from the one requested, a smooth scale makes it exact.
        if (pixmap.size() != shown)
            pixmap = pixmap.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (pbFallback)
            *pbFallback = i == 1;
        return pixmap;
    }
    // When both files fail the pixmap is null, which showPicture turns into a cleared label.
    return QPixmap();
}

int KPageRing::nextIndex(int nCurrent, int nCount)
{
    // Moving past the last index wraps to the first: with count 5, index 4 goes to 0. A count of 0
    // always gives 0.
    return nCurrent >= nCount - 1 ? 0 : nCurrent + 1;
}

int KPageRing::previousIndex(int nCurrent, int nCount)
{
    // Moving back from the first index wraps to the last: with count 5, index 0 goes to 4. A count
    // of 0 gives 0.
    return nCurrent <= 0 ? qMax(nCount - 1, 0) : nCurrent - 1;
}

KPageRing::EReleaseAction KPageRing::releaseAction(int dx, qint64 nElapsed, int nQuickLimit, int nWidth,
                                                    int nMinDistance)
{
    // A slow drag shorter than half the width snaps back whatever its direction. Take width 800,
    // min distance 50 and limit 300: dx -100 after 500 snaps back, dx -100 after 200 goes next, dx
    // -500 after 900 goes next, and dx 30 snaps back.
    if (nElapsed > nQuickLimit && qAbs(dx) < nWidth / 2)
        return ERA_SnapBack;
    if (dx < -nMinDistance)
        return ERA_Next;
    if (dx > nMinDistance)
        return ERA_Previous;
    return ERA_SnapBack;
}

int KPageRing::remainingDuration(int x, int nWidth, int nFullDuration)
{
    if (nWidth <= 0)
        return 0;
    // The duration is the fraction of a width left after x: with W=800, x=-200 and full 300, it is
    // (800-200)*300/800 = 225. At x=0 the full duration is used.
    return (nWidth - (qAbs(x) % nWidth)) * nFullDuration / nWidth;
}

} // namespace WIDGETRY_NAMESPACE
