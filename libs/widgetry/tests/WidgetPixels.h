#pragma once
// Reading what a widget paints, for the widget tests: the widget rendered into a picture of its
// own (no screen involved) and colours compared with a tolerance per channel.
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace widgetpixels {

// The widget and its children on a transparent picture of the widget's size.
inline QImage rendered(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Each channel, alpha included, within the tolerance.
inline bool near(QColor a, QColor b, int tolerance = 8)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance && qAbs(a.alpha() - b.alpha()) <= tolerance;
}

inline QPixmap flat(QSize size, QColor colour)
{
    QPixmap pixmap(size);
    pixmap.fill(colour);
    return pixmap;
}

} // namespace widgetpixels
