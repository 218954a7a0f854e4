/*
 * Draws a grid of rounded cells, all filled by one linear gradient that spans the whole widget,
 * and lays a picture over each cell, inset by the cell margins. It also reports which cell a still
 * click lands on. The public setters only store values in d. buildGradient turns the direction and
 * stops into gradient end points taken from the widget size. buildCells turns the counts, margins
 * and cell size into row-major cell rectangles and one combined path. Both run at construction and
 * on every resize, and updateCellPaint reruns buildCells and repaints. A click marks its cell as
 * removed: the next buildCells cuts it out of the path, and painting skips its picture.
 */
#include "widgetry/KGraduallyChangingColorWidget.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <tw/seams.h>

#include "KGraduallyChangingColorWidget_p.h"
#include "widgetry/Screenmetrics.h"

namespace WIDGETRY_NAMESPACE {

namespace {
// Marks "no cell". Its width is -1, so buildCells subtracts nothing while m_rcRemoved holds it.
const QRect kNoCell(-1, -1, -1, -1);
// Size of the transparent picture handed out when no screen grab replaces it.
const QSize kEmptyGrab(100, 100);

// A rounded rectangle whose roundness is a percentage of half its width and height, made
// smaller along the longer side so that the corners stay circular.
void addRoundCell(QPainterPath &path, const QRect &rect, int nRoundness)
{
    // A zero roundness or an empty rectangle gets square corners.
    if (nRoundness <= 0 || rect.width() <= 0 || rect.height() <= 0) {
        path.addRect(rect);
        return;
    }
    // Qt::RelativeSize reads each radius as a percentage of half that side. For a 200x100 cell
    // with roundness 14, the x value becomes int(14*100/200) = 7, which is 7% of 100 = 7 px, and y
    // stays 14, which is 14% of 50 = 7 px. Both corner radii come out equal.
    int nXRound = nRoundness;
    int nYRound = nRoundness;
    if (rect.width() > rect.height())
        nXRound = int(nRoundness * double(rect.height()) / rect.width());
    else
        nYRound = int(nRoundness * double(rect.width()) / rect.height());
    path.addRoundedRect(rect, nXRound, nYRound, Qt::RelativeSize);
}

// Fallback for the pixmap outputs. If grabCell takes nothing, callers still get a 100x100
// transparent picture.
QPixmap emptyGrab()
{
    QPixmap pixmap(kEmptyGrab);
    pixmap.fill(Qt::transparent);
    return pixmap;
}
} // namespace

KGraduallyChangingColorWidgetPrivate::KGraduallyChangingColorWidgetPrivate(KGraduallyChangingColorWidget *owner)
    : QObject(owner)
    , m_rcRemoved(kNoCell)
    , q(owner)
{
    // Every default is scaled by the screen ratio. At a ratio of 1.5, the margins become 30 and
    // 15, the roundness 21 and the cell 225x225.
    const float fRatio = Screenmetrics::getRatio();
    m_nWidgetMarginLeft = m_nWidgetMarginTop = m_nWidgetMarginRight = m_nWidgetMarginBottom = int(20 * fRatio);
    m_nCellMarginLeft = m_nCellMarginTop = m_nCellMarginRight = m_nCellMarginBottom = int(10 * fRatio);
    m_nRoundness = int(14 * fRatio);
    m_sizeCell = QSize(int(150 * fRatio), int(150 * fRatio));
    // Two default stops, one at each end of the gradient, and a single default picture that every
    // cell shares.
    m_lstStops = {{0.0f, QColor(QStringLiteral("#1fb654"))}, {1.0f, QColor(QStringLiteral("#21aa8e"))}};
    m_lstPixmaps = {QPixmap(Screenmetrics::getResourcePath()
                            + QStringLiteral("KGraduallyChangingColorWidget/card_grain.png"))};
}

// Puts the gradient end points in widget coordinates, so the result is only right for the current
// size. That is why resizeEvent calls this again. Stops and direction given through
// setGraduallyChangingColor wait until this next runs.
void KGraduallyChangingColorWidgetPrivate::buildGradient()
{
    const qreal w = q->width();
    const qreal h = q->height();
    switch (m_eDirection) {
    case KEGCD_TopToBottom:
        m_ptStart = QPointF(0, 0);
        m_ptFinal = QPointF(0, h);
        break;
    case KEGCD_LeftToRight:
        m_ptStart = QPointF(0, 0);
        m_ptFinal = QPointF(w, 0);
        break;
    case KEGCD_TopLeftToBottomRight:
        m_ptStart = QPointF(0, 0);
        m_ptFinal = QPointF(w, h);
        break;
    // The default direction. For a 400x300 widget it goes from (400,0) to (0,300).
    case KEGCD_TopRightToBottomLeft:
        m_ptStart = QPointF(w, 0);
        m_ptFinal = QPointF(0, h);
        break;
    }
    m_gradient.setStart(m_ptStart);
    m_gradient.setFinalStop(m_ptFinal);
    // Positions that the list does not name keep the colour they were given before.
    for (const KTGraduallyChangingStop &stop : qAsConst(m_lstStops))
        m_gradient.setColorAt(stop.fPos, stop.color);
}

// The grid needs at least one row and one column. Every division by m_nColumnCount or m_nRowCount
// in this class follows a path that depends on this.
bool KGraduallyChangingColorWidgetPrivate::hasCells() const
{
    return m_nRowCount >= 1 && m_nColumnCount >= 1;
}

// Rebuilds both m_lstCells and m_pathCells from scratch, so cells from an earlier size or count
// never survive.
void KGraduallyChangingColorWidgetPrivate::buildCells()
{
    m_lstCells.clear();
    m_pathCells = QPainterPath();
    // Without rows or columns there is no pitch to divide by: the grid is empty.
    if (!hasCells())
        return;
    // The pitch is the spare width shared out per column, and it does not depend on the cell size.
    // A 400-wide widget with 20+20 margins and 8 columns gives 360/8 = 45, so 150-wide cells
    // overlap their neighbours.
    const int nColumnPitch = (q->width() - m_nWidgetMarginLeft - m_nWidgetMarginRight) / m_nColumnCount;
    const int nRowPitch = (q->height() - m_nWidgetMarginTop - m_nWidgetMarginBottom) / m_nRowCount;
    // Cells larger than their pitch overlap: the overlap is filled, not cut out.
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    // Cells are stored row by row, so the cell at (row, column) has index row * m_nColumnCount +
    // column.
    for (int i = 0; i < m_nRowCount; ++i) {
        for (int j = 0; j < m_nColumnCount; ++j) {
            const QRect cell(m_nWidgetMarginLeft + j * nColumnPitch, m_nWidgetMarginTop + i * nRowPitch,
                             m_sizeCell.width(), m_sizeCell.height());
            m_lstCells.append(cell);
            addRoundCell(path, cell, m_nRoundness);
        }
    }
    // Only a rectangle with positive size is cut out, so kNoCell removes nothing.
    if (m_rcRemoved.width() > 0 && m_rcRemoved.height() > 0) {
        QPainterPath removed;
        removed.addRect(m_rcRemoved);
        path = path.subtracted(removed);
    }
    m_pathCells = path;
}

// Copies the screen pixels under the cell, which includes anything drawn over the widget.
void KGraduallyChangingColorWidgetPrivate::grabCell(int nRow, int nColumn, QPixmap &pixmap) const
{
    // For example, with 8 columns, (1, 3) gives index 11.
    const int nIndex = nRow * m_nColumnCount + nColumn;
    // An index outside the built cells, or no primary screen, returns with pixmap untouched.
    if (nRow < 0 || nIndex < 0 || nIndex >= m_lstCells.size())
        return;
    const QRect cell = m_lstCells.at(nIndex);
    // The grab works in global screen coordinates, so the cell's top-left corner is mapped out of
    // the widget first.
    const QPoint ptGlobal = q->mapToGlobal(cell.topLeft());
    QApplication::desktop()->update();
    QScreen *pScreen = QGuiApplication::primaryScreen();
    if (!pScreen)
        return;
    // Window 0 grabs from the whole desktop at the mapped position, the size of one cell.
    pixmap = pScreen->grabWindow(0, ptGlobal.x(), ptGlobal.y(), cell.width(), cell.height());
}

KGraduallyChangingColorWidget::KGraduallyChangingColorWidget(QWidget *parent)
    : QWidget(parent)
{
    // Only the gradient cells and pictures are painted, and everything else stays see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    d = new KGraduallyChangingColorWidgetPrivate(this);
    // Gives the gradient and cells an initial build so a paint before the first resize has
    // something to draw.
    d->buildGradient();
    d->buildCells();
}

KGraduallyChangingColorWidget::~KGraduallyChangingColorWidget()
{
    d->setParent(nullptr);
    delete d;
}

// The store-only setters below take effect at the next buildCells, through updateCellPaint or a
// resize, or at the next paint for cell margins and pictures.
void KGraduallyChangingColorWidget::setWidgetMargin(int left, int top, int right, int bottom)
{
    d->m_nWidgetMarginLeft = left;
    d->m_nWidgetMarginTop = top;
    d->m_nWidgetMarginRight = right;
    d->m_nWidgetMarginBottom = bottom;
}

void KGraduallyChangingColorWidget::setCellMargin(int left, int top, int right, int bottom)
{
    d->m_nCellMarginLeft = left;
    d->m_nCellMarginTop = top;
    d->m_nCellMarginRight = right;
    d->m_nCellMarginBottom = bottom;
}

void KGraduallyChangingColorWidget::setRowCount(int nCount)
{
    d->m_nRowCount = nCount;
}

void KGraduallyChangingColorWidget::setColumnCount(int nCount)
{
    d->m_nColumnCount = nCount;
}

void KGraduallyChangingColorWidget::setCellSize(QSize size)
{
    d->m_sizeCell = size;
}

// Stored only. The gradient is rebuilt from these values at the next resize.
void KGraduallyChangingColorWidget::setGraduallyChangingColor(QList<KTGraduallyChangingStop> lstStops,
                                                              KEGraduallyChangingDirection direction)
{
    d->m_lstStops = lstStops;
    d->m_eDirection = direction;
}

void KGraduallyChangingColorWidget::setCellPixmap(QList<QPixmap> lstPixmaps)
{
    d->m_lstPixmaps = lstPixmaps;
}

// Counted from the stored row and column numbers, not from the built cell list.
int KGraduallyChangingColorWidget::getItemCount()
{
    return d->hasCells() ? d->m_nRowCount * d->m_nColumnCount : 0;
}

// Any index outside the built cells leaves every output unchanged. With 8 columns, index 11 reads
// the cell at row 1, column 3.
void KGraduallyChangingColorWidget::getItemInfo(const int &nIndex, int &x, int &y, int &width, int &height,
                                                QPixmap &pixmap)
{
    if (nIndex < 0 || nIndex >= d->m_lstCells.size())
        return;
    const QRect cell = d->m_lstCells.at(nIndex);
    // Reset first, so a failed grab leaves a transparent picture and not the caller's old one.
    pixmap = emptyGrab();
    d->grabCell(nIndex / d->m_nColumnCount, nIndex % d->m_nColumnCount, pixmap);
    x = cell.x();
    y = cell.y();
    width = cell.width();
    height = cell.height();
}

// Stored only. It is cut out of the path at the next updateCellPaint, while paintEvent skips the
// matching cell at once.
void KGraduallyChangingColorWidget::setRemoveCell(QRect rect)
{
    d->m_rcRemoved = rect;
}

// Needed after any setter that changes the grid, because those setters do not rebuild it.
void KGraduallyChangingColorWidget::updateCellPaint()
{
    d->buildCells();
    repaint();
}

bool KGraduallyChangingColorWidget::isWidgetPressedIn()
{
    return d->m_bPressedIn;
}

void KGraduallyChangingColorWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // A transparent pen means only the fill of the cell path is drawn, with no outline.
    painter.setPen(QPen(Qt::transparent, 0));
    painter.setBrush(d->m_gradient);
    painter.drawPath(d->m_pathCells);

