#pragma once
// Three page labels side by side (left, middle, right) that a picture pager reuses in a ring.
// A drag moves all three; a slide moves them one page and rotates the ring, so the page that
// left the view comes round on the other side and only its picture has to be loaded anew; a
// snap-back returns them to their resting places. The pager decides when and what to load.

#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QSize>

#include "widgetry_global.h"

class QLabel;
class QMouseEvent;
class QParallelAnimationGroup;
class QPropertyAnimation;
class QWidget;

namespace WIDGETRY_NAMESPACE {

class WIDGETRY_EXPORT KPageRing : public QObject
{
    Q_OBJECT
public:
    enum EReleaseAction { ERA_SnapBack, ERA_Next, ERA_Previous, ERA_Tap, ERA_None };

    // Page label i is a child of pHost at (i·W − W, 0), its picture label a child of it.
    KPageRing(QWidget *pHost, QSize pageSize);
    ~KPageRing() override;

    QSize pageSize() const { return m_pageSize; }
    QLabel *page(int i) const { return m_pPage[i]; }
    QLabel *picture(int i) const { return m_pPicture[i]; }
    // The page label at a position: 0 left, 1 middle (the one in view), 2 right.
    int order(int nPosition) const { return m_nOrder[nPosition]; }
    QLabel *middlePage() const { return m_pPage[m_nOrder[1]]; }
    bool isAnimating() const { return m_bAnimating; }

    // Back to the order 0, 1, 2 (the pages are not moved).
    void resetOrder();
    // Stops a running slide or snap-back where it is.
    void stop();

    // Slides all three pages one page to the left (next) or right; when it ends the ring turns,
    // the page that left moves to the other end and sigSlideFinished names it.
    void slide(bool bNext);
    // Back to the resting places; the shorter the drag, the longer it takes.
    void snapBack();
    // A list of at most one picture: the pages never move and a tap may come from any button.
    void setSingle(bool bSingle) { m_bSingle = bSingle; }
    bool isSingle() const { return m_bSingle; }
    // The pointer over the pages: a left press starts a drag, moves shift the pages with it
    // (within one page), and the release says what the pager is to do: a tap, nothing, or
    // after a drag a slide or a snap-back (pnElapsed: how long the press lasted, in ms).
    // Ignored while a slide or snap-back runs.
    void pointerPress(const QMouseEvent *event);
    void pointerMove(const QMouseEvent *event);
    EReleaseAction pointerRelease(const QMouseEvent *event, int nQuickLimit, int nMinDistance,
                                  qint64 *pnElapsed = nullptr);

    // The picture centred in label nLabel's picture label, within area from the page's top
    // left (the whole page when invalid); a null picture empties the label.
    void showPicture(int nLabel, const QPixmap &pixmap, const QSize &area = QSize());

    // The size a picture of pictureSize is shown at in an area of width x height: kept when it
    // fits, else scaled to the area's height or, when that is too wide, to its width.
    static QSize fitSize(const QSize &pictureSize, int width, int height);
    // The picture at strPath decoded straight at its shown size; the fallback picture when it
    // does not load (pbFallback tells), a null picture when neither does.
    static QPixmap loadFitted(const QString &strPath, const QString &strFallback, int width, int height,
                              bool *pbFallback = nullptr);
    // Neighbouring indexes in a list of nCount, wrapping around at the ends.
    static int nextIndex(int nCurrent, int nCount);
    static int previousIndex(int nCurrent, int nCount);
    // What a release after a drag of dx pixels held for nElapsed ms does: a slow drag under
    // half the width snaps back; otherwise beyond nMinDistance it slides.
    static EReleaseAction releaseAction(int dx, qint64 nElapsed, int nQuickLimit, int nWidth, int nMinDistance);
    // (W − |x| mod W) × nFullDuration / W: the part of a page still to travel; 0 for no width.
    static int remainingDuration(int x, int nWidth, int nFullDuration);

signals:
    // After a slide: the ring has turned and label nMovedLabel waits at the far end.
    void sigSlideFinished(int nMovedLabel, bool bNext);
    void sigSnapBackFinished();

private:
    void onSlideFinished();
    void onSnapBackFinished();
    void animatePages(bool bSlide, bool bNext);
    void repaintPages();
    void dragBy(int dx);

    QWidget *m_pHost = nullptr;
    QSize m_pageSize;
    QLabel *m_pPage[3] = {};
    QLabel *m_pPicture[3] = {};
    QPoint m_ptOrigin[3];
    QPoint m_ptPress;
    QPoint m_ptCurrent;
    qint64 m_nPressTick = 0;
    bool m_bPressed = false;
    bool m_bMoved = false;
    bool m_bSingle = false;
    int m_nOrder[3] = {0, 1, 2};
    bool m_bAnimating = false;
    bool m_bLastNext = true;
    QParallelAnimationGroup *m_pSlideGroup = nullptr;
    QPropertyAnimation *m_pSlide[3] = {};
    QParallelAnimationGroup *m_pSnapGroup = nullptr;
    QPropertyAnimation *m_pSnap[3] = {};
};

} // namespace WIDGETRY_NAMESPACE
