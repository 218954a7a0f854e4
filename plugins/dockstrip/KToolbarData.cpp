/*
 * Computes the toolbar's and more-menu's layout values once per process, scaled from design pixels
 * to the running screen, and implements the geometry rules as pure functions of those values.
 * KToolbarData::getInstance builds the singleton on first call; its constructor reads the screen
 * size and the available height and passes them to the two forScreen builders. The
 * KToolbarGeometry functions take a ToolbarParas copy and plain numbers, so drag clamping, dock
 * decisions, menu placement and the style sheets built from a colour text and a transparency text
 * can all be computed without a window.
 */
#include "KToolbarData.h"

#include "Screenmetrics.h"

ToolbarParas ToolbarParas::forScreen(int w, int h, int availableHeight)
{
    // Every design pixel goes through ratioValue with the full screen size; the tests'
    // expectations (262 wide, home at 1596) show the ratio is 1 on a 1920x1080 screen.
    auto r = [w, h](int n) { return ScreenmetricsCalc::ratioValue(n, w, h); };
    ToolbarParas p;
    p.sizeToolbar = QSize(r(KTOOLBAR_WIDTH), r(48));
    p.nRadius = r(4);
    p.sizeToolBall = QSize(r(56), r(48));
    p.sizeRibbon = QSize(r(204), r(48));
    p.sizeToolBallIcon = QSize(r(28), r(28));
    p.sizeButtonIcon = QSize(r(20), r(20));
    p.sizeMoreButton = QSize(r(28), r(28));
    p.sizeMoreIcon = QSize(r(14), r(14));
    p.sizeAnnounceButton = QSize(r(72), r(48));
    p.sizeLookupButton = QSize(r(56), r(48));
    p.nFontSize = r(16);
    p.colorText = QColor(0xFF, 0xFF, 0xFF);
    p.nMenuSpacing = r(12);
    p.nSpacing1 = r(16);
    p.nSpacing2 = r(16);
    // Pulls the gap in by half the space the more icon leaves inside its button, so the visible
    // gap to the icon stays 16 design pixels: at ratio 1, 16 - ((28 - 14) >> 1) = 9.
    p.nSpacing3 = r(16) - ((p.sizeMoreButton.width() - p.sizeMoreIcon.width()) >> 1);
    p.nSpacing4 = p.nSpacing3;
    p.nIconTextSpacing = r(4);
    p.nScreenWidth = w;
    // The available height, not h, bounds dragging and the menu, so the toolbar never goes under a
    // taskbar.
    p.nScreenHeight = availableHeight;
    p.nDockMargin = r(28);
    // Home sits 62 scaled pixels in from the right edge: at 1920 wide, 1920 - 262 - 62 = 1596, y
    // 360.
    p.pointHome = QPoint(w - p.sizeToolbar.width() - r(62), r(360));
    return p;
}

MoremenuParas MoremenuParas::forScreen(int w, int h)
{
    auto r = [w, h](int n) { return ScreenmetricsCalc::ratioValue(n, w, h); };
    MoremenuParas m;
    m.sizeMenu = QSize(r(120), r(192));
    m.sizeCell = QSize(r(120), r(48));
    m.sizeCellIcon = QSize(r(18), r(18));
    return m;
}

KToolbarData *KToolbarData::getInstance()
{
    // A function-local static, so construction happens once, on the first call, and the screen is
    // measured only then; later screen changes are not picked up.
    static KToolbarData *instance = new KToolbarData;
    return instance;
}

KToolbarData::KToolbarData()
{
    const int w = Screenmetrics::getScreenWidth();
    const int h = Screenmetrics::getScreenHeight();
    m_toolbarParas = ToolbarParas::forScreen(w, h, Screenmetrics::getAvilableScreenHeight());
    m_moremenuParas = MoremenuParas::forScreen(w, h);
}