    // k cycles through the pictures. With 3 pictures and cells 0 to 4 where cell 2 is removed,
    // cells 0, 1, 3 and 4 get pictures 0, 1, 2 and 0.
    int k = 0;
    for (const QRect &cell : qAsConst(d->m_lstCells)) {
        // The removed cell does not use up a picture: the next cell takes the one it would have had.
        if (cell == d->m_rcRemoved)
            continue;
        // With no pictures, k drops back to 0 and the check below draws nothing.
        if (k >= d->m_lstPixmaps.size())
            k = 0;
        if (k < d->m_lstPixmaps.size()) {
            // The picture fills the cell minus the cell margins, stretched to that rectangle.
            const QRect target(cell.x() + d->m_nCellMarginLeft, cell.y() + d->m_nCellMarginTop,
                               cell.width() - d->m_nCellMarginLeft - d->m_nCellMarginRight,
                               cell.height() - d->m_nCellMarginTop - d->m_nCellMarginBottom);
            painter.drawPixmap(target, d->m_lstPixmaps.at(k));
        }
        ++k;
    }
    painter.end();
    QWidget::paintEvent(event);
}

// Both the gradient end points and the cell pitch depend on the widget size, so both are rebuilt
// before the base handler runs.
void KGraduallyChangingColorWidget::resizeEvent(QResizeEvent *event)
{
    d->buildGradient();
    d->buildCells();
    QWidget::resizeEvent(event);
}

