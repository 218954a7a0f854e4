/*
 * Holds the state of KGraduallyChangingColorWidget. It keeps the values its setters store, such as
 * margins, counts, cell size, stops, direction and pictures, and the geometry that buildGradient
 * and buildCells derive from them and the widget size.
 */
#pragma once
#include <QLinearGradient>
#include <QList>
#include <QObject>
#include <QPainterPath>
#include <QPixmap>
#include <QPointF>
#include <QRect>

#include "widgetry/KGraduallyChangingColorWidget.h"

namespace WIDGETRY_NAMESPACE {

class KGraduallyChangingColorWidgetPrivate : public QObject
{
    Q_OBJECT
public:
    explicit KGraduallyChangingColorWidgetPrivate(KGraduallyChangingColorWidget *owner);

    void buildGradient();
    void buildCells();
    bool hasCells() const;
    // The cell at (row, column) as it is on the screen; pixmap is left alone when there is none.
    void grabCell(int nRow, int nColumn, QPixmap &pixmap) const;

    int m_nWidgetMarginLeft = 0;
    int m_nWidgetMarginTop = 0;
    int m_nWidgetMarginRight = 0;
    int m_nWidgetMarginBottom = 0;
    int m_nCellMarginLeft = 0;
    int m_nCellMarginTop = 0;
    int m_nCellMarginRight = 0;
    int m_nCellMarginBottom = 0;
    int m_nRoundness = 0;
    // The defaults of 6 rows and 8 columns give 48 cells.
    int m_nRowCount = 6;
    int m_nColumnCount = 8;
    QSize m_sizeCell;
    QList<KTGraduallyChangingStop> m_lstStops;
    KEGraduallyChangingDirection m_eDirection = KEGCD_TopRightToBottomLeft;
    QList<QPixmap> m_lstPixmaps;
    QPointF m_ptStart;
    QPointF m_ptFinal;
    QLinearGradient m_gradient;
    // Row-major cell rectangles. Index is row * m_nColumnCount + column.
    QList<QRect> m_lstCells;
    QPainterPath m_pathCells;
    bool m_bPressed = false;
    QPoint m_ptPress;
    // Cut out of the cell path and skipped when pictures are drawn. kNoCell means none.
    QRect m_rcRemoved;
    bool m_bPressedIn = false;
    KGraduallyChangingColorWidget *q = nullptr;
};

} // namespace WIDGETRY_NAMESPACE