namespace KToolbarGeometry {

QPoint dragTarget(const ToolbarParas &p, QPoint g, QPoint cursor, QPoint lastCursor, bool ribbonHidden, int toolbarHeight)
{
    // Moves the corner by the cursor's step since the last event; for example (1596, 360) plus a
    // step of (-300, 20) gives (1296, 380).
    QPoint n = g + (cursor - lastCursor);
    if (n.x() < 0)
        n.setX(0);
    if (n.y() < 0)
        n.setY(0);
    // With the ribbon hidden only the ball must stay on screen, so the right bound uses the ball
    // width (56) rather than the toolbar width (262).
    const int w = ribbonHidden ? p.sizeToolBall.width() : p.sizeToolbar.width();
    // The right and bottom clamps run after the left and top ones, so on a screen smaller than the
    // toolbar they win and the corner can end up negative.
    if (n.x() + w > p.nScreenWidth)
        n.setX(p.nScreenWidth - w);
    if (n.y() + toolbarHeight > p.nScreenHeight)
        n.setY(p.nScreenHeight - toolbarHeight);
    return n;
}

bool dropDocksRight(const ToolbarParas &p, int x)
{
    // At 1920 wide the right zone starts at 1920 - 262 - 28 = 1630.
    return x >= p.nScreenWidth - p.sizeToolbar.width() - p.nDockMargin;
}

bool dropDocksLeft(const ToolbarParas &p, int x)
{
    // The left zone is the first half-toolbar width: x below 131 at ratio 1.
    return x < p.sizeToolbar.width() / 2;
}

QRect dockTarget(const ToolbarParas &p, QPoint start, bool left)
{
    // Docked right, the window keeps the full toolbar size but starts one ball width from the edge
    // (1864 at 1920), so only the ball stays on screen.
    const int x = left ? 0 : p.nScreenWidth - p.sizeToolBall.width();
    return QRect(QPoint(x, start.y()), p.sizeToolbar);
}

QPoint menuPosition(const ToolbarParas &p, const MoremenuParas &m, QPoint g)
{
    const int t = p.sizeToolbar.height();
    const int mh = m.sizeMenu.height();
    // Flips above when the menu plus gap would pass the available height; at g = (1596, 360) it
    // goes below, at y = 360 + 48 + 12 = 420, and x = 1596 + 262 - 120 = 1738.
    const int y = g.y() > p.nScreenHeight - t - mh - p.nMenuSpacing ? g.y() - mh - p.nMenuSpacing
                                                                     : g.y() + t + p.nMenuSpacing;
    return QPoint(g.x() + p.sizeToolbar.width() - m.sizeMenu.width(), y);
}

bool isOffScreen(const ToolbarParas &p, QPoint g)
{
    // Zero counts as off screen, so a toolbar docked at x = 0 or y = 0 is also brought home by a
    // tray click.
    return g.x() >= p.nScreenWidth || g.x() <= 0 || g.y() <= 0 || g.y() >= p.nScreenHeight;
}

int ballAlpha(qint64 t)
{
    // The +10 makes the ball ten points less transparent: at t = 20 the ball gets 76 and the
    // ribbon 51; t = 0 still gives the ball 25.
    return int(qBound<qint64>(0, (t + 10) * 255 / 100, 255));
}

int ribbonAlpha(qint64 t)
{
    return int(qBound<qint64>(0, t * 255 / 100, 255));
}

static void parseTopic(const QString &colour, const QString &transparent, QColor &rgb, qint64 &t)
{
    // Only the low 24 bits are used, so "ff2196f3" gives (33, 150, 243); text that does not parse
    // as hexadecimal, or does not fit in 32 bits, makes toUInt return 0 and gives black.
    const uint v = colour.toUInt(nullptr, 16);   // alpha byte, if any, is ignored
    rgb = QColor(int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF));
    bool ok = false;
    // Empty or non-numeric text fails to parse and falls back to 0; values above 100 are left here
    // and clamped by the alpha functions.
    t = qint64(transparent.toUInt(&ok, 10));
    if (!ok)
        t = 0;
}

QString ballStyle(const QString &colour, const QString &transparent, int radius, bool ribbonHidden)
{
    QColor c;
    qint64 t;
    parseTopic(colour, transparent, c, t);
    // With the ribbon hidden the ball stands alone and gets all four corners rounded; otherwise
    // only its left corners, and ribbonStyle rounds the ribbon's right corners so that the two
    // pieces read as one shape.
    const QString pattern = ribbonHidden
        ? QStringLiteral("background-color:rgb(%1,%2,%3,%4); border-radius:%5px;")
        : QStringLiteral("background-color:rgb(%1,%2,%3,%4); border-top-left-radius:%5px; border-bottom-left-radius:%5px");
    return pattern.arg(c.red()).arg(c.green()).arg(c.blue()).arg(ballAlpha(t)).arg(radius);
}

QString ribbonStyle(const QString &colour, const QString &transparent, int radius)
{
    QColor c;
    qint64 t;
    parseTopic(colour, transparent, c, t);
    return QStringLiteral("background-color:rgb(%1,%2,%3,%4); border-top-right-radius:%5px; border-bottom-right-radius:%5px")
        .arg(c.red()).arg(c.green()).arg(c.blue()).arg(ribbonAlpha(t)).arg(radius);
}

} // namespace KToolbarGeometry
