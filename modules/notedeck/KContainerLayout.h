#pragma once
// Geometry of the UI host's container window as pure functions of the screen, so every
// screen size can be checked without a display. All constants are design pixels, each
// scaled on its own; sums and halves are formed from the scaled values.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace KContainerLayout {
constexpr int KTOOLBAR_WIDTH = 262;
constexpr int KTOOLBAR_HEIGHT = 48;
constexpr int KPANEL_WIDTH = 842;
constexpr int KPANEL_HEIGHT = 624;
constexpr int KRIGHT_GAP = 62;     // container's distance from the right screen edge
constexpr int KTOP = 360;          // container's initial y
constexpr int KPANEL_MARGIN = 8;   // toolbar's inset inside the opened panel
constexpr int KVIEWER_TOP = 60;    // file viewer's y inside the container

QSize smallSize(int screenWidth, int screenHeight);
QSize largeSize(int screenWidth, int screenHeight);

// The container as first shown: toolbar-sized, near the right edge.
QRect initialGeometry(int screenWidth, int screenHeight);

// Where the file viewer's widget sits inside the container.
QPoint viewerPosition(int screenWidth, int screenHeight);

struct Expanded
{
    QRect container;   // new geometry of the container
    QPoint toolbar;    // toolbar position inside it
};

// The container opened for the file viewer. globalTopLeft is the container's top-left in
// screen coordinates, availableHeight the screen height without panels.
Expanded expandedGeometry(const QPoint &globalTopLeft, int availableHeight, int screenWidth, int screenHeight);
} // namespace KContainerLayout
