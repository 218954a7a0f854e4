/*
 * Shows a row of content widgets one page at a time and lets the user drag between them. Each
 * content widget is wrapped in a page the size of the view, and all pages sit side by side in one
 * strip widget whose x position picks the visible page: page n shows when the strip is at x = -n ×
 * width. Dragging moves the strip with the cursor. Releasing it, or calling setCurrentIndex or
 * setCurrentWidget, animates the strip's pos to the chosen page. layoutPages resizes the pages and
 * the strip after every change in count, size or margins.
 */
#include "widgetry/KPageView.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPropertyAnimation>

#include <tw/seams.h>

#include "KPageView_p.h"
#include "WidgetryHelpers_p.h"
#include "widgetry/Screenmetrics.h"

namespace WIDGETRY_NAMESPACE {

namespace {
// Object name given to every page; the constructor's style sheet makes widgets with this name
// transparent.
const char *const kPageName = "wnd_content_container";
const int kFirstGlideMs = 200; // no drag released yet: from the current page
const int kGlideMs = 100;      // from where the strip was released
} // namespace

KPageViewPrivate::KPageViewPrivate(KPageView *owner)
    : q(owner)
{
}

void KPageViewPrivate::layoutPages()
{
    // Example: a 400×300 view with three pages gives three 400×300 pages and a 1200×300 strip;
    // with no pages the strip is 0 wide. Only the margins reach existing page layouts; the
    // alignment from setAlign is applied only when a page is created.
    for (const auto &page : qAsConst(m_lstPages)) {
        page.second->setFixedSize(q->size());
        if (QLayout *pLayout = page.second->layout())
            pLayout->setContentsMargins(m_nLeft, m_nTop, m_nRight, m_nBottom);
    }
    m_pStrip->adjustSize();
    m_pStrip->setFixedHeight(q->height());
    m_pStrip->setFixedWidth(q->width() * m_lstPages.size());
}

KPageView::KPageView(QWidget *parent)
    : QWidget(parent)
{
    d = new KPageViewPrivate(this);
    const int nMargin = Screenmetrics::getRatioValue(10);
    d->m_nLeft = d->m_nTop = d->m_nRight = d->m_nBottom = nMargin;

    d->m_pStrip = new QWidget(this);
    d->m_pStripLayout = new QHBoxLayout(d->m_pStrip);
    d->m_pStripLayout->setContentsMargins(0, 0, 0, 0);
    d->m_pStripLayout->setSpacing(0);

    // The animation is a child of d, so delete d in the destructor removes it; it drives pos, the
    // same property the drag moves.
    d->m_pAnimation = new QPropertyAnimation(d->m_pStrip, "pos", d);
    d->m_pAnimation->setEasingCurve(QEasingCurve::InExpo);

    d->m_pStrip->move(0, 0);
    d->layoutPages();
    setStyleSheet(QStringLiteral("QWidget#wnd_content_container{background-color:#00000000;}"));
}

KPageView::~KPageView()
{
    // The content widgets are detached, as clearContent() leaves them; the pages go with the
    // view now (a later deletion would never come once the event loop has ended).
    for (const auto &page : qAsConst(d->m_lstPages))
        if (page.first)
            page.first->setParent(nullptr);
    delete d;
}

void KPageView::addContentWidget(QWidget *w)
{
    // Made without a parent; adding it to the strip layout puts it inside the strip.
    auto *pPage = new QWidget;
    pPage->hide();
    pPage->setObjectName(QString::fromLatin1(kPageName));
    pPage->setFixedSize(size());
    pPage->setAttribute(Qt::WA_TranslucentBackground);
    auto *pLayout = new QHBoxLayout(pPage);
    pLayout->setContentsMargins(d->m_nLeft, d->m_nTop, d->m_nRight, d->m_nBottom);
    pLayout->setSpacing(0);
    pLayout->setAlignment(d->m_alignment);
    pLayout->addWidget(w);

    d->m_lstPages.append(qMakePair(w, pPage));
    d->m_pStripLayout->addWidget(pPage);
    pPage->show();
    d->layoutPages();
}

void KPageView::clearContent()
{
    // Pages are taken from the end, and each content widget is detached first so it outlives the
    // page's deferred deletion. The current index and the strip position stay as they are.
    while (!d->m_lstPages.isEmpty()) {
        const auto page = d->m_lstPages.takeLast();
        if (page.first)
            page.first->setParent(nullptr);
        page.second->setParent(nullptr);
        page.second->deleteLater();
    }
}

void KPageView::setCurrentIndex(int nIndex)
{
    // Example: width 400, current 1, index 2 glides from x -400 to x -800 over 200 ms. m_ptRelease
    // is not set back to (-1, -1) in this file, so after any drag has ended, later calls start
    // from that release point with the 100 ms glide. Callers must pass the index of an existing
    // page; the callers in this file do.
    const QPoint ptEnd(-nIndex * width(), d->m_pStrip->y());
    QPoint ptStart(-width() * d->m_nCurrentIndex, d->m_pStrip->y());
    int nDuration = kFirstGlideMs;
    // The whole point marks "no release yet": a strip let go one pixel left of page 0 has x -1
    // too, but its y is never -1.
    if (d->m_ptRelease != QPoint(-1, -1)) {
        ptStart = d->m_ptRelease;
        nDuration = kGlideMs;
    }
    d->m_pAnimation->setStartValue(ptStart);
    d->m_pAnimation->setEndValue(ptEnd);
    d->m_pAnimation->setDuration(nDuration);
    d->m_pAnimation->start(QAbstractAnimation::KeepWhenStopped);
    d->m_nCurrentIndex = nIndex;
    emit sigCurrentPageChanged(nIndex);
}

void KPageView::setCurrentWidget(QWidget *w)
{
    for (int i = 0; i < d->m_lstPages.size(); ++i) {
        if (d->m_lstPages.at(i).first == w) {
            setCurrentIndex(i);
            return;
        }
    }
}

int KPageView::getCurrentIndex() const
{
    return d->m_nCurrentIndex;
}

int KPageView::getPageCount() const
{
    return d->m_lstPages.size();
}

void KPageView::setContentMargins(int left, int top, int right, int bottom)
{
    d->m_nLeft = left;
    d->m_nTop = top;
    d->m_nRight = right;
    d->m_nBottom = bottom;
    d->layoutPages();
}

void KPageView::setAlign(Qt::AlignmentFlag align)
{
    d->m_alignment = align;
    d->layoutPages();
}

void KPageView::mousePressEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    d->m_ptPress = tw::cursorPos();
    d->m_ptLast = d->m_ptPress;
    d->m_bPressed = true;
}

