#pragma once
// A grid of equal rounded cells ("cards") filled with one linear colour gradient that runs
// across the whole widget, a texture picture on every cell. A click on a cell reports its row
// and column, its rectangle and a screen grab of it, and remembers it as the removed cell,
// which the next rebuild leaves out, so a caller can animate the grab away and close the gap.

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QWidget>

#include "widgetry_global.h"

namespace WIDGETRY_NAMESPACE {

struct WIDGETRY_EXPORT KTGraduallyChangingStop
{
    float fPos = 0; // along the gradient, 0 to 1
    QColor color;
};

// The gradient's line across the widget.
enum KEGraduallyChangingDirection {
    KEGCD_TopToBottom = 0,
    KEGCD_LeftToRight = 1,
    KEGCD_TopLeftToBottomRight = 2,
    KEGCD_TopRightToBottomLeft = 3
};

class KGraduallyChangingColorWidgetPrivate;

class WIDGETRY_EXPORT KGraduallyChangingColorWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KGraduallyChangingColorWidget(QWidget *parent = nullptr);
    ~KGraduallyChangingColorWidget() override;

    // Margins, counts, cell size and the removed cell reach the cells at the next resize or
    // updateCellPaint(); cell margins and pictures at the next paint. No setter repaints.
    void setWidgetMargin(int left, int top, int right, int bottom);
    // The inset of the picture inside a cell.
    void setCellMargin(int left, int top, int right, int bottom);
    // A count below 1 leaves the grid without cells.
    void setRowCount(int nCount);
    void setColumnCount(int nCount);
    void setCellSize(QSize size);
    // Reaches the colours at the next resize.
    void setGraduallyChangingColor(QList<KTGraduallyChangingStop> lstStops, KEGraduallyChangingDirection direction);
    // Cells take the pictures in turn; none leaves the cells plain.
    void setCellPixmap(QList<QPixmap> lstPixmaps);
    int getItemCount();
    // The cell's rectangle (widget coordinates) and a grab of it from the screen; an index
    // without a cell leaves every output as it was.
    void getItemInfo(const int &nIndex, int &x, int &y, int &width, int &height, QPixmap &pixmap);
    void setRemoveCell(QRect rect);
    void updateCellPaint();
    // True from the first click on.
    bool isWidgetPressedIn();

signals:
    // One click, in this order; a click on no cell reports row and column -1, the rectangle
    // (-1, -1, -1, -1) and an empty 100 x 100 picture.
    void sigItemClicked(int nRow, int nColumn);
    void sigItemClicked(QPixmap cellPixmap);
    void sigItemClicked(int nCellX, int nCellY, int nCellWidth, int nCellHeight, QPixmap cellPixmap);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    KGraduallyChangingColorWidgetPrivate *d;
};

} // namespace WIDGETRY_NAMESPACE
