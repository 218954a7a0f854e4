/*
 * Builds a scroll area whose content is moved by QScroller gestures and whose bars are thin
 * overlay widgets styled by generated style sheets. KScrolledWidget wraps an inner QScrollArea
 * with its own bars switched off, turns scroller events into slider positions on those hidden
 * bars, and reports positions and ranges through its signals. KScrollArea lays two KScrollBar
 * overlays along its edges and keeps their values in step with the inner bars in both directions.
 * It sizes, shows or hides them in dealResize whenever its size or the content range changes. Each
 * KScrollBar switches between a shown and a faded style sheet as the scroller becomes active or
 * idle.
 */
#include "widgetry/KScrollArea.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QScrollEvent>
#include <QScrollPrepareEvent>
#include <QVBoxLayout>

#include "KScrolledWidget_p.h"
#include "WidgetryHelpers_p.h"
#include "widgetry/Screenmetrics.h"

namespace WIDGETRY_NAMESPACE {

namespace {

using Rule = QPair<QString, QString>;

// Joins selector and body pairs into sheet text in the form selector{body}, with no separators.
QString joinRules(const QList<Rule> &lstRules)
{
    QString strSheet;
    for (const Rule &rule : lstRules)
        strSheet += rule.first + QLatin1Char('{') + rule.second + QLatin1Char('}');
    return strSheet;
}

} // namespace

QString scrollBarSheet(EScrollBarSheet eSheet)
{
    // Faded differs from the other two in the bar, hover and handle colours; only Initial gives
    // the handle a 20px minimum length.
    const bool bFaded = eSheet == EScrollBarSheet::Faded;
    const QString strMinHeight = eSheet == EScrollBarSheet::Initial ? QStringLiteral("min-height: 20px")
                                                                   : QStringLiteral("min-height: 0px");
    QList<Rule> lstRules;
    lstRules << Rule(QStringLiteral("QScrollBar:vertical"),
                     bFaded ? QStringLiteral("border: 0px solid grey; background: #0032CC99; width: %1px; margin: 0px 0 0px 0")
                            : QStringLiteral("border: 0px solid gray; background: #0032CC99; width: %1px; margin: 0px 0 0px 0"))
             << Rule(QStringLiteral("QScrollBar:vertical:hover"),
                     bFaded ? QStringLiteral("border: 0px solid darkgray; border-radius:4px; background: #0032CC99; width: %1px; margin: 0px 0 0px 0")
                            : QStringLiteral("border: 1px solid lightgray; border-radius:4px; background: lightgray; width: %1px; margin: 0px 0 0px 0"))
             << Rule(QStringLiteral("QScrollBar::handle:vertical"),
                     bFaded ? QStringLiteral("background: #0032CC99; border:0px solid #1B9948; border-radius:4px; ") + strMinHeight
                            : QStringLiteral("background: #B5B5B5; border:1px solid #B5B5B5; border-radius:4px; ") + strMinHeight)
             << Rule(QStringLiteral("QScrollBar::add-line:vertical"),
                     QStringLiteral("border: 0px solid grey; background: #32CC99; height: 0px; subcontrol-position: bottom; subcontrol-origin: margin"))
             << Rule(QStringLiteral("QScrollBar::sub-line:vertical"),
                     QStringLiteral("border: 0px solid grey; background: #32CC99; height: 0px; subcontrol-position: bottom; subcontrol-origin: margin"))
             << Rule(QStringLiteral("QScrollBar::up-arrow:vertical, QScrollBar::down-arrow:vertical"),
                     QStringLiteral("border: 0px solid grey; width: 0px; height: 0px; background: white"))
             << Rule(QStringLiteral("QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical"),
                     QStringLiteral("background: none"))
             << Rule(QStringLiteral("QScrollBar:horizontal"),
                     QStringLiteral("border: 0px solid grey; background: #0032CC99; height: %1px; margin: 0px 0 0px 0"))
             << Rule(QStringLiteral("QScrollBar:horizontal:hover"),
                     bFaded ? QStringLiteral("border: 0px solid darkgray; border-radius:4px; background: #0032CC99; height: %1px; margin: 0px 0 0px 0")
                            : QStringLiteral("border: 1px solid lightgray; border-radius:4px; background: lightgray; height: %1px; margin: 0px 0 0px 0"))
             << Rule(QStringLiteral("QScrollBar::handle:horizontal"),
                     bFaded ? QStringLiteral("background: #1B9948; border:0px solid #1B9948; border-radius:4px; ") + strMinHeight
                            : QStringLiteral("background: #B5B5B5; border:1px solid #B5B5B5; border-radius:4px; ") + strMinHeight)
             << Rule(QStringLiteral("QScrollBar::add-line:horizontal"),
                     QStringLiteral("border: 0px solid grey; width: 0px; subcontrol-position: right; subcontrol-origin: margin; border: 0px solid black"))
             << Rule(QStringLiteral("QScrollBar::sub-line:horizontal"),
                     QStringLiteral("background: magenta; width: 0px; subcontrol-position: top right; subcontrol-origin: margin; border: 0px solid black; position: absolute; right: 0px"))
             << Rule(QStringLiteral("QScrollBar:left-arrow:horizontal, QScrollBar::right-arrow:horizontal"),
                     QStringLiteral("width: 0px; height: 0px; background: pink"))
             << Rule(QStringLiteral("QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal"),
                     QStringLiteral("background: none"));
    // Every %1 becomes the bar thickness, the same ratio value of 8 that KScrollArea gives its
    // bars as their fixed width and height.
    return joinRules(lstRules).replace(QStringLiteral("%1"), QString::number(Screenmetrics::getRatioValue(8)));
}

// ---------------------------------------------------------------------------------------------
// KScrollBar

KScrollBar::KScrollBar(QWidget *parent)
    : QScrollBar(parent)
    , d(new KScrollBarPrivate(this))
{
    // The constructor without an orientation starts with the Initial sheet, and the one with an
    // orientation starts with Shown.
    setStyleSheet(scrollBarSheet(EScrollBarSheet::Initial));
}

KScrollBar::KScrollBar(Qt::Orientation orientation, QWidget *parent)
    : QScrollBar(orientation, parent)
    , d(new KScrollBarPrivate(this))
{
    setStyleSheet(scrollBarSheet(EScrollBarSheet::Shown));
}

KScrollBar::~KScrollBar()
{
    d->setParent(nullptr);
    delete d;
}

void KScrollBar::setScrollBarAutoHide(bool bAutoHide)
{
    d->m_bAutoHide = bAutoHide;
}

void KScrollBar::setEnabled(bool bEnabled)
{
    // Without auto-hide, the bar stays enabled and shown whatever the caller asks.
    if (!d->m_bAutoHide)
        bEnabled = true;
    // The look the pointer found stays until it leaves.
    if (d->m_bHover)
        return;
    // Enabling and the sheet change go together, so a faded bar is also disabled and takes no
    // input.
    QScrollBar::setEnabled(bEnabled);
    setStyleSheet(scrollBarSheet(bEnabled ? EScrollBarSheet::Shown : EScrollBarSheet::Faded));
}

void KScrollBar::sltScrollerStateChange(QScroller::State scrollerState)
{
    // Any active scroller state (pressed, dragging or scrolling) shows the bar, and it fades once
    // the scroller is back to inactive.
    setEnabled(scrollerState != QScroller::Inactive);
}

void KScrollBar::enterEvent(QEvent *event)
{
    d->m_bHover = true;
    QScrollBar::enterEvent(event);
}

void KScrollBar::leaveEvent(QEvent *event)
{
    d->m_bHover = false;
    // The hover flag is cleared first so this call gets past the hover check; it fades the bar
    // when auto-hide is on.
    setEnabled(false);
    QScrollBar::leaveEvent(event);
}

void KScrollBar::paintEvent(QPaintEvent *event)
{
    paintStyledBackground(this);
    QScrollBar::paintEvent(event);
}

// ---------------------------------------------------------------------------------------------
// KScrolledWidget

KScrolledWidget::KScrolledWidget(QWidget *parent)
    : QWidget(parent)
{
    // A --touch command-line argument selects touch gestures; otherwise the left mouse button
    // drags the content.
    QScroller::grabGesture(this, QCoreApplication::arguments().contains(QStringLiteral("--touch"))
                                     ? QScroller::TouchGesture
                                     : QScroller::LeftMouseButtonGesture);
    m_pScrollArea = new QScrollArea(this);
    // The inner bars are never shown, but they still hold the scroll position and range that the
    // outer bars mirror.
    m_pScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pLayout = new QHBoxLayout;
    m_pLayout->setSpacing(0);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pLayout->addWidget(m_pScrollArea);
    setLayout(m_pLayout);

    // These string-based connections forward the scroller state, positions and ranges as this
    // widget's own signals.
    connect(QScroller::scroller(this), SIGNAL(stateChanged(QScroller::State)), this,
            SIGNAL(stateChanged(QScroller::State)));
    connect(m_pScrollArea->verticalScrollBar(), SIGNAL(valueChanged(int)), this, SIGNAL(sigVerticalY(int)));
    connect(m_pScrollArea->horizontalScrollBar(), SIGNAL(valueChanged(int)), this, SIGNAL(sigHorizontalX(int)));
    connect(m_pScrollArea->verticalScrollBar(), SIGNAL(rangeChanged(int, int)), this,
            SIGNAL(sigRangeChangedY(int, int)));
    connect(m_pScrollArea->horizontalScrollBar(), SIGNAL(rangeChanged(int, int)), this,
            SIGNAL(sigRangeChangedX(int, int)));
}

void KScrolledWidget::setWidget(QWidget *pWidget)
{
    // Kept for the ScrollPrepare handler, which needs the content's size and position.
    m_pWidget = pWidget;
    m_pScrollArea->setWidget(pWidget);
}

void KScrolledWidget::setGestureType(EScrollerGestureType eType)
{
    switch (eType) {
    case EScrollerGestureTouch:
        QScroller::grabGesture(this, QScroller::TouchGesture);
        break;
    case EScrollerGestureLeftMouse:
        QScroller::grabGesture(this, QScroller::LeftMouseButtonGesture);
        break;
    case EScrollerGestureRightMouse:
        QScroller::grabGesture(this, QScroller::RightMouseButtonGesture);
        break;
    case EScrollerGestureMiddleMouse:
        QScroller::grabGesture(this, QScroller::MiddleMouseButtonGesture);
        break;
    // Any other value removes gesture scrolling altogether.
    default:
        QScroller::ungrabGesture(this);
        break;
    }
}

void KScrolledWidget::sltVerticalSliderValueChanged(int nValue)
{
    // Moving the inner slider makes the inner scroll area follow, which shifts the content.
    m_pScrollArea->verticalScrollBar()->setSliderPosition(nValue);
}

void KScrolledWidget::sltHorizontalSliderValueChanged(int nValue)
{
    m_pScrollArea->horizontalScrollBar()->setSliderPosition(nValue);
}

bool KScrolledWidget::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ScrollPrepare: {
        // Without content the event stays unaccepted, so no scroll starts.
        if (m_pWidget) {
            auto *pPrepare = static_cast<QScrollPrepareEvent *>(event);
            pPrepare->setViewportSize(size());
            // The whole content, not content minus viewport: the inner bars clamp.
            pPrepare->setContentPosRange(QRectF(QPointF(0, 0), QSizeF(m_pWidget->size())));
            // Scrolled content sits at a negative offset, so negating its position gives the
            // scroll position: content at (0,-120) starts the scroller at 120.
            pPrepare->setContentPos(-m_pWidget->pos());
            pPrepare->accept();
        }
        return true;
    }
    case QEvent::Scroll: {
        auto *pScroll = static_cast<QScrollEvent *>(event);
        const QPointF pos = pScroll->contentPos();
        // The scroller's content position goes straight to the inner bars, which move the content.
        m_pScrollArea->verticalScrollBar()->setSliderPosition(int(pos.y()));
        m_pScrollArea->horizontalScrollBar()->setSliderPosition(int(pos.x()));
        // The outer bars pass the value back to the inner ones, which already hold it, so the
        // exchange stops there.
        emit sigVerticalY(int(pos.y()));
        emit sigHorizontalX(int(pos.x()));
        update();
        pScroll->accept();
        return true;
    }
    default:
        return QWidget::event(event);
    }
}

void KScrolledWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    paintStyledBackground(this);
}

// ---------------------------------------------------------------------------------------------
// KScrollArea

KScrollArea::KScrollArea(QWidget *parent)
    : QScrollArea(parent)
    , d(new KScrollAreaPrivate(this))
{
    d->m_pLayout = new QVBoxLayout;
    d->m_pLayout->setSpacing(0);
    d->m_pLayout->setContentsMargins(0, 0, 0, 0);

    // Both bars are children of the area itself and lie over the content rather than inside the
    // layout.
    d->m_pVerticalBar = new KScrollBar(this);
    d->m_pVerticalBar->setFixedWidth(Screenmetrics::getRatioValue(8));
    d->m_pHorizontalBar = new KScrollBar(Qt::Horizontal, this);
    d->m_pHorizontalBar->setFixedHeight(Screenmetrics::getRatioValue(8));
    // Until content is laid out there is nothing to show where the bars would be.
    d->m_pVerticalBar->hide();
    d->m_pHorizontalBar->hide();

    d->m_pScrolledWidget = new KScrolledWidget(this);
    d->m_pScrolledWidget->setStyleSheet(QStringLiteral("border:0px solid gray"));
    d->m_pLayout->addWidget(d->m_pScrolledWidget);
    setLayout(d->m_pLayout);

    KScrolledWidget *pScrolled = d->m_pScrolledWidget;
    // The scroller state drives the look of both bars.
    connect(pScrolled, SIGNAL(stateChanged(QScroller::State)), d->m_pVerticalBar,
            SLOT(sltScrollerStateChange(QScroller::State)));
    connect(pScrolled, SIGNAL(stateChanged(QScroller::State)), d->m_pHorizontalBar,
            SLOT(sltScrollerStateChange(QScroller::State)));
    // Inner positions set the outer bar values, outer bar drags set the inner sliders, and range
    // changes feed dealResize.
    connect(pScrolled, SIGNAL(sigHorizontalX(int)), d->m_pHorizontalBar, SLOT(setValue(int)));
    connect(pScrolled, SIGNAL(sigVerticalY(int)), d->m_pVerticalBar, SLOT(setValue(int)));
    connect(pScrolled, SIGNAL(sigRangeChangedX(int, int)), this, SLOT(sltXRangeChanged(int, int)));
    connect(pScrolled, SIGNAL(sigRangeChangedY(int, int)), this, SLOT(sltYRangeChanged(int, int)));
    connect(d->m_pVerticalBar, SIGNAL(valueChanged(int)), pScrolled, SLOT(sltVerticalSliderValueChanged(int)));
    connect(d->m_pHorizontalBar, SIGNAL(valueChanged(int)), pScrolled, SLOT(sltHorizontalSliderValueChanged(int)));
}

