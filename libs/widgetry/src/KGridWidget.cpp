/*
 * Lays out caller-owned widgets in a grid inside a container that sits in a scroll area with both
 * scroll bars off. Each item's place comes from its index in m_lstItems: row = index / columns,
 * column = index % columns. The list holds QPointers, so deleted items drop out before each
 * layout. When the column count falls below 1, items are hidden instead of placed, and the next
 * relayout with columns shows them again.
 */
#include "widgetry/KGridWidget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLayoutItem>

#include "KGridWidget_p.h"
#include "WidgetryHelpers_p.h"
#include "WidgetryLog_p.h"
#include "widgetry/KScrollArea.h"

WIDGETRY_DEFINE_LOGGER();

namespace WIDGETRY_NAMESPACE {

namespace {
// The selector names the container's object name, so the background applies to the container and
// not to the items inside it.
QString containerSheet(const QString &strColor)
{
    return QStringLiteral("QWidget#wnd_ItemContainer{background-color:%1}").arg(strColor);
}
} // namespace

KGridWidgetPrivate::KGridWidgetPrivate(KGridWidget *pOwner)
    : QObject(pOwner)
    , q(pOwner)
{
    // The container can grow past the widget. adjustSize is called after every change so the
    // scroll area sees its new size.
    m_pContainer = new QWidget;
    m_pContainer->setObjectName(QStringLiteral("wnd_ItemContainer"));
    m_pContainer->setStyleSheet(containerSheet(m_strColor));

    m_pScrollArea = new KScrollArea;
    m_pScrollArea->setStyleSheet(QStringLiteral("background-color:#00000000;border:0px solid gray;"));
    m_pScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScrollArea->setWidget(m_pContainer);

    m_pOuterLayout = new QHBoxLayout;
    m_pOuterLayout->setContentsMargins(0, 0, 0, 0);
    m_pOuterLayout->setSpacing(0);
    m_pOuterLayout->addWidget(m_pScrollArea);
    q->setLayout(m_pOuterLayout);

    m_pGridLayout = new QGridLayout;
    m_pGridLayout->setContentsMargins(0, 0, 0, 0);
    m_pGridLayout->setSpacing(0);
    m_pContainer->setLayout(m_pGridLayout);
}

void KGridWidgetPrivate::placeItem(QWidget *pItem, int nIndex)
{
    // No column count to divide by: the item waits, hidden, in the container for setColumn.
    if (m_nColumn < 1) {
        if (pItem->parentWidget() != m_pContainer)
            pItem->setParent(m_pContainer);
        pItem->hide();
        return;
    }
    // For example, with 3 columns, index 7 goes to row 2, column 1.
    m_pGridLayout->addWidget(pItem, nIndex / m_nColumn, nIndex % m_nColumn, 1, 1);
}

void KGridWidgetPrivate::dropDeletedItems()
{
    m_lstItems.removeAll(QPointer<QWidget>());
}

// Rebuilds the whole grid from m_lstItems, so removals close up the gaps and later items move
// forward.
void KGridWidgetPrivate::relayout()
{
    dropDeletedItems();
    clearLayoutItems(m_pGridLayout);
    for (int i = 0; i < m_lstItems.size(); ++i)
        placeItem(m_lstItems.at(i), m_lstItems.indexOf(m_lstItems.at(i)));
    // Checked before m_bNoColumns is updated, so items are shown only when the grid moves from no
    // columns back to some.
    if (m_nColumn >= 1 && m_bNoColumns) {
        for (QWidget *pItem : qAsConst(m_lstItems))
            pItem->show();
    }
    m_bNoColumns = m_nColumn < 1;
    m_pContainer->adjustSize();
}

KGridWidget::KGridWidget(QWidget *parent)
    : QWidget(parent)
    , d(new KGridWidgetPrivate(this))
{
}

KGridWidget::~KGridWidget()
{
    d->setParent(nullptr);
    delete d;
}

void KGridWidget::setColumn(int nColumn)
{
    if (nColumn < 1)
        LOG4CXX_WARN(s_logger, "KGridWidget::setColumn(" << nColumn << "): no columns, items are not laid out");
    d->m_nColumn = nColumn;
    d->relayout();
}

void KGridWidget::setGridInfo(int nHSpacing, int nVSpacing, const QString &strColor)
{
    d->m_strColor = strColor;
    d->m_pGridLayout->setHorizontalSpacing(nHSpacing);
    d->m_pGridLayout->setVerticalSpacing(nVSpacing);
    d->m_pContainer->setStyleSheet(containerSheet(strColor));
}

void KGridWidget::setGridLayoutMargin(int left, int top, int right, int bottom)
{
    d->m_pGridLayout->setContentsMargins(left, top, right, bottom);
}

// A width of -1 keeps only the height, which appendItem then applies as a fixed height. Existing
// items are resized only when a real width is given.
void KGridWidget::setItemSize(QSize size)
{
    d->m_itemSize = size;
    d->m_nItemHeight = size.height();
    d->dropDeletedItems();
    if (size.width() != -1) {
        for (QWidget *pItem : qAsConst(d->m_lstItems))
            pItem->setFixedSize(size);
    }
    d->m_pContainer->adjustSize();
}

void KGridWidget::removeAllItems()
{
    clearLayoutItems(d->m_pGridLayout);
    d->m_lstItems.clear();
}

// A null item is ignored.
void KGridWidget::appendItem(QWidget *pItem)
{
    if (!pItem)
        return;
    d->dropDeletedItems();
    d->m_lstItems.append(pItem);
    // A widget appended twice keeps the place of its first occurrence.
    d->placeItem(pItem, d->m_lstItems.indexOf(pItem));
    if (d->m_itemSize.width() == -1)
        pItem->setFixedHeight(d->m_nItemHeight);
    else
        pItem->setFixedSize(d->m_itemSize);
    // With no columns, placeItem has hidden the item, and it stays hidden until setColumn gives
    // columns.
    if (d->m_nColumn >= 1)
        pItem->show();
    d->m_pContainer->adjustSize();
}

// removeOne drops only the first occurrence of each widget that was added twice.
void KGridWidget::removeItem(const QList<QWidget *> &lstItems)
{
    for (QWidget *pItem : lstItems)
        d->m_lstItems.removeOne(pItem);
    d->relayout();
}

void KGridWidget::paintEvent(QPaintEvent *event)
{
    paintStyledBackground(this);
    QWidget::paintEvent(event);
}

void KGridWidget::resizeEvent(QResizeEvent *event)
{
    // The scroll area always matches the widget, and the container scrolls inside it.
    d->m_pScrollArea->setFixedSize(size());
    QWidget::resizeEvent(event);
}

} // namespace WIDGETRY_NAMESPACE
