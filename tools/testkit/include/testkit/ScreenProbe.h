#pragma once
// Reading the virtual display in end-to-end tests: grab the whole screen and count pixels of
// a colour, or pixels that changed, inside an area.
#include <QtCore/QRect>
#include <QtGui/QColor>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtCore/QtGlobal>

namespace tw {
namespace testkit {

inline QImage screenshot()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

// Pixels within `tolerance` of `c` on each channel; the part of `area` off the picture counts none.
inline int countNear(const QImage &shot, const QRect &area, const QColor &c, int tolerance = 6)
{
    int n = 0;
    const QRect r = area.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor p = shot.pixelColor(x, y);
            if (qAbs(p.red() - c.red()) <= tolerance && qAbs(p.green() - c.green()) <= tolerance
                && qAbs(p.blue() - c.blue()) <= tolerance)
                ++n;
        }
    return n;
}

inline int countChanged(const QImage &a, const QImage &b, const QRect &area)
{
    int n = 0;
    const QRect r = area.intersected(a.rect()).intersected(b.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

} // namespace testkit
} // namespace tw
