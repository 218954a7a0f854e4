#pragma once
// Small pieces several benchmarks share: a process's memory figures, a screen-like picture and
// its encoding, and a temporary profile of the suite's own folders.
#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QString>

namespace twbench {

// A "VmRSS:"/"VmHWM:"-like field of a process's status in kB (pid 0: this process); -1 when
// unreadable.
inline long procStatusKb(qint64 pid, const char *field)
{
    QFile file(pid == 0 ? QStringLiteral("/proc/self/status") : QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Something like a screen: gradients, panels and text; with noisy, also scattered single
// pixels (like a photograph on the screen), which make the JPEG much larger. Needs a
// QGuiApplication (text).
inline QImage screenPicture(int w, int h, bool noisy, quint32 seed = 7)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(30, 60, 120));
    g.setColorAt(1, QColor(220, 230, 240));
    p.fillRect(image.rect(), g);
    QRandomGenerator random(seed);
    for (int i = 0; i < 60; ++i) {
        p.fillRect(QRect(int(random.bounded(w)), int(random.bounded(h)), w / 8, h / 10),
                   QColor::fromHsv(int(random.bounded(360)), 120, 230));
        p.drawText(int(random.bounded(w)), int(random.bounded(h)), QStringLiteral("Tarnwell 课堂 %1").arg(i));
    }
    p.end();
    for (int i = 0; noisy && i < w * h / 50; ++i)
        image.setPixel(int(random.bounded(w)), int(random.bounded(h)), random.generate() | 0xff000000u);
    return image;
}

inline QByteArray encodedPicture(const QImage &image, const char *format = "JPG")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Points the suite's data, configuration, cache, runtime and registry folders, the IoT socket
// and the platform at a fresh folder tree under root; nothing shuts down or installs.
inline void useTemporaryProfile(const QString &root)
{
    for (const char *d : {"data", "config", "cache", "registry", "work"})
        QDir(root).mkpath(QString::fromLatin1(d));
    QDir(root).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(root + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
    qputenv("XDG_CACHE_HOME", (root + "/cache").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root + "/runtime").toUtf8());
    qputenv("TARNWELL_REGISTRY_ROOT", (root + "/registry").toUtf8());
    qputenv("TARNWELL_IOTCORE_SOCKET", (root + "/runtime/iotcore").toUtf8());
    qputenv("TARNWELL_DRY_RUN", "1");
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace twbench
