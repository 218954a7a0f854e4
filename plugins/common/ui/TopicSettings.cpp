/*
 * Keeps the toolbar's background colour and transparency in a JSON settings file, along with a
 * fixed colour palette and screen-scaled size records for the settings window. One instance is
 * made on the first call. Its constructor reads the screen size once and computes both size
 * records from it, so a later change of screen is not reflected. load reads the file again on
 * every call and falls back to defaults. save writes only the four keys of the "Topic" section
 * into a file that already exists. load and save share the key names in the anonymous namespace.
 */
#include "TopicSettings.h"

#include <QJsonObject>

#include "JsonConfigFile.h"
#include "Screenmetrics.h"

namespace {
const char *const kSection = "Topic";
const char *const kRed = "TopicColor_Red";
const char *const kGreen = "TopicColor_Green";
const char *const kBlue = "TopicColor_Blue";
const char *const kTransparent = "TopicTransparent";

// Clamps a stored colour component into 0..255: 300 becomes 255 and -5 becomes 0.
int component(int v)
{
    return qBound(0, v, 255);
}
} // namespace

SettingWidgetParas SettingWidgetParas::forScreen(int w, int h)
{
    // Each design value is scaled by ScreenmetricsCalc::ratioValue for the given screen size. Only
    // nFontSize uses the separate fontSize rule.
    auto r = [w, h](int n) { return ScreenmetricsCalc::ratioValue(n, w, h); };
    SettingWidgetParas p;
    p.nShadowMargin = r(12);
    p.nWidth = r(800);
    p.nHeight = r(520);
    p.nTabFontSize = r(14);
    p.nRadius = r(4);
    p.nTitleHeight = r(50);
    p.nFontSize = ScreenmetricsCalc::fontSize(14, w, h);
    p.nTabWidth = r(90);
    p.nTabHeight = r(40);
    p.nInset = r(24);
    return p;
}

TopicWidgetParas TopicWidgetParas::forScreen(int w, int h)
{
    auto r = [w, h](int n) { return ScreenmetricsCalc::ratioValue(n, w, h); };
    TopicWidgetParas p;
    p.nFontSize = r(14);
    p.nRadius = r(4);
    p.nColorGroupHeight = r(210);
    p.nTransparentGroupHeight = r(102);
    p.nColorButtonWidth = r(58);
    p.nColorButtonHeight = r(58);
    p.nDefaultButtonWidth = r(100);
    p.nDefaultButtonHeight = r(40);
    return p;
}

TopicSettings *TopicSettings::getInstance()
{
    // A function-local static is initialised once, on the first call, and is never deleted.
    static TopicSettings *instance = new TopicSettings;
    return instance;
}

TopicSettings::TopicSettings()
    : m_colorDefault(QStringLiteral("#000000"))
    , m_nDefaultTransparent(DefaultTransparent)
    , m_lstColors{QStringLiteral("#000000"), QStringLiteral("#2196F3"), QStringLiteral("#019F95"),
                  QStringLiteral("#F44436"), QStringLiteral("#E91F63"), QStringLiteral("#9B27B0"),
                  QStringLiteral("#673AB7"), QStringLiteral("#3551B5"), QStringLiteral("#01A9F4"),
                  QStringLiteral("#02BCD4"), QStringLiteral("#36c681"), QStringLiteral("#8BC34A"),
                  QStringLiteral("#FFEA3B"), QStringLiteral("#FFC108"), QStringLiteral("#FF9800"),
                  QStringLiteral("#FF5821"), QStringLiteral("#795548"), QStringLiteral("#607D8A")}
{
    const int w = Screenmetrics::getScreenWidth();
    const int h = Screenmetrics::getScreenHeight();
    m_settingParas = SettingWidgetParas::forScreen(w, h);
    m_topicParas = TopicWidgetParas::forScreen(w, h);
}

QString TopicSettings::settingsFilePath()
{
    return Screenmetrics::getConfigPath(QStringLiteral("/Veyra/Tarnwell/config")) + QStringLiteral("/KSettingParas.json");
}

void TopicSettings::load(QColor &color, int &transparent)
{
    // These defaults stay in place when the file cannot be read or a key is absent: transparency
    // DefaultTransparent and colour black.
    transparent = m_nDefaultTransparent;
    int red = 0, green = 0, blue = 0;
    JsonConfigFile file;
    if (file.readJsonFile(settingsFilePath().toStdWString())) {
        const QJsonObject topic = file.getJsonObject().value(QLatin1String(kSection)).toObject();
        auto read = [&](const char *key, int &out) {
            // A key is parsed only when it is present. A present value that is not a decimal
            // number becomes 0 through toInt.
            if (topic.contains(QLatin1String(key)))
                out = QString::fromStdString(file.getJsonString(kSection, key)).toInt(nullptr, 10);
        };
        read(kBlue, blue);
        read(kGreen, green);
        read(kRed, red);
        read(kTransparent, transparent);
    }
    // Out-of-range numbers would make an invalid colour that paints as nothing.
    color = QColor(component(red), component(green), component(blue), 255);
}

bool TopicSettings::save(const QColor &color, int transparent)
{
    const std::wstring path = settingsFilePath().toStdWString();
    JsonConfigFile file;
    // The file is never created here. Sections other than "Topic" survive because the whole
    // document is read first and then written back.
    if (!file.readJsonFile(path))
        return false;
    // Values are stored as decimal strings, which load parses back with toInt. For example, blue
    // 243 is stored as "243".
    file.setJsonString(kSection, kBlue, std::to_string(color.blue()));
    file.setJsonString(kSection, kGreen, std::to_string(color.green()));
    file.setJsonString(kSection, kRed, std::to_string(color.red()));
    file.setJsonString(kSection, kTransparent, std::to_string(transparent));
    return file.writeJsonFile(path);
}

void TopicSettings::getDefault(QColor &color, int &transparent) const
{
    // Returns the constructor's constants, not what the file holds.
    color = m_colorDefault;
    transparent = m_nDefaultTransparent;
}
