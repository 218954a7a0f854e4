/*
 * Scales a 1920 x 1080 design to the primary screen. Every size helper compares the screen size
 * with that design size and has a For variant that takes the screen size directly. getRatioValue,
 * the helper the widgets here use, derives its factor from the scaled 14-pixel font size rather
 * than the plain ratio, so small screens shrink less. The class also picks the image folder by
 * screen width, loads bundled fonts once per file and paints a layered frame shadow. A single
 * instance, created on first use, carries a log name.
 */
#include "widgetry/Screenmetrics.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <cmath>

namespace WIDGETRY_NAMESPACE {

namespace {
const double kDesignWidth = 1920.0;
const double kDesignHeight = 1080.0;

// Null when the running application is not a QGuiApplication, as with a console QCoreApplication
// or before any application exists.
QScreen *primary()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance())
               ? QGuiApplication::primaryScreen()
               : nullptr;
}
} // namespace

Screenmetrics::Screenmetrics()
    : m_strLogName(QStringLiteral("Widgetry"))
{
}

Screenmetrics::~Screenmetrics() = default;
Screenmetrics::Screenmetrics(const Screenmetrics &other) = default;
Screenmetrics &Screenmetrics::operator=(const Screenmetrics &other) = default;

Screenmetrics *Screenmetrics::getInstance()
{
    // Created on the first call and never deleted; a function-local static is initialised only
    // once, even when threads race.
    static Screenmetrics *s_pInstance = new Screenmetrics;
    return s_pInstance;
}

void Screenmetrics::setLogName(const QString &strName)
{
    m_strLogName = strName;
}

QString Screenmetrics::getLogName() const
{
    return m_strLogName;
}

// Without a screen (no GUI application yet) the design size stands in, so scaling is 1:1
// instead of collapsing every size to its minimum.
QSize Screenmetrics::screenSize()
{
    QScreen *pScreen = primary();
    if (!pScreen)
        return QSize(int(kDesignWidth), int(kDesignHeight));
    return pScreen->geometry().size();
}

int Screenmetrics::getScreenWidth()
{
    return screenSize().width();
}

int Screenmetrics::getScreenHeight()
{
    return screenSize().height();
}

int Screenmetrics::getAvilableScreenHeight()
{
    // The primary screen's height minus reserved areas such as task bars, or the design height
    // when there is no screen.
    QScreen *pScreen = primary();
    if (!pScreen)
        return int(kDesignHeight);
    return pScreen->availableGeometry().height();
}

float Screenmetrics::getXRatio()
{
    return getXRatioFor(screenSize());
}

float Screenmetrics::getYRatio()
{
    return getYRatioFor(screenSize());
}

float Screenmetrics::getRatio()
{
    return getRatioFor(screenSize());
}

int Screenmetrics::getFontSize(int n)
{
    return getFontSizeFor(screenSize(), n);
}

float Screenmetrics::getFontRatio(int n)
{
    return getFontRatioFor(screenSize(), n);
}

float Screenmetrics::getRatioV2()
{
    return getRatioV2For(screenSize());
}

int Screenmetrics::getRatioValue(int n)
{
    return getRatioValueFor(screenSize(), n);
}

QString Screenmetrics::getResourcePath()
{
    return getResourcePathFor(screenSize());
}

bool Screenmetrics::isHigherScreen()
{
    // Uses the same width test as getResourcePathFor, so this is true exactly when the large image
    // folder is chosen.
    return getScreenWidth() > 1920;
}

QString Screenmetrics::getQMLPath()
{
    return QStringLiteral(":/Widgetry/qml/");
}

QString Screenmetrics::getConfigPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/config/appConfig.json");
}

float Screenmetrics::getXRatioFor(const QSize &screen)
{
    return float(screen.width() / kDesignWidth);
}

float Screenmetrics::getYRatioFor(const QSize &screen)
{
    return float(screen.height() / kDesignHeight);
}

float Screenmetrics::getRatioFor(const QSize &screen)
{
    const float fX = getXRatioFor(screen);
    const float fY = getYRatioFor(screen);
    // Takes the smaller ratio so that a design scaled by it fits both ways. For example, 1920 x
    // 1200 gives min(1.0, 1.11) = 1.0.
    return fX < fY ? fX : fY;
}

int Screenmetrics::getFontSizeFor(const QSize &screen, int n)
{
    const float fRatio = getRatioFor(screen);
    const float fProduct = float(n) * fRatio;
    // The product is truncated, and sizes below 12 get 2 added. For example, 16 on 1366 x 768
    // gives 16 x 0.711 = 11.38, cut to 11 and returned as 13, while a product of 12.x stays 12.
    // Every call is logged.
    const int nSize = int(fProduct);
    qDebug() << "nFontSize is:" << nSize;
    return nSize < 12 ? nSize + 2 : nSize;
}

