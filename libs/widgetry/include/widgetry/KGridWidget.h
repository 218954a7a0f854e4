#pragma once
// Caller-supplied widgets ("items") in a grid with a fixed number of columns, row by row,
// inside the library's scroll area, so a long list of equal tiles scrolls by drag or touch.

#include <QList>
#include <QSize>
#include <QWidget>

#include "widgetry_global.h"

namespace WIDGETRY_NAMESPACE {

class KGridWidgetPrivate;

class WIDGETRY_EXPORT KGridWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KGridWidget(QWidget *parent = nullptr);
    ~KGridWidget() override;

    // Below 1 the grid keeps its items out of the layout until a count of at least 1 comes.
    void setColumn(int nColumn);
    void setGridInfo(int nHSpacing, int nVSpacing, const QString &strColor);
    void setGridLayoutMargin(int left, int top, int right, int bottom);
    // A width of -1 fixes only the height of items appended afterwards.
    void setItemSize(QSize size);
    // The items leave the layout but stay children of the grid's container, neither hidden nor
    // deleted: what becomes of them is the caller's choice.
    void removeAllItems();
    void appendItem(QWidget *pItem);
    void removeItem(const QList<QWidget *> &lstItems);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    KGridWidgetPrivate *d;
};

} // namespace WIDGETRY_NAMESPACE
