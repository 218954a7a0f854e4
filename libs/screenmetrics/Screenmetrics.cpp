/*
 * Screen-size queries and scaling helpers that read the primary screen anew on every call and pass
 * its size to the pure ScreenmetricsCalc functions, so the numbers always match the screen at
 * hand. When there is no GUI application or no screen, primaryGeometry supplies the design size,
 * which makes every ratio 1. Besides scaling, the file builds the configuration path, centres
 * widgets, paints a ringed shadow and forwards the taskbar toggle to the platform layer when it is
 * built in.
 */
#include "Screenmetrics.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStandardPaths>
#include <QStringList>
#include <QWidget>

#ifdef TW_HAVE_PLATFORM
#include <tw/seams.h>
#endif

namespace {

// Without a GUI application or a screen the design size stands in, so scaling is identity
// instead of a division by zero.
QRect primaryGeometry(bool available)
{
    // Only a QGuiApplication has screens; with a plain QCoreApplication, or none at all, the
    // fallback below is used.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // primaryScreen() can be null while no screen is attached, which also leads to the
        // fallback.
        if (QScreen *screen = QGuiApplication::primaryScreen())
            return available ? screen->availableGeometry() : screen->geometry();
    }
    return QRect(0, 0, ScreenmetricsCalc::DesignWidth, ScreenmetricsCalc::DesignHeight);
}

} // namespace

int Screenmetrics::getScreenWidth() { return primaryGeometry(false).width(); }
int Screenmetrics::getScreenHeight() { return primaryGeometry(false).height(); }
int Screenmetrics::getAvilableScreenHeight() { return primaryGeometry(true).height(); }

float Screenmetrics::getXRatio() { return ScreenmetricsCalc::xRatio(getScreenWidth()); }
float Screenmetrics::getYRatio() { return ScreenmetricsCalc::yRatio(getScreenHeight()); }

int Screenmetrics::getFontSize(int n)
{
    return ScreenmetricsCalc::fontSize(n, getScreenWidth(), getScreenHeight());
}

float Screenmetrics::getFontRatio(int n)
{
    return ScreenmetricsCalc::fontRatio(n, getScreenWidth(), getScreenHeight());
}

// This is the same factor every scaled size uses. At 2560x1440 it is 18/14, about 1.286, not the
// screen ratio of 1.333.
float Screenmetrics::getRatio() { return getFontRatio(14); }

int Screenmetrics::getRatioValue(int n)
{
    return ScreenmetricsCalc::ratioValue(n, getScreenWidth(), getScreenHeight());
}

QFont Screenmetrics::getFontBySize(int n)
{
    const int w = getScreenWidth();
    const int h = getScreenHeight();
    // The log shows the cut value before it is raised to 12. At 1920x1080 with n = 10 it logs 10,
    // while the font gets 12 pixels.
    qDebug() << "nFontSize is:" << int(float(n) * ScreenmetricsCalc::smallerRatio(w, h));
    QFont font;
    font.setPixelSize(ScreenmetricsCalc::fontBySizePixels(n, w, h));
    font.setStyleStrategy(QFont::PreferAntialias);
    // The family is fixed and does not depend on n or the screen.
    font.setFamily(QStringLiteral("微软雅黑"));
    return font;
}

QString Screenmetrics::getConfigPath(QString sub)
{
    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::AppDataLocation);
    if (locations.isEmpty())
        return QCoreApplication::applicationDirPath();
    // cleanPath resolves the trailing "/.." to the parent folder, so a location "D/App" gives "D"
    // followed by sub exactly as passed.
    return QDir::cleanPath(locations.first() + QStringLiteral("/..")) + sub;
}

void Screenmetrics::moveWindowToCenter(QWidget *widget)
{
    if (!widget)
        return;
    // This position is used when there is no widget application (QApplication, not just
    // QGuiApplication) or no primary screen.
    QPoint pos(100, 100);
    if (qobject_cast<QApplication *>(QCoreApplication::instance()) && QGuiApplication::primaryScreen())
        pos = ScreenmetricsCalc::centeredPosition(primaryGeometry(false).size(), widget->size());
    widget->move(pos);
}

void Screenmetrics::addShadow(QSize size, double width, QColor colour, QPainter *painter)
{
    if (!painter)
        return;
    static const char *const shades[] = {
        "#5A000000", "#3C000000", "#3C000000", "#32000000", "#25000000", "#20000000",
        "#15000000", "#10000000", "#07000000", "#05000000", "#03000000", "#02000000",
        "#02000000", "#02000000", "#02000000", "#01000000", "#00000000"};
    // Rings past the end of the table reuse its last entry, so any width can be drawn.
    const int shadeCount = int(sizeof(shades) / sizeof(shades[0]));

    painter->setRenderHint(QPainter::Antialiasing, true);
    QPainterPath inner;
    inner.setFillRule(Qt::WindingFill);
    // The filled body is the given size inset by width on every side; the shadow occupies the
    // border left around it.
    inner.addRect(width, width, size.width() - 2 * width, size.height() - 2 * width);
    painter->fillPath(inner, QBrush(colour));

    // One ring per whole pixel of width. Ring i sits at inset width - i, so i = 0 borders the fill
    // and each later ring lies one pixel further out. A width of 2.5 draws rings at insets 2.5,
    // 1.5 and 0.5.
    for (int i = 0; i < width; ++i) {
        const double inset = width - i;
        QPainterPath ring;
        ring.addRect(inset, inset, size.width() - 2 * inset, size.height() - 2 * inset);
        const QColor shade(QLatin1String(shades[i < shadeCount ? i : shadeCount - 1]));
        painter->strokePath(ring, QPen(shade));
    }
}

int Screenmetrics::ShowInTaskbar(QWidget *window, int show)
{
#ifdef TW_HAVE_PLATFORM
    return tw::showInTaskbar(window, show);
#else
    Q_UNUSED(window)
    Q_UNUSED(show)
    qWarning() << "Screenmetrics::ShowInTaskbar: built without the platform layer";
    // 0 is the failure value, so callers see the toggle as not done when the platform layer is
    // missing.
    return 0;
#endif
}

bool Screenmetrics::isHigherScreen()
{
    // Only the width is compared with the design width; the height plays no part.
    return getScreenWidth() > ScreenmetricsCalc::DesignWidth;
}
