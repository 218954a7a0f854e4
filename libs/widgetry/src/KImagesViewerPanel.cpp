/*
 * Shows a list of pictures one at a time in a frameless, translucent panel with close, previous
 * and next buttons and a title strip. setItemList limits each picture to the screen size and
 * rescales its marked areas to match. showCurrentItem then pushes the current item into the
 * display widget and hides whichever arrow leads nowhere. The move action decides whether the
 * mouse drags the panel, turns pages by swipe direction, or chooses between the two from how fast
 * the first large movement comes.
 */
#include "widgetry/KImagesViewerPanel.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

#include <tw/seams.h>

#include "KImagesViewerPanel_p.h"
#include "WidgetryHelpers_p.h"
#include "widgetry/KImageDisplayWidget.h"
#include "widgetry/Screenmetrics.h"

namespace WIDGETRY_NAMESPACE {

namespace {
const int kDragOrSwipeDistance = 50; // Manhattan length that decides between drag and swipe
const qint64 kDragAfterMs = 40;      // a movement this long after the press drags; sooner swipes

// The same picture serves the normal, hover and pressed states, so the buttons look the same in
// each.
QString buttonStyle(const QString &strRoot, const char *picture)
{
    const QString strUrl = strRoot + QLatin1String(picture);
    return QStringLiteral("QPushButton{border-image:url(%1);}"
                          "QPushButton:hover{border-image:url(%1);}"
                          "QPushButton:pressed{border-image:url(%1);}")
        .arg(strUrl);
}

// Both edges are scaled and rounded, rather than the width. For example, an area from 3 to 6 at
// factor 0.5 becomes 2 to 3, and a neighbour starting at 6 starts at 3, so the two still meet.
QRect scaledArea(const QRect &rect, double fx, double fy)
{
    const int nLeft = qRound(rect.x() * fx);
    const int nTop = qRound(rect.y() * fy);
    return QRect(nLeft, nTop, qRound((rect.x() + rect.width()) * fx) - nLeft,
                 qRound((rect.y() + rect.height()) * fy) - nTop);
}

// The item with its picture no larger than bound and its marked areas following the picture.
KImagesViewerItemInfo itemForDrawing(const KImagesViewerItemInfo &item, QSize bound)
{
    KImagesViewerItemInfo copy = item;
    copy.image = copyForDrawing(item.image, bound, Qt::KeepAspectRatio);
    // When the picture kept its size, the areas already match it.
    if (copy.image.size() == item.image.size())
        return copy;
    // The factors are taken from the size actually produced, so rounding in the picture is
    // followed by the areas.
    const double fx = double(copy.image.width()) / item.image.width();
    const double fy = double(copy.image.height()) / item.image.height();
    for (KTRectInfo &info : copy.lstRectInfo)
        info.rect = scaledArea(info.rect, fx, fy);
    return copy;
}
} // namespace

KImagesViewerPanelPrivate::KImagesViewerPanelPrivate(KImagesViewerPanel *owner)
    : q(owner)
{
}

KImagesViewerPanelPrivate::~KImagesViewerPanelPrivate()
{
    dismantleLater({}, {m_pDisplay, m_pCloseButton, m_pPreButton, m_pNextButton, m_pTitle});
}

void KImagesViewerPanelPrivate::buildChildren()
{
    const float fRatio = Screenmetrics::getRatio();
    const QString strRoot = Screenmetrics::getResourcePath();
    q->setObjectName(QStringLiteral("KImagesViewerPanelPrivate"));
    // The object-name selector keeps the transparent background on the panel itself and away from
    // its children.
    q->setStyleSheet(QStringLiteral("QWidget#KImagesViewerPanelPrivate{background-color:#00000000;}"));

    m_pDisplay = new KImageDisplayWidget(q);
    m_pDisplay->setRectWidth(4);

    const int nButton = int(48 * fRatio);
    m_pCloseButton = new QPushButton(q);
    m_pCloseButton->setObjectName(QStringLiteral("btn_ViewImage_close"));
    m_pCloseButton->setFixedSize(nButton, nButton);
    m_pCloseButton->setStyleSheet(buttonStyle(strRoot, "hid_imageViewer_close_normal.png"));
    m_pPreButton = new QPushButton(q);
    m_pPreButton->setFixedSize(nButton, nButton);
    m_pPreButton->setStyleSheet(buttonStyle(strRoot, "hid_imageViewer_pre_normal.png"));
    m_pNextButton = new QPushButton(q);
    m_pNextButton->setFixedSize(nButton, nButton);
    m_pNextButton->setStyleSheet(buttonStyle(strRoot, "hid_imageViewer_next_normal.png"));

    m_pTitle = new QLabel(q);
    m_pTitle->setFixedSize(int(130 * fRatio), int(48 * fRatio));
    m_pTitle->setAlignment(Qt::AlignCenter);
    QFont font;
    font.setFamily(QStringLiteral("Microsoft YaHei"));
    font.setBold(true);
    font.setPixelSize(int(20 * fRatio));
    m_pTitle->setFont(font);
    m_pTitle->setStyleSheet(QStringLiteral("background-color:#66000000;border:1px solid #66000000;"
                                           "border-top-left-radius: %1px;border-top-right-radius: %1px;"
                                           "color:white;")
                                .arg(QString::number(double(fRatio * 6))));

    // A click on the display, meaning press and release at the same spot, hides the panel.
    connect(m_pDisplay, &KImageDisplayWidget::sigVideoWidgetClicked, this,
            &KImagesViewerPanelPrivate::sltVideoWidgetClicked);
    connect(m_pCloseButton, &QPushButton::clicked, q, &KImagesViewerPanel::sigCloseBtnClicked);
    // The close button both reports the click and hides the panel.
    connect(m_pCloseButton, &QPushButton::clicked, q, &QWidget::hide);
    connect(m_pPreButton, &QPushButton::clicked, this, &KImagesViewerPanelPrivate::sltToPre);
    connect(m_pNextButton, &QPushButton::clicked, this, &KImagesViewerPanelPrivate::sltToNext);
}

void KImagesViewerPanelPrivate::layoutChildren()
{
    const int pw = q->width();
    const int ph = q->height();
    const int nSide = int(15 * Screenmetrics::getRatio());
    m_pDisplay->setGeometry(0, 0, pw, ph);
    // The display fills the whole panel, so the close button is raised to stay above it.
    m_pCloseButton->setGeometry(pw - m_pCloseButton->width(), 0, m_pCloseButton->width(), m_pCloseButton->height());
    m_pCloseButton->raise();
    m_pNextButton->move(pw - m_pNextButton->width() - nSide, (ph - m_pNextButton->height()) / 2);
    m_pPreButton->move(nSide, (ph - m_pPreButton->height()) / 2);
    // The title strip sits centred on the bottom edge, which is why only its top corners are
    // rounded.
    m_pTitle->move((pw - m_pTitle->width()) / 2, ph - m_pTitle->height());
}

void KImagesViewerPanelPrivate::showCurrentItem()
{
    // An out-of-range index does nothing, including −1 for an empty list.
    if (m_nCurrentIndex < 0 || m_nCurrentIndex >= m_lstItems.size())
        return;
    const KImagesViewerItemInfo &item = m_lstItems.at(m_nCurrentIndex);
    m_pDisplay->setImage(item.image);
    m_pDisplay->setRectList(item.lstRectInfo);
    m_pTitle->setText(item.strTitle);
    m_pTitle->setVisible(!item.strTitle.isEmpty());
    m_pPreButton->show();
    m_pNextButton->show();
    // Both arrows are shown first, then hidden at the ends; with a single item both are hidden.
    if (m_nCurrentIndex == 0)
        m_pPreButton->hide();
    if (m_nCurrentIndex == m_lstItems.size() - 1)
        m_pNextButton->hide();
    q->repaint();
}

void KImagesViewerPanelPrivate::moveBy(QPoint ptDelta)
{
    q->move(q->pos() + ptDelta);
    // m_ptMovedTo records where the panel went for sigImagesViewerWgtMovePos. Moving m_ptLast to
    // the current point makes the next delta start from here.
    m_ptMovedTo = q->pos();
    m_ptLast = m_ptCurrent;
}

void KImagesViewerPanelPrivate::sltToPre()
{
    if (m_nCurrentIndex > 0) {
        --m_nCurrentIndex;
        showCurrentItem();
    }
}

void KImagesViewerPanelPrivate::sltToNext()
{
    if (m_nCurrentIndex < m_lstItems.size() - 1) {
        ++m_nCurrentIndex;
        showCurrentItem();
    }
}

void KImagesViewerPanelPrivate::sltVideoWidgetClicked(QVariant data)
{
    Q_UNUSED(data)
    q->hide();
}

KImagesViewerPanel::KImagesViewerPanel(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::SubWindow | Qt::WindowStaysOnTopHint)
    , d(new KImagesViewerPanelPrivate(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    d->buildChildren();
    d->layoutChildren();
}

KImagesViewerPanel::~KImagesViewerPanel()
{
    d->setParent(nullptr);
    delete d;
}

void KImagesViewerPanel::setItemList(QList<KImagesViewerItemInfo> lstItems)
{
    // Nothing is drawn larger than the screen (or the panel, when that is larger).
    QScreen *pScreen = screen() ? screen() : QGuiApplication::primaryScreen();
    // Example: a 1920×1080 screen and a 2000×900 panel give a bound of 2000×1080.
    const QSize bound = pScreen ? pScreen->size().expandedTo(size()) : size();
    d->m_lstItems.clear();
    for (const KImagesViewerItemInfo &item : qAsConst(lstItems))
        d->m_lstItems.append(itemForDrawing(item, bound));
    lstItems.clear();
    if (d->m_lstItems.isEmpty()) {
        // Nothing to show: no index, an empty display, nowhere to go.
        d->m_nCurrentIndex = -1;
        d->m_pDisplay->setImage(QImage());
        d->m_pDisplay->setRectList({});
        d->m_pTitle->clear();
        d->m_pTitle->hide();
        d->m_pPreButton->hide();
        d->m_pNextButton->hide();
        repaint();
        return;
    }
    d->m_nCurrentIndex = 0;
    d->showCurrentItem();
}

void KImagesViewerPanel::setCurrentIndex(int nIndex)
{
    // Invalid indices are ignored and the current item stays.
    if (nIndex < 0 || nIndex >= d->m_lstItems.size())
        return;
    d->m_nCurrentIndex = nIndex;
    d->showCurrentItem();
}

int KImagesViewerPanel::getCurrentIndex()
{
    return d->m_nCurrentIndex;
}

void KImagesViewerPanel::setClickCloseEnable(bool bEnable)
{
    d->m_bClickClose = bEnable;
}

void KImagesViewerPanel::setMoveActionType(KEImagesViewerMoveAction action)
{
    d->m_eMoveAction = action;
}

void KImagesViewerPanel::setTitleVisible(bool bVisible)
{
    d->m_pTitle->setVisible(bVisible);
}

void KImagesViewerPanel::setCloseBtnVisible(bool bVisible)
{
    d->m_pCloseButton->setVisible(bVisible);
}

void KImagesViewerPanel::setBGColor(QColor color)
{
    d->m_pDisplay->setBGColor(color);
}

void KImagesViewerPanel::setRectCoverImage(QImage image)
{
    d->m_pDisplay->setRectCoverImage(image);
}

void KImagesViewerPanel::mousePressEvent(QMouseEvent *event)
{
    d->m_nPressTime = tw::tickCount();
    d->m_bPressed = true;
    // Press, move and release all work in global coordinates, so moving the panel does not shift
    // the reference point.
    d->m_ptPress = mapToGlobal(event->pos());
    d->m_ptLast = d->m_ptPress;
    QWidget::mousePressEvent(event);
}

void KImagesViewerPanel::mouseMoveEvent(QMouseEvent *event)
{
    if (!d->m_bPressed) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    d->m_ptCurrent = event->globalPos();
    switch (d->m_eMoveAction) {
    case KEIVMA_Drag:
        d->moveBy(d->m_ptCurrent - d->m_ptLast);
        emit sigImagesViewerWgtMovePos(d->m_ptMovedTo);
        break;
    case KEIVMA_Swipe:
        // Swipe mode only marks the decision here; the release decides the direction.
        d->m_nDecision = 2;
        break;
    case KEIVMA_DragOrSwipe:
        // m_ptLast changes only when the panel moves, so the distance builds up from the press
        // until it exceeds 50. After deciding on drag, the panel follows in steps of more than 50
        // px.
        if ((d->m_ptCurrent - d->m_ptLast).manhattanLength() > kDragOrSwipeDistance) {
            if (d->m_nDecision == 0)
                d->m_nDecision = tw::tickCount() - d->m_nPressTime >= kDragAfterMs ? 1 : 2;
            if (d->m_nDecision == 1)
                d->moveBy(d->m_ptCurrent - d->m_ptLast);
        }
        // This emits the last position moveBy recorded, even when this event did not move the
        // panel.
        emit sigImagesViewerWgtMovePos(d->m_ptMovedTo);
        break;
    default:
        break;
    }
    QWidget::mouseMoveEvent(event);
}

void KImagesViewerPanel::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint ptGlobal = event->globalPos();
    const auto swipe = [this, ptGlobal] {
        // Releasing left of the press goes to the next item, so press x=500 and release x=420
        // gives −80, which is next. Releasing right of the press, or at the same x, goes to the
        // previous item.
        if (ptGlobal.x() - d->m_ptPress.x() < 0)
            d->sltToNext();
        else
            d->sltToPre();
    };
    switch (d->m_eMoveAction) {
    case KEIVMA_None:
    case KEIVMA_Drag:
        // Only a release at exactly the press position hides the panel; any drag keeps it open.
        if (ptGlobal == d->m_ptPress)
            hide();
        break;
    case KEIVMA_Swipe:
        swipe();
        break;
    case KEIVMA_DragOrSwipe:
        // A decided drag does nothing on release. An undecided gesture hides the panel only when
        // the pointer has not moved.
        if (d->m_nDecision == 2)
            swipe();
        else if (d->m_nDecision == 0 && ptGlobal == d->m_ptPress)
            hide();
        break;
    default:
        break;
    }
    // Resetting here makes each press start a fresh drag-or-swipe decision.
    d->m_bPressed = false;
    d->m_nDecision = 0;
    QWidget::mouseReleaseEvent(event);
}

void KImagesViewerPanel::paintEvent(QPaintEvent *event)
{
    paintStyledBackground(this);
    QWidget::paintEvent(event);
}

void KImagesViewerPanel::resizeEvent(QResizeEvent *event)
{
    // The children are placed by hand, so every resize repositions them.
    d->layoutChildren();
    QWidget::resizeEvent(event);
}

} // namespace WIDGETRY_NAMESPACE
