#pragma once
// The scaling rules of Screenmetrics as pure functions of the screen size, so that layouts
// can be computed (and checked) for any screen, not only the one at hand. The design size
// is 1920 x 1080; ratios are single precision like the rest of the user interface.

#include <QPoint>
#include <QSize>

#include "Screenmetrics_global.h"

namespace ScreenmetricsCalc {
constexpr int DesignWidth = 1920;
constexpr int DesignHeight = 1080;

SCREENMETRICS_EXPORT float xRatio(int screenWidth);
SCREENMETRICS_EXPORT float yRatio(int screenHeight);
// The smaller of the two ratios (the vertical one when they are equal).
SCREENMETRICS_EXPORT float smallerRatio(int screenWidth, int screenHeight);
// n scaled and cut towards zero; 2 is added to a result below 12.
SCREENMETRICS_EXPORT int fontSize(int n, int screenWidth, int screenHeight);
SCREENMETRICS_EXPORT float fontRatio(int n, int screenWidth, int screenHeight);
// fontRatio(14): the one factor every other size is scaled by.
SCREENMETRICS_EXPORT float ratio(int screenWidth, int screenHeight);
// n times ratio(), cut towards zero; a non-zero n never becomes 0.
SCREENMETRICS_EXPORT int ratioValue(int n, int screenWidth, int screenHeight);
// The pixel size getFontBySize gives: n scaled and cut, raised to 12.
SCREENMETRICS_EXPORT int fontBySizePixels(int n, int screenWidth, int screenHeight);
// Top-left corner that centres a widget on a screen, never negative.
SCREENMETRICS_EXPORT QPoint centeredPosition(const QSize &screen, const QSize &widget);
} // namespace ScreenmetricsCalc
