#pragma once
// Screen size and the scaling of every pixel and font size of the user interface against the
// 1920 x 1080 design. Keeps no state: every call asks the primary screen anew, so callers
// scale their constants once while building a widget, not per paint.

#include <QColor>
#include <QFont>
#include <QSize>
#include <QString>

#include "Screenmetrics_global.h"
#include "ScreenmetricsCalc.h"

class QPainter;
class QWidget;

class SCREENMETRICS_EXPORT Screenmetrics
{
public:
    Screenmetrics() = delete;

    static int getScreenWidth();
    static int getScreenHeight();
    // Height of the primary screen without panels and taskbars.
    static int getAvilableScreenHeight();
    static float getXRatio();
    static float getYRatio();
    static int getFontSize(int n);
    static float getFontRatio(int n);
    static float getRatio();
    static int getRatioValue(int n);
    static QFont getFontBySize(int n);
    // Parent folder of the first application-data location followed by sub (no separator
    // added); the application folder when there is no such location.
    static QString getConfigPath(QString sub);
    static void moveWindowToCenter(QWidget *widget);
    // Soft shadow of width pixels around a rectangle of the given size, filled with colour.
    static void addShadow(QSize size, double width, QColor colour, QPainter *painter);
    // Shows (show != 0) or hides the window's taskbar entry; 1 done, 0 failed.
    static int ShowInTaskbar(QWidget *window, int show);

private:
    static bool isHigherScreen();
};