KScrollArea::~KScrollArea()
{
    d->setParent(nullptr);
    delete d;
}

void KScrollArea::setScrollBarAutoHide(bool bAutoHide)
{
    d->m_pVerticalBar->setScrollBarAutoHide(bAutoHide);
    d->m_pHorizontalBar->setScrollBarAutoHide(bAutoHide);
}

void KScrollArea::setWidget(QWidget *pWidget)
{
    d->m_pScrolledWidget->setWidget(pWidget);
    d->m_pWidget = pWidget;
    // The bars are sized and shown for the new content right away, not only at the next resize.
    dealResize();
}

void KScrollArea::setScrollerGestureType(EScrollerGestureType eType)
{
    d->m_pScrolledWidget->setGestureType(eType);
}

void KScrollArea::setHideForever(bool bHide)
{
    d->m_bHideForever = bHide;
    // dealResize returns early while this flag is set, so the bars stay hidden; clearing the flag
    // shows them again only at the next dealResize.
    d->m_pVerticalBar->hide();
    d->m_pHorizontalBar->hide();
}

void KScrollArea::paintEvent(QPaintEvent *event)
{
    // A scroll area's paintEvent serves its viewport: paint the area's sheet there.
    {
        QStyleOption option;
        option.initFrom(this);
        QPainter painter(viewport());
        style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    }
    QScrollArea::paintEvent(event);
}

