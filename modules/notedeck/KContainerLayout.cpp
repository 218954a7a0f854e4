/*
 * Turns the header's design-pixel constants into screen geometry. Each constant is scaled on its
 * own through ScreenmetricsCalc::ratioValue with the screen's width and height, and the sums are
 * formed from the scaled values.
 */
#include "KContainerLayout.h"

#include "ScreenmetricsCalc.h"

namespace KContainerLayout {
namespace {
int scaled(int n, int w, int h) { return ScreenmetricsCalc::ratioValue(n, w, h); }
} // namespace

QSize smallSize(int w, int h)
{
    return QSize(scaled(KTOOLBAR_WIDTH, w, h), scaled(KTOOLBAR_HEIGHT, w, h));
}

QSize largeSize(int w, int h)
{
    return QSize(scaled(KPANEL_WIDTH, w, h), scaled(KPANEL_HEIGHT, w, h));
}

QRect initialGeometry(int w, int h)
{
    const QSize size = smallSize(w, h);
    return QRect(QPoint(w - size.width() - scaled(KRIGHT_GAP, w, h), scaled(KTOP, w, h)), size);
}

QPoint viewerPosition(int w, int h)
{
    return QPoint(0, scaled(KVIEWER_TOP, w, h));
}

Expanded expandedGeometry(const QPoint &globalTopLeft, int availableHeight, int w, int h)
{
    const int toolbarWidth = scaled(KTOOLBAR_WIDTH, w, h);
    const int margin = scaled(KPANEL_MARGIN, w, h);
    const QSize panel = largeSize(w, h);

    // The side is chosen from the toolbar's centre. With scaled values 262, 8 and 842 and a
    // top-left x of 1600 on a 1920-wide screen, the centre is 1731, which is above 960. So x =
    // 1600+262+8-842 = 1028, and the toolbar at 572 stays at screen x 1600.
    const int centre = globalTopLeft.x() + toolbarWidth / 2;
    const int half = w / 2;
    Expanded result;
    int x = 0;
    if (centre > half) {
        // Toolbar in the right half: the panel grows to the left.
        x = globalTopLeft.x() + toolbarWidth + margin - panel.width();
        result.toolbar = QPoint(panel.width() - toolbarWidth - margin, 0);
    } else {
        // The toolbar sits at margin, so its screen x again stays at globalTopLeft.x().
        x = globalTopLeft.x() - margin;
        result.toolbar = QPoint(margin, 0);
    }
    int y = globalTopLeft.y();
    // Only the bottom is clamped: a panel that would pass availableHeight is lifted until its
    // bottom meets it.
    if (y + panel.height() > availableHeight)
        y = availableHeight - panel.height();
    result.container = QRect(QPoint(x, y), panel);
    return result;
}
} // namespace KContainerLayout
