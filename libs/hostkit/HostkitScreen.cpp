// Screen capture and display size.
#include "Hostkit.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QScreen>

namespace {

// The size of the default screenshot, and the size that a scale of 100 % stands for.
constexpr int kBaseWidth = 1280;
constexpr int kBaseHeight = 720;

// Screens exist only in a GUI application; a console one has none to ask.
QScreen *primaryScreen()
{
    // The cast fails when there is no application object, or when it is only a QCoreApplication.
    // QScreen is then never touched.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return nullptr;
    return QGuiApplication::primaryScreen();
}

// A null picture gives empty bytes. The picture is scaled to exactly width by height, with its
// aspect ratio ignored. If the format cannot be written, any partial output is cleared, so the
// caller gets nothing.
QByteArray encode(const QPixmap &picture, int width, int height, const char *format)
{
    QByteArray bytes;
    if (picture.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const QPixmap scaled = picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!scaled.save(&buffer, format))
        bytes.clear();
    return bytes;
}

} // namespace

QPixmap Hostkit::getPixmapScreenshot()
{
    QScreen *screen = primaryScreen();
    return screen ? screen->grabWindow(0) : QPixmap();
}

QString Hostkit::getScreenshot()
{
    return QString::fromLatin1(encode(getPixmapScreenshot(), kBaseWidth, kBaseHeight, "jpg").toBase64());
}

QString Hostkit::getScreenshot(const char *format, int scale)
{
    QByteArray bytes;
    getScreenshot(format, scale, bytes);
    return QString::fromLatin1(bytes.toBase64());
}

void Hostkit::getScreenshot(const char *format, int scale, QByteArray &out)
{
    // scale holds the width percentage in its high 16 bits and the height percentage in its low 16
    // bits: (50 << 16 | 50) gives 640x360. Each side falls back to the base size on its own when
    // it comes out zero or above 300 %. After the unsigned cast, -1 gives 65535 % for both sides,
    // so both fall back.
    const quint32 halves = static_cast<quint32>(scale);
    int width = static_cast<int>((halves >> 16) * kBaseWidth / 100);
    if (width <= 0 || width > 3 * kBaseWidth)
        width = kBaseWidth;
    int height = static_cast<int>((halves & 0xFFFFu) * kBaseHeight / 100);
    if (height <= 0 || height > 3 * kBaseHeight)
        height = kBaseHeight;
    out = encode(getPixmapScreenshot(), width, height, format);
}

QString Hostkit::getResolutionRatio()
{
    QSize mode(0, 0);
    // The logical size is multiplied by the pixel ratio to give the display's real pixels. With no
    // screen the answer is "0*0".
    if (QScreen *screen = primaryScreen())
        mode = screen->size() * screen->devicePixelRatio();
    return QString("%1*%2").arg(mode.width()).arg(mode.height());
}

QString Hostkit::getScreenSize()
{
    QScreen *screen = primaryScreen();
    if (!screen)
        return QString();
    const QRect geometry = screen->geometry();
    // A screen that reports no physical size would divide by zero.
    auto centimetres = [](int pixels, qreal dpi) { return dpi > 0 ? int(pixels / dpi / 0.3937) : 0; };
    return QString("%1*%2")
        .arg(centimetres(geometry.width(), screen->physicalDotsPerInchX()))
        .arg(centimetres(geometry.height(), screen->physicalDotsPerInchY()));
}
