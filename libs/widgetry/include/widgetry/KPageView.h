#pragma once
// Shows one of several content widgets at a time, each on a page as large as the view, side
// by side on a horizontal strip. Dragging the strip turns the page (any horizontal movement
// counts); the strip then glides to the page and the view reports the new index.

#include <QWidget>

#include "widgetry_global.h"

namespace WIDGETRY_NAMESPACE {

class KPageViewPrivate;

class WIDGETRY_EXPORT KPageView : public QWidget
{
    Q_OBJECT
public:
    explicit KPageView(QWidget *parent = nullptr);
    ~KPageView() override;

    // The widget goes on a new last page (it becomes a child of that page).
    void addContentWidget(QWidget *w);
    // Removes every page; the content widgets are detached, not deleted. The current index
    // stays.
    void clearContent();
    // Glides to the page and reports it. Any index is taken: one without a page shows an
    // empty area.
    void setCurrentIndex(int nIndex);
    void setCurrentWidget(QWidget *w);
    int getCurrentIndex() const;
    int getPageCount() const;
    void setContentMargins(int left, int top, int right, int bottom);
    // Reaches only pages added afterwards.
    void setAlign(Qt::AlignmentFlag align);

signals:
    void sigCurrentPageChanged(int nIndex);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    friend class KPageViewPrivate;
    KPageViewPrivate *d;
};

} // namespace WIDGETRY_NAMESPACE
