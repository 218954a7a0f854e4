#pragma once
// Scaled sizes and picture paths of the about page and of the green title bar, shared by the
// settings window and the guidance windows. Each plug-in that links this code has its own
// instance; the guidance plug-in gives its title bar its own size with setTitleBarDesignSize.

#include <QObject>
#include <QString>

// Metrics of the about page.
struct AboutWidgetParas {
    int nWidth = 0;        // r(752) page width
    int nHeight = 0;       // r(430) page height
    int nBtnWidth = 0;     // r(208) "检查更新" button
    int nBtnHeight = 0;    // r(40)
    int nLogoWidth = 0;    // r(88)
    int nLogoHeight = 0;   // r(65)
    int nMarkWidth = 0;    // r(12) the © mark picture
    int nMarkHeight = 0;   // r(12)
    QString strLogoPath;   // <app>/Resources/images3840_2160/KAboutUI/hid_about_logo.png
    QString strMarkPath;   // <app>/Resources/images3840_2160/KAboutUI/hid_copyright.png
};

// Metrics of the title bar.
struct TitleBarParas {
    int nWidth = 0;         // r(800), the guidance windows r(1000)
    int nHeight = 0;        // r(50), the guidance windows r(66)
    int nCloseWidth = 0;    // r(30)
    int nCloseHeight = 0;   // r(30)
    int nLeftMargin = 0;    // r(12), also the space before the title
    int nRightMargin = 0;   // r(14)
    int nRadius = 0;        // r(4) top corners
    QString strClosePath;       // <app>/resources/images3840_2160/KAboutUI/hid_about_close.png
    QString strClosePressPath;  // <app>/resources/images3840_2160/KAboutUI/hid_about_close_press.png
};

class KAboutData : public QObject
{
    Q_OBJECT
public:
    // Design size of the settings window's title bar.
    static constexpr int TitleBarDesignWidth = 800;
    static constexpr int TitleBarDesignHeight = 50;
    // Design size of the guidance windows' title bar (see setTitleBarDesignSize).
    static constexpr int GuidanceTitleBarDesignWidth = 1000;
    static constexpr int GuidanceTitleBarDesignHeight = 66;

    // The instance of this plug-in, created by the first call (needs a screen), never freed.
    static KAboutData *getInstance();

    AboutWidgetParas getAboutWidgetParas() const { return m_aboutParas; }
    TitleBarParas getTitleBarParas() const { return m_titleBarParas; }

    // Gives the title bar record another design size (scaled here). The guidance plug-in calls
    // it once, before building a title bar, with GuidanceTitleBarDesignWidth and -Height.
    void setTitleBarDesignSize(int nDesignWidth, int nDesignHeight);

    // The records for any application folder and screen size, so every screen can be checked.
    static AboutWidgetParas aboutWidgetParasFor(const QString &strAppDir, int nScreenWidth, int nScreenHeight);
    static TitleBarParas titleBarParasFor(const QString &strAppDir, int nScreenWidth, int nScreenHeight,
                                          int nDesignWidth = TitleBarDesignWidth,
                                          int nDesignHeight = TitleBarDesignHeight);

private:
    KAboutData();
    void initTitleBarParas();
    void initAboutWidgetParas();

    AboutWidgetParas m_aboutParas;
    TitleBarParas m_titleBarParas;
};
