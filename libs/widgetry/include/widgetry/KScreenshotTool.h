#pragma once
// Full-screen cut tool: shows a blurred copy of a screenshot behind itself, the screenshot at
// 70 % in the middle of the screen, darkens everything outside a crop frame and lets the frame
// be resized at its corners and side midpoints or moved by its inside. Positions are screen
// coordinates (the tool covers the primary screen from its origin).

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QWidget>

#include "widgetry_global.h"

namespace WIDGETRY_NAMESPACE {

// Hot areas of the frame; 0 is none.
enum KEScreenshotToolHotArea {
    KESTPHAT_NONE = 0,
    KESTPHAT_LT = 1,
    KESTPHAT_T = 2,
    KESTPHAT_RT = 3,
    KESTPHAT_R = 4,
    KESTPHAT_RB = 5,
    KESTPHAT_B = 6,
    KESTPHAT_LB = 7,
    KESTPHAT_L = 8,
    KESTPHAT_MOVE = 9
};

class KScreenshotToolPrivate;

class WIDGETRY_EXPORT KScreenshotTool : public QWidget
{
    Q_OBJECT
public:
    explicit KScreenshotTool(QWidget *parent = nullptr);
    ~KScreenshotTool() override;

    // Takes the screenshot, shows the blurred backdrop and frames the whole reduced picture.
    void setSourceImage(const QImage &image);
    // The part of the source picture (full resolution) under the frame.
    QImage cut() const;
    void getCutRect(QPoint &ptLT, QPoint &ptRT, QPoint &ptLB, QPoint &ptRB) const;

    // Stored only; used from the next geometry or hot-area update.
    void setBorderColor(QColor color);
    void setBorderWidth(int width);
    void setBorderPointWidth(int width);
    void setHotAreaWidth(int width);
    void setCornerWidth(int thickness, int length);

signals:
    void sigAreaChanged(const QPoint &ptLT, const QPoint &ptRT, const QPoint &ptLB, const QPoint &ptRB);
    void sigAreaChangeFinished(const QPoint &ptLT, const QPoint &ptRT, const QPoint &ptLB, const QPoint &ptRB);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    KScreenshotToolPrivate *d;
};

} // namespace WIDGETRY_NAMESPACE
