#pragma once
// Scroll area for touch panels: the content is dragged by finger or mouse through Qt's kinetic
// scroller, and two thin bars follow it. With auto-hide on, a bar fades when the content stops
// moving (unless the pointer is over it).

#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>

#include "widgetry_global.h"

namespace WIDGETRY_NAMESPACE {

enum EScrollerGestureType {
    EScrollerGestureNone = 0, // also every value not listed
    EScrollerGestureTouch = 1,
    EScrollerGestureLeftMouse = 2,
    EScrollerGestureRightMouse = 3,
    EScrollerGestureMiddleMouse = 4
};

class KScrollBarPrivate;

class WIDGETRY_EXPORT KScrollBar : public QScrollBar
{
    Q_OBJECT
public:
    explicit KScrollBar(QWidget *parent = nullptr);
    KScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);
    ~KScrollBar() override;

    void setScrollBarAutoHide(bool bAutoHide);
    // Shows (true) or fades (false) the bar. Without auto-hide the bar is always shown; while
    // the pointer is over the bar its look does not change.
    void setEnabled(bool bEnabled);

public slots:
    void sltScrollerStateChange(QScroller::State scrollerState);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    KScrollBarPrivate *d;
};

class KScrolledWidget;
class KScrollAreaPrivate;

class WIDGETRY_EXPORT KScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    explicit KScrollArea(QWidget *parent = nullptr);
    ~KScrollArea() override;

    void setScrollBarAutoHide(bool bAutoHide);
    // The content; the area does not lay it out, the content keeps the size it is given.
    void setWidget(QWidget *pWidget);
    void setScrollerGestureType(EScrollerGestureType eType);
    // Hides both bars; while set (true) the bars are not laid out or shown again.
    void setHideForever(bool bHide);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void sltXRangeChanged(int nMin, int nMax);
    void sltYRangeChanged(int nMin, int nMax);

private:
    void dealResize();

    KScrollAreaPrivate *d;
};

} // namespace WIDGETRY_NAMESPACE
