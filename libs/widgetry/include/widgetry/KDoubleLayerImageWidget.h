#pragma once
// Two pictures, a lower and an upper layer, each scaled to its own size, cut to a rounded
// rectangle or circle and placed at its own position; the whole stretches with the widget.
// A press and release at exactly the same screen position inside a visible layer's shape is
// a click.

#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QWidget>

#include "widgetry_global.h"

namespace WIDGETRY_NAMESPACE {

class KDoubleLayerImageWidgetPrivate;

class WIDGETRY_EXPORT KDoubleLayerImageWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KDoubleLayerImageWidget(QWidget *parent = nullptr);
    ~KDoubleLayerImageWidget() override;

    // A size's width or height of -1 takes the picture's own. Setters only store: the layers
    // are built by finishSetting().
    void setUpperPixmap(QPixmap picture, QSize size);
    void setLowerPixmap(QPixmap picture, QSize size);
    // 0 square corners, -1 a circle (an ellipse for the click test), else a radius in pixels.
    void setUpperRadius(int nRadius);
    void setLowerRadius(int nRadius);
    void setUpperPos(QPoint pos);
    void setLowerPos(QPoint pos);
    // An invisible layer is neither drawn nor clickable.
    void setUpperVisible(bool bVisible);
    void setLowerVisible(bool bVisible);
    void finishSetting();
    bool isContains(QPoint globalPos);
    // Reports a click with the pictures the setters received.
    void setWidgetClicked();

signals:
    void sigWidgetClicked(QPixmap picUpper, QPixmap picLower);
    void sigWidgetClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Ignored: the widget stays open.
    void closeEvent(QCloseEvent *event) override;

private:
    KDoubleLayerImageWidgetPrivate *d;
};

} // namespace WIDGETRY_NAMESPACE
