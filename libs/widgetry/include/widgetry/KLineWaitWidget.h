#pragma once
// A waiting indicator: rows of bars (or of square dots) whose lengths change at random on a
// timer (twice a second by default), from construction until stopAni().

#include <QColor>
#include <QWidget>

#include "widgetry_global.h"

namespace WIDGETRY_NAMESPACE {

enum KEWaitWidgetLineStyle {
    KEWWLS_Line = 0, // a solid rounded bar per row
    KEWWLS_Dot = 1   // a row of rounded square dots; any other value draws nothing
};

class KLineWaitWidgetPrivate;

class WIDGETRY_EXPORT KLineWaitWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KLineWaitWidget(QWidget *parent = nullptr);
    ~KLineWaitWidget() override;

    void setRowCount(int nCount);
    // Clamped to 0 .. the widget's current width; a maximum below the minimum wins.
    void setWidthRange(int nMin, int nMax);
    void setLineStyle(KEWaitWidgetLineStyle style);
    void setLineHeight(int nHeight);
    void setVSpace(int nSpace);
    void setHSpace(int nSpace);
    void setLineColor(QColor color);
    // Milliseconds between two sets of widths (default 500).
    void setTickInterval(int ms);
    // Nothing starts the animation again.
    void stopAni();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    friend class KLineWaitWidgetPrivate;
    KLineWaitWidgetPrivate *d;
};

} // namespace WIDGETRY_NAMESPACE
