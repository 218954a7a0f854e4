#pragma once
// Painted overlays: KSearchlightWidget darkens what it covers except a round spot that wanders
// at random, lit by two beams from the top corners, and can be told to come to rest at a point;
// KShadowBorderWidget draws a soft ten-pixel shadow inside chosen edges.

#include <QWidget>

#include "widgetry_global.h"

namespace WIDGETRY_NAMESPACE {

// Stored only; neither painting nor movement reads it.
enum KESearchlightPos {
    KESP_LeftTop = 0,
    KESP_RightTop = 1,
    KESP_LeftBottom = 2,
    KESP_Center = 3,
    KESP_RightBottom = 4
};

class KSearchlightWidgetPrivate;

class WIDGETRY_EXPORT KSearchlightWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KSearchlightWidget(QWidget *parent = nullptr);
    ~KSearchlightWidget() override;

    // Horizontal pixels per step; a resize restores 4.
    void setMoveStep(int nStep);
    // Stored only: the timer keeps the tick interval.
    void setMovePauseInterval(int ms);
    // Milliseconds between two steps (default 10); kept across resizes.
    void setTickInterval(int ms);
    void setShadeVisible(bool bVisible);
    void setSearchlightPos(KESearchlightPos pos);
    void startMove();
    // The spot finishes its leg, then heads for (x, y) (its bounding square's corner) and halts.
    void stopMove(int x, int y, int nThird);

    // Where the spot's bounding square is now.
    QRect spotRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class KSearchlightWidgetPrivate;
    KSearchlightWidgetPrivate *d;
};

class KShadowBorderWidgetPrivate;

class WIDGETRY_EXPORT KShadowBorderWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KShadowBorderWidget(QWidget *parent = nullptr);
    ~KShadowBorderWidget() override;

    // A cleared edge's shadow lies outside the widget. Shown at the next paint.
    void setBorderShadowVisible(bool bLeft, bool bTop, bool bRight, bool bBottom);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    KShadowBorderWidgetPrivate *d;
};

} // namespace WIDGETRY_NAMESPACE
