/*
 * A page switcher that pairs a KFunSelectBar of buttons with a QStackedWidget: clicking button i
 * shows page i. The private object keeps a horizontal and a vertical box. The title position picks
 * the horizontal one for left and right and the vertical one for top and bottom, and KLayoutSwitch
 * installs the chosen box on the widget. layoutUI moves the bar and the stack into that box in the
 * order the position asks for and turns the bar to match. Pages are added through addWidget, which
 * appends a button and a page together, and buildUI then selects the first.
 */
#include "widgetry/KStackWidget.h"

#include <QBoxLayout>
#include <QStackedWidget>

#include "KStackWidget_p.h"
#include "widgetry/KFunSelectBar.h"
#include "widgetry/Screenmetrics.h"

namespace WIDGETRY_NAMESPACE {

namespace {
// The height is in plain pixels, unlike the bar's spacing and margins, which are scaled by the
// factor.
const int kRowBarHeight = 120;
}

KStackWidgetPrivate::KStackWidgetPrivate(KStackWidget *owner)
    : QObject(owner)
    , q(owner)
{
    m_pHBox = new QHBoxLayout;
    m_pVBox = new QVBoxLayout;
    // Both boxes start with no margins or spacing and are handed to the switch, which installs one
    // of them later.
    for (QBoxLayout *pBox : {static_cast<QBoxLayout *>(m_pHBox), static_cast<QBoxLayout *>(m_pVBox)}) {
        pBox->setContentsMargins(0, 0, 0, 0);
        pBox->setSpacing(0);
        m_layoutSwitch.park(pBox);
    }

    const float fRatio = Screenmetrics::getRatio();
    m_pBar = new KFunSelectBar;
    m_pBar->buildUI();
    m_pBar->setSpacing(int(fRatio * 10));
    m_pBar->setMargin(int(fRatio * 10), int(fRatio * 10), int(fRatio * 10), int(fRatio * 10));
    m_pBar->setFixedHeight(kRowBarHeight);
    m_pBar->setStyleSheet(QStringLiteral("background-color:orange"));

    m_pStack = new QStackedWidget;
    m_pStack->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The minimum of 900×600 is also in plain pixels.
    m_pStack->setMinimumSize(900, 600);
    m_pStack->setStyleSheet(QStringLiteral("background-color:green"));

    connect(m_pBar, SIGNAL(sigBtnClicked(int)), this, SLOT(sltBtnClicked(int)));
}

KStackWidgetPrivate::~KStackWidgetPrivate()
{
    // The bar and the stack are taken out of the widget's child tree before their deferred
    // deletion.
    m_pBar->setParent(nullptr);
    m_pBar->deleteLater();
    m_pBar = nullptr;
    m_pStack->setParent(nullptr);
    m_pStack->deleteLater();
    m_pStack = nullptr;
    // The installed box goes with the widget, the other one with m_layoutSwitch.
}

void KStackWidgetPrivate::layoutUI()
{
    // The widgets are removed from both boxes, because either box may hold them; removing an
    // absent widget does nothing.
    m_pHBox->removeWidget(m_pBar);
    m_pHBox->removeWidget(m_pStack);
    m_pVBox->removeWidget(m_pBar);
    m_pVBox->removeWidget(m_pStack);

    const bool bColumn = m_nTitlePosition == SWTP_LEFT || m_nTitlePosition == SWTP_RIGHT;
    QBoxLayout *pBox = bColumn ? static_cast<QBoxLayout *>(m_pHBox) : static_cast<QBoxLayout *>(m_pVBox);
    // An empty box is switched, so no widget moves to the parked one's holder.
    m_layoutSwitch.install(q, pBox);

    // The bar's fixed height of 120 is for a row; a column of buttons needs the full height.
    if (bColumn) {
        // The limits are cleared first, because setFixedHeight pinned the minimum and maximum to
        // 120.
        m_pBar->setMinimumHeight(0);
        m_pBar->setMaximumHeight(QWIDGETSIZE_MAX);
        m_pBar->setAlign(FSBA_TOP);
        m_pBar->setDirection(FSBD_VERTICAL);
    } else {
        m_pBar->setFixedHeight(kRowBarHeight);
        m_pBar->setAlign(FSBA_LEFT);
        m_pBar->setDirection(FSBD_HORIZONTAL);
    }

    switch (m_nTitlePosition) {
    case SWTP_LEFT:
        pBox->addWidget(m_pBar);
        pBox->addWidget(m_pStack);
        break;
    case SWTP_RIGHT:
        pBox->addWidget(m_pStack);
        pBox->addWidget(m_pBar);
        break;
    case SWTP_TOP:
        // Top is the only case that gives stretch factors: 1 for the bar and 0 for the stack.
        pBox->addWidget(m_pBar, 1);
        pBox->addWidget(m_pStack, 0);
        break;
    case SWTP_BOTTOM:
        pBox->addWidget(m_pStack);
        pBox->addWidget(m_pBar);
        break;
    // Unknown positions are laid out as left: bar first, then stack.
    default:
        pBox->addWidget(m_pBar);
        pBox->addWidget(m_pStack);
        break;
    }
    // The bar rebuilds its buttons for the new align and direction.
    m_pBar->buildUI();
}

void KStackWidgetPrivate::sltBtnClicked(int nIndex)
{
    // Indexes without a page are ignored; with 3 pages, index 3 does nothing.
    if (nIndex < 0 || nIndex >= m_pStack->count())
        return;
    // Clicking the button of the page already shown emits no sigCurrentChanged.
    const bool bChanged = m_pStack->currentIndex() != nIndex;
    m_pStack->setCurrentIndex(nIndex);
    if (bChanged)
        emit q->sigCurrentChanged(nIndex);
}

KStackWidget::KStackWidget(QWidget *parent)
    : QWidget(parent)
{
    // d is a QObject child of this widget; the first layout is the default top position.
    d = new KStackWidgetPrivate(this);
    d->layoutUI();
}

KStackWidget::~KStackWidget()
{
    // d is taken off the widget and deleted while the widget is still whole.
    d->setParent(nullptr);
    delete d;
}

void KStackWidget::addWidget(const QString &icon, const QString &text, const QString &name,
                             QWidget *page, QSize size)
{
    if (!d->m_pBar || !d->m_pStack)
        return;
    // The button and the page are appended together, so button i and page i stay paired.
    d->m_pBar->addButton(icon, text, name, size);
    d->m_pStack->addWidget(page);
}

void KStackWidget::setDirection(StackWidgetTitlePositon position)
{
    d->m_nTitlePosition = position;
    // A new position lays out again at once, even while the widget is visible.
    d->layoutUI();
}

void KStackWidget::buildUI()
{
    d->m_pBar->buildUI();
    d->layoutUI();
    // After a rebuild the first button is checked and page 0 is shown, which keeps the bar and the
    // stack in step.
    d->m_pBar->setBtnChecked(0);
    d->m_pStack->setCurrentIndex(0);
}

void KStackWidget::paintEvent(QPaintEvent *event)
{
    paintStyledBackground(this);
    QWidget::paintEvent(event);
}

} // namespace WIDGETRY_NAMESPACE
