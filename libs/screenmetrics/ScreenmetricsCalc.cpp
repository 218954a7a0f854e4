/*
 * Scaling rules as pure functions of the screen size, built as a chain. xRatio and yRatio divide
 * by the design size, smallerRatio picks the lower of the two, fontSize scales by it and cuts,
 * fontRatio turns that cut size back into a factor, and ratioValue scales by the factor for n =
 * 14. Each step truncates towards zero, so results depend on where the cutting happens rather than
 * on the plain screen ratio.
 */
#include "ScreenmetricsCalc.h"

#include <cmath>

namespace ScreenmetricsCalc {

float xRatio(int screenWidth)
{
    return float(double(screenWidth) / double(DesignWidth));
}

float yRatio(int screenHeight)
{
    return float(double(screenHeight) / double(DesignHeight));
}

float smallerRatio(int screenWidth, int screenHeight)
{
    const float x = xRatio(screenWidth);
    const float y = yRatio(screenHeight);
    return x < y ? x : y;
}

int fontSize(int n, int screenWidth, int screenHeight)
{
    const float scaled = float(n) * smallerRatio(screenWidth, screenHeight);
    const int s = int(scaled);
    // The lift also applies to zero and negative results, for example 0 becomes 2 and -8 becomes
    // -6. It can make a larger n give a smaller size: n = 11 gives 13, but n = 12 gives 12 at
    // 1920x1080.
    return s < 12 ? s + 2 : s;
}

float fontRatio(int n, int screenWidth, int screenHeight)
{
    // Guards the division below. At 1920x1080 with n = 10 the result is 12 / 10 = 1.2.
    if (n == 0)
        return 0.0f;
    return float(double(fontSize(n, screenWidth, screenHeight)) / double(n));
}

float ratio(int screenWidth, int screenHeight)
{
    return fontRatio(14, screenWidth, screenHeight);
}

int ratioValue(int n, int screenWidth, int screenHeight)
{
    if (n == 0)
        return 0;
    // At 1366x768, ratio is 11/14, about 0.786, so 262 scales to 205.86 and is cut to 205.
    const float scaled = float(n) * ratio(screenWidth, screenHeight);
    const int v = int(scaled);
    // A scaled 0.79 would cut to 0. These two checks keep the sign of n, so 1 stays 1 and -1 stays
    // -1.
    if (v < 1 && n >= 1)
        return 1;
    if (v > -1 && n <= -1)
        return -1;
    return v;
}

int fontBySizePixels(int n, int screenWidth, int screenHeight)
{
    const int s = int(float(n) * smallerRatio(screenWidth, screenHeight));
    // The result is raised to 12, not lifted by 2 like fontSize. At 1280x720 with n = 10: 6.67 is
    // cut to 6, then raised to 12.
    return s < 12 ? 12 : s;
}

QPoint centeredPosition(const QSize &screen, const QSize &widget)
{
    int x = (screen.width() - widget.width()) / 2;
    int y = (screen.height() - widget.height()) / 2;
    // Integer division drops the odd half pixel, and each axis is clamped on its own: a 2000x80
    // widget on 1920x1080 gives x = -40, clamped to 0, and y = 500.
    return QPoint(x < 0 ? 0 : x, y < 0 ? 0 : y);
}

} // namespace ScreenmetricsCalc
