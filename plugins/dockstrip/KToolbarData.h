#pragma once
// Layout values of the toolbar and its more-menu, and the toolbar's geometry rules as pure
// functions of those values, so that every screen size can be checked without a screen.

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#define KTOOLBAR_WIDTH 262

struct ToolbarParas {
    QSize sizeToolbar;
    int nRadius = 0;
    QSize sizeToolBall;
    QSize sizeRibbon;
    QSize sizeToolBallIcon;
    QSize sizeButtonIcon;
    QSize sizeMoreButton;
    QSize sizeMoreIcon;
    QSize sizeAnnounceButton;
    QSize sizeLookupButton;
    int nFontSize = 0;
    QColor colorText;
    int nMenuSpacing = 0;
    int nSpacing1 = 0;
    int nSpacing2 = 0;
    int nSpacing3 = 0;
    int nSpacing4 = 0;
    int nIconTextSpacing = 0;
    int nScreenWidth = 0;       // right edge for docking and dragging
    int nScreenHeight = 0;      // available height: bottom edge for dragging and the menu
    int nDockMargin = 0;
    QPoint pointHome;

    // Values for a screen of that size; the available height bounds dragging and the menu.
    static ToolbarParas forScreen(int screenWidth, int screenHeight, int availableHeight);
};

struct MoremenuParas {
    QSize sizeMenu;
    QSize sizeCell;
    QSize sizeCellIcon;

    static MoremenuParas forScreen(int screenWidth, int screenHeight);
};

// The process-wide layout values of the running screen, filled once on first use.
class KToolbarData
{
public:
    static KToolbarData *getInstance();
    ToolbarParas getToolbarParas() const { return m_toolbarParas; }
    MoremenuParas getMoremenuParas() const { return m_moremenuParas; }

private:
    KToolbarData();
    ToolbarParas m_toolbarParas;
    MoremenuParas m_moremenuParas;
};

namespace KToolbarGeometry {
// Where a drag step puts the window: g is the toolbar's screen corner, cursor and lastCursor
// the cursor now and at the previous step. Never above or left of the screen, never the ball
// (ribbon hidden) or the whole toolbar past the right edge, never below the available height.
QPoint dragTarget(const ToolbarParas &p, QPoint g, QPoint cursor, QPoint lastCursor, bool ribbonHidden, int toolbarHeight);

// Whether a drop with the toolbar's left edge at x docks right, left, or neither.
// (Right is tested first; a screen narrow enough for both zones to meet docks right.)
bool dropDocksRight(const ToolbarParas &p, int x);
bool dropDocksLeft(const ToolbarParas &p, int x);

// The window's rectangle at the end of the dock animation starting at p.
QRect dockTarget(const ToolbarParas &p, QPoint start, bool left);

// Top-left corner of the more-menu: below the toolbar, right edges aligned, or above it when
// it would reach below the available height minus the gap.
QPoint menuPosition(const ToolbarParas &p, const MoremenuParas &m, QPoint g);

// Whether a tray click must bring the window home: the toolbar's corner is off the screen.
bool isOffScreen(const ToolbarParas &p, QPoint g);

// Alpha values of the topic's transparency t (percent): the ball a little less transparent
// than the ribbon. Both are kept within 0..255 whatever the settings file holds.
int ballAlpha(qint64 transparent);
int ribbonAlpha(qint64 transparent);

// Style sheets of the ball and the ribbon for a colour (hexadecimal RGB text) and a
// transparency (decimal text); texts that are not numbers read as 0.
QString ballStyle(const QString &colour, const QString &transparent, int radius, bool ribbonHidden);
QString ribbonStyle(const QString &colour, const QString &transparent, int radius);
} // namespace KToolbarGeometry