void KGraduallyChangingColorWidget::mousePressEvent(QMouseEvent *event)
{
    d->m_bPressed = true;
    // Recorded in global coordinates so the release can tell whether the pointer moved at all.
    d->m_ptPress = tw::cursorPos();
    QWidget::mousePressEvent(event);
}

void KGraduallyChangingColorWidget::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint ptCursor = tw::cursorPos();
    // Only a release at exactly the pressed cursor position counts as a click, so any movement in
    // between cancels it.
    if (d->m_bPressed && ptCursor == d->m_ptPress) {
        // Set on the first click and left set afterwards.
        d->m_bPressedIn = true;
        int nRow = -1;
        int nColumn = -1;
        QRect hit = kNoCell;
        const QPoint pt = event->pos();
        // The first cell found in row-major order wins where cells overlap.
        for (int i = 0; i < d->m_lstCells.size(); ++i) {
            const QRect &cell = d->m_lstCells.at(i);
            // Both edges count: the column one past a cell's right edge still hits it.
            if (cell.x() <= pt.x() && pt.x() <= cell.x() + cell.width() && cell.y() <= pt.y()
                && pt.y() <= cell.y() + cell.height()) {
                nRow = i / d->m_nColumnCount;
                nColumn = i % d->m_nColumnCount;
                hit = cell;
                break;
            }
        }
        // A miss stores kNoCell, which clears any earlier removed cell at the next rebuild.
        d->m_rcRemoved = hit;
        // A miss reports row and column -1.
        emit sigItemClicked(nRow, nColumn);
        // The grab happens before any repaint, so it shows the cell as it still looks on screen.
        QPixmap pixmap = emptyGrab();
        if (nRow >= 0)
            d->grabCell(nRow, nColumn, pixmap);
        emit sigItemClicked(pixmap);
        // A miss reports kNoCell's geometry of -1 for x, y, width and height, together with the
        // transparent picture.
        emit sigItemClicked(hit.x(), hit.y(), hit.width(), hit.height(), pixmap);
    }
    d->m_bPressed = false;
    QWidget::mouseReleaseEvent(event);
}

} // namespace WIDGETRY_NAMESPACE
