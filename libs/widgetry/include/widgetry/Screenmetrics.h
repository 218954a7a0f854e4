#pragma once
// The widget library's own screen metrics: scaling of design sizes (1920 x 1080) to the
// primary screen. R(n) is getRatioValue(n), F(n) is getFontSize(n). Nothing is cached:
// every call asks the primary screen anew, so widgets scale their constants once while
// they build their children, never per paint.
//
// The *For() functions are the same rules as pure functions of a screen size, for callers
// (and tests) that need the figures of a screen other than the current one.

#include <QColor>
#include <QSize>
#include <QString>

#include "widgetry_global.h"

class QPainter;

namespace WIDGETRY_NAMESPACE {

enum KEUIFontType {
    KEUIFT_Chinese = 0,        // ch/NotoSansHans-Regular.otf
    KEUIFT_EnglishRegular = 1, // en/TitilliumWeb-Regular.ttf
    KEUIFT_EnglishBold = 2     // en/TitilliumWeb-Bold.ttf
};

class WIDGETRY_EXPORT Screenmetrics
{
public:
    ~Screenmetrics();
    Screenmetrics(const Screenmetrics &other);
    Screenmetrics &operator=(const Screenmetrics &other);

    static Screenmetrics *getInstance();

    // Does not rename loggers already made (they are made when the library loads).
    void setLogName(const QString &strName);
    QString getLogName() const;

    static int getScreenWidth();
    static int getScreenHeight();
    static int getAvilableScreenHeight();
    static float getXRatio();
    static float getYRatio();
    static float getRatio();
    static int getFontSize(int n);
    static float getFontRatio(int n);
    static float getRatioV2();
    static int getRatioValue(int n);
    static QString getResourcePath();
    static QString getQMLPath();
    static QString getConfigPath();
    static QString getFontFamily(KEUIFontType type);
    static void addShadow(QSize size, double width, QColor colour, QPainter *painter);

    // The rules above for a screen of the given size.
    static float getXRatioFor(const QSize &screen);
    static float getYRatioFor(const QSize &screen);
    static float getRatioFor(const QSize &screen);
    static int getFontSizeFor(const QSize &screen, int n);
    static float getFontRatioFor(const QSize &screen, int n);
    static float getRatioV2For(const QSize &screen);
    static int getRatioValueFor(const QSize &screen, int n);
    static QString getResourcePathFor(const QSize &screen);

private:
    Screenmetrics();
    static bool isHigherScreen();
    static QSize screenSize();

    QString m_strLogName;
};

} // namespace WIDGETRY_NAMESPACE