void KScrollArea::resizeEvent(QResizeEvent *event)
{
    Q_UNUSED(event)
    dealResize();
}

void KScrollArea::sltXRangeChanged(int nMin, int nMax)
{
    Q_UNUSED(nMin)
    Q_UNUSED(nMax)
    dealResize();
}

void KScrollArea::sltYRangeChanged(int nMin, int nMax)
{
    Q_UNUSED(nMin)
    Q_UNUSED(nMax)
    dealResize();
}

// Lays out the two overlay bars. Ranges come from content size minus area size, visibility from
// whether the content is larger, and lengths are trimmed so the bars do not overlap in the corner.
void KScrollArea::dealResize()
{
    if (d->m_bHideForever || !d->m_pWidget)
        return;
    KScrollBar *pVertical = d->m_pVerticalBar;
    KScrollBar *pHorizontal = d->m_pHorizontalBar;
    const int nAreaWidth = width();
    const int nAreaHeight = height();
    const int nContentWidth = d->m_pWidget->width();
    const int nContentHeight = d->m_pWidget->height();

    pVertical->setPageStep(nAreaHeight);
    pVertical->setMinimum(0);
    // For example, a 400x300 area over 400x900 content gives a vertical range of 0..600 with a
    // page of 300, and the bar is shown.
    pVertical->setMaximum(nContentHeight - nAreaHeight);
    // Each bar first leaves room for the other's thickness; the checks below give that room back
    // when the other bar is hidden.
    pVertical->setFixedHeight(nAreaHeight - pHorizontal->height());
    pVertical->setVisible(nAreaHeight < nContentHeight);

    pHorizontal->setPageStep(nAreaWidth);
    pHorizontal->setMinimum(0);
    pHorizontal->setMaximum(nContentWidth - nAreaWidth);
    pHorizontal->setFixedWidth(nAreaWidth - pVertical->width());
    // In the same example the horizontal range is 0..0 and the bar is hidden, so the check below
    // stretches the vertical bar to the full 300.
    pHorizontal->setVisible(nAreaWidth < nContentWidth);

    // isHidden, not isVisible: the bars are laid out before the area is first shown too.
    if (pVertical->isHidden())
        pHorizontal->setFixedWidth(nAreaWidth);
    if (pHorizontal->isHidden())
        pVertical->setFixedHeight(nAreaHeight);

    // The vertical bar goes on the right edge and the horizontal bar along the bottom, and both
    // are raised above the scrolled content.
    pVertical->setGeometry(nAreaWidth - pVertical->width(), 0, pVertical->width(), pVertical->height());
    pHorizontal->setGeometry(0, nAreaHeight - pHorizontal->height(), pHorizontal->width(), pHorizontal->height());
    pVertical->raise();
    pHorizontal->raise();
}

} // namespace WIDGETRY_NAMESPACE