void KPageView::mouseMoveEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    if (!d->m_bPressed)
        return;
    const QPoint ptCurrent = tw::cursorPos();
    // Only x follows the cursor, by its movement since the last event.
    d->m_pStrip->move(d->m_pStrip->x() + ptCurrent.x() - d->m_ptLast.x(), d->m_pStrip->y());
    d->m_ptLast = ptCurrent;
}

void KPageView::mouseReleaseEvent(QMouseEvent *event)
{
    d->m_ptRelease = d->m_pStrip->pos();
    // Negative means a drag to the left, which goes to the next page. Example: width 400, current
    // 1, dragged 50 px left: the strip is let go at x -450 and glides to -800 if a third page
    // exists, otherwise back to -400. A distance of 0 starts no glide.
    const int nDistance = mapToGlobal(event->pos()).x() - d->m_ptPress.x();
    if (nDistance < 0) {
        const int nNext = d->m_nCurrentIndex + 1;
        setCurrentIndex(nNext < d->m_lstPages.size() ? nNext : d->m_nCurrentIndex);
    } else if (nDistance > 0) {
        const int nPrevious = d->m_nCurrentIndex - 1;
        setCurrentIndex(nPrevious >= 0 ? nPrevious : d->m_nCurrentIndex);
    }
    d->m_bPressed = false;
}

void KPageView::paintEvent(QPaintEvent *event)
{
    paintStyledBackground(this);
    QWidget::paintEvent(event);
}

void KPageView::resizeEvent(QResizeEvent *event)
{
    d->layoutPages();
    QWidget::resizeEvent(event);
}

void KPageView::showEvent(QShowEvent *event)
{
    d->m_pStrip->show();
    QWidget::showEvent(event);
}

} // namespace WIDGETRY_NAMESPACE
