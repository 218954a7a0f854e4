#pragma once
// The toolbar's look ("topic"): colour and transparency kept in "KSettingParas.json", the
// colour palette of the settings window, and the scaled sizes that window lays itself out with.

#include <QColor>
#include <QString>
#include <QStringList>

// Sizes of the settings window (design values for 1920 x 1080, scaled).
struct SettingWidgetParas {
    int nShadowMargin = 0;   // r(12)
    int nWidth = 0;          // r(800) panel width
    int nHeight = 0;         // r(520) panel height
    int nTabFontSize = 0;    // r(14)
    int nRadius = 0;         // r(4)
    int nTitleHeight = 0;    // r(50)
    int nFontSize = 0;       // f(14)
    int nTabWidth = 0;       // r(90)
    int nTabHeight = 0;      // r(40)
    int nInset = 0;          // r(24)

    // The record for a screen of that size; the running screen's is held by TopicSettings.
    static SettingWidgetParas forScreen(int screenWidth, int screenHeight);
};

// Sizes of the background page of the settings window (scaled).
struct TopicWidgetParas {
    int nFontSize = 0;              // r(14)
    int nRadius = 0;                // r(4)
    int nColorGroupHeight = 0;      // r(210)
    int nTransparentGroupHeight = 0;// r(102)
    int nColorButtonWidth = 0;      // r(58)
    int nColorButtonHeight = 0;     // r(58)
    int nDefaultButtonWidth = 0;    // r(100)
    int nDefaultButtonHeight = 0;   // r(40)

    static TopicWidgetParas forScreen(int screenWidth, int screenHeight);
};

class TopicSettings
{
public:
    // The process-wide instance, created on first use (needs a screen) and never freed.
    static TopicSettings *getInstance();

    // Reads the file anew: colour (alpha 255) and transparency; black and 20 without a file,
    // black's 0 or 20 for a missing key. Colour components are kept within 0..255.
    void load(QColor &color, int &transparent);
    // Stores the colour's red, green, blue and the transparency in section "Topic", keeping the
    // file's other sections. False when the file cannot be read (nothing is created then) or
    // cannot be written.
    bool save(const QColor &color, int transparent);
    void getDefault(QColor &color, int &transparent) const;
    QStringList getColorList() const { return m_lstColors; }
    SettingWidgetParas getSettingWidgetParas() const { return m_settingParas; }
    TopicWidgetParas getTopicWidgetParas() const { return m_topicParas; }

    // "KSettingParas.json" in the product configuration folder.
    static QString settingsFilePath();

    static constexpr int DefaultTransparent = 20;

private:
    TopicSettings();

    QColor m_colorDefault;
    int m_nDefaultTransparent;
    QStringList m_lstColors;
    SettingWidgetParas m_settingParas;
    TopicWidgetParas m_topicParas;
};
