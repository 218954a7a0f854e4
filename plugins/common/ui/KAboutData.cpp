/*
 * Builds the about page and title-bar records once per plug-in. It scales fixed design sizes to
 * the current screen and joins picture names to the application folder. The constructor fills both
 * records through the static ...For functions, which take folder and screen size as arguments; the
 * instance only caches their results. setTitleBarDesignSize recomputes the title-bar record with a
 * new design size, so title bars built before that call keep the old sizes.
 */
#include "KAboutData.h"

#include <tw/paths.h>

#include "Screenmetrics.h"

namespace {
// These pictures always come from the large image set, whatever the screen; only the record sizes
// change with the screen.
const char *const kAboutFolder = "/Resources/images3840_2160/KAboutUI/";
// The title bar's pictures sit under the lower-case "resources" tree.
const char *const kTitleBarFolder = "/resources/images3840_2160/KAboutUI/";
} // namespace

KAboutData *KAboutData::getInstance()
{
    // As a function-local static, the instance is constructed once, on the first call, and the
    // standard makes that initialisation thread-safe.
    static KAboutData *instance = new KAboutData;
    return instance;
}

KAboutData::KAboutData()
{
    initTitleBarParas();
    initAboutWidgetParas();
}

void KAboutData::initTitleBarParas()
{
    m_titleBarParas = titleBarParasFor(tw::paths::applicationDir(), Screenmetrics::getScreenWidth(),
                                       Screenmetrics::getScreenHeight());
}

void KAboutData::initAboutWidgetParas()
{
    m_aboutParas = aboutWidgetParasFor(tw::paths::applicationDir(), Screenmetrics::getScreenWidth(),
                                       Screenmetrics::getScreenHeight());
}

void KAboutData::setTitleBarDesignSize(int nDesignWidth, int nDesignHeight)
{
    m_titleBarParas = titleBarParasFor(tw::paths::applicationDir(), Screenmetrics::getScreenWidth(),
                                       Screenmetrics::getScreenHeight(), nDesignWidth, nDesignHeight);
}

AboutWidgetParas KAboutData::aboutWidgetParasFor(const QString &strAppDir, int w, int h)
{
    // Each size goes through ScreenmetricsCalc::ratioValue with this screen's width and height;
    // the paths need no scaling.
    auto r = [w, h](int n) { return ScreenmetricsCalc::ratioValue(n, w, h); };
    AboutWidgetParas p;
    p.nWidth = r(752);
    p.nHeight = r(430);
    p.nBtnWidth = r(208);
    p.nBtnHeight = r(40);
    p.nLogoWidth = r(88);
    p.nLogoHeight = r(65);
    p.nMarkWidth = r(12);
    p.nMarkHeight = r(12);
    p.strLogoPath = strAppDir + QLatin1String(kAboutFolder) + QStringLiteral("hid_about_logo.png");
    p.strMarkPath = strAppDir + QLatin1String(kAboutFolder) + QStringLiteral("hid_copyright.png");
    return p;
}

TitleBarParas KAboutData::titleBarParasFor(const QString &strAppDir, int w, int h, int nDesignWidth,
                                           int nDesignHeight)
{
    // The design width and height are scaled like the fixed sizes, so 800x50 and 1000x66 each give
    // a bar sized for the screen.
    auto r = [w, h](int n) { return ScreenmetricsCalc::ratioValue(n, w, h); };
    TitleBarParas p;
    p.nWidth = r(nDesignWidth);
    p.nHeight = r(nDesignHeight);
    p.nCloseWidth = r(30);
    p.nCloseHeight = r(30);
    p.nLeftMargin = r(12);
    p.nRightMargin = r(14);
    p.nRadius = r(4);
    p.strClosePath = strAppDir + QLatin1String(kTitleBarFolder) + QStringLiteral("hid_about_close.png");
    p.strClosePressPath = strAppDir + QLatin1String(kTitleBarFolder) + QStringLiteral("hid_about_close_press.png");
    return p;
}