float Screenmetrics::getFontRatioFor(const QSize &screen, int n)
{
    if (n == 0)
        return 0.0f;
    // The effective font factor after truncation and the small-size bump; n = 0 returns 0 rather
    // than dividing by zero.
    return float(double(getFontSizeFor(screen, n)) / n);
}

float Screenmetrics::getRatioV2For(const QSize &screen)
{
    // 14 is the reference size. At 1366 x 768 its font size is 11, which gives 11 / 14 = 0.786
    // rather than the plain 0.711.
    return getFontRatioFor(screen, 14);
}

int Screenmetrics::getRatioValueFor(const QSize &screen, int n)
{
    if (n == 0)
        return 0;
    const float fValue = float(n) * getRatioV2For(screen);
    const int nValue = int(fValue);
    // Nonzero inputs never collapse to 0 and keep their sign. At a factor of 0.786, 1 gives 0.79,
    // cut to 0 and returned as 1; likewise -1 stays -1.
    if (n >= 1 && nValue < 1)
        return 1;
    if (n <= -1 && nValue > -1)
        return -1;
    return nValue;
}

QString Screenmetrics::getResourcePathFor(const QSize &screen)
{
    // Only the width decides: above 1920 the 3840 x 2160 image set is used, otherwise the 1920 x
    // 1080 one.
    return screen.width() > 1920 ? QStringLiteral(":/Widgetry/images/images3840_2160/")
                                 : QStringLiteral(":/Widgetry/images/images1920_1080/");
}

QString Screenmetrics::getFontFamily(KEUIFontType type)
{
    QString strPath = QCoreApplication::applicationDirPath() + QStringLiteral("/resources/font/");
    switch (type) {
    case KEUIFT_Chinese:
        strPath += QStringLiteral("ch/NotoSansHans-Regular.otf");
        break;
    case KEUIFT_EnglishRegular:
        strPath += QStringLiteral("en/TitilliumWeb-Regular.ttf");
        break;
    case KEUIFT_EnglishBold:
        strPath += QStringLiteral("en/TitilliumWeb-Bold.ttf");
        break;
    }

    // Families are cached by file path for the life of the program. A file that yields no family
    // is not cached, so it is read and added again on each call.
    static QHash<QString, QString> s_hashFamilies;
    const auto it = s_hashFamilies.constFind(strPath);
    if (it != s_hashFamilies.constEnd())
        return it.value();

    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "Open font file error";
        return QString();
    }
    const QByteArray data = file.readAll();
    // A failed load yields an id that gives an empty family list, which is handled below as an
    // empty family.
    const int nId = QFontDatabase::addApplicationFontFromData(data);
    const QStringList lstFamilies = QFontDatabase::applicationFontFamilies(nId);
    const QString strFamily = lstFamilies.isEmpty() ? QString() : lstFamilies.first();
    file.close();
    if (!strFamily.isEmpty())
        s_hashFamilies.insert(strPath, strFamily);
    return strFamily;
}

void Screenmetrics::addShadow(QSize size, double width, QColor colour, QPainter *painter)
{
    if (!painter)
        return;
    static const char *const s_shades[] = {
        "#5A000000", "#3C000000", "#3C000000", "#32000000", "#25000000", "#20000000",
        "#15000000", "#10000000", "#07000000", "#05000000", "#03000000", "#02000000",
        "#02000000", "#02000000", "#02000000", "#01000000", "#00000000"};
    const int nShades = int(sizeof(s_shades) / sizeof(s_shades[0]));

    painter->setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    // The inner rectangle, inset by width on every side, is filled with colour, leaving a border
    // band of that width for the rings.
    path.addRect(QRectF(width, width, size.width() - 2 * width, size.height() - 2 * width));
    painter->fillPath(path, QBrush(colour));

    // Rings are drawn from the innermost, at inset width, outward one pixel per step. Ring i uses
    // table entry i, and rings past the end of the table reuse its last entry. A fractional width
    // such as 2.5 gives insets of 2.5, 1.5 and 0.5.
    for (int i = 0; i < width; ++i) {
        const double inset = width - i;
        const QColor shade(QString::fromLatin1(s_shades[i < nShades ? i : nShades - 1]));
        painter->setPen(shade);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(inset, inset, size.width() - 2 * inset, size.height() - 2 * inset));
    }
}

} // namespace WIDGETRY_NAMESPACE
