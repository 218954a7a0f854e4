/*
 * Renders the placeholder content for manifest entries and writes it to disk. writeAll is the
 * entry point. For each entry it draws a flat picture with a glyph and buttons, or synthesises a
 * short click sound, and saves it under the application or resource folder. It then writes one
 * .qrc file per resource name and an index of every path. A failed write is reported and the
 * remaining files are still written.
 */
#include "Render.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QMap>
#include <QPainter>
#include <QSaveFile>
#include <QtEndian>
#include <cmath>

namespace picgen {

static QColor contrastOf(const QColor &c)
{
    // Uses the 299/587/114 luma weights. Pure red gives 76, so white ink is chosen.
    const int luma = (c.red() * 299 + c.green() * 587 + c.blue() * 114) / 1000;
    return luma > 140 ? QColor(Qt::black) : QColor(Qt::white);
}

QImage renderPicture(const Entry &e)
{
    QImage img(e.size, QImage::Format_ARGB32);
    img.fill(e.colour);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor ink = contrastOf(e.colour);

    // The glyph keeps clear of the buttons: it goes into the band above the highest one.
    QRect textArea(QPoint(0, 0), e.size);
    for (const Button &b : e.buttons)
        if (b.rect.top() > 8 && b.rect.top() < textArea.bottom())
            textArea.setBottom(b.rect.top() - 4);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    const int side = qMin(textArea.width(), textArea.height());
    // The size is about 11/20 of the shorter side, divided by half the glyph length rounded up. A
    // 64x64 picture with "L" gets 35 px, with "M12" 17 px, and never less than 6.
    font.setPixelSize(qMax(6, side * 11 / 20 / qMax(1, int(e.glyph.size() + 1) / 2)));
    p.setFont(font);
    p.setPen(ink);
    p.drawText(textArea, Qt::AlignCenter, e.glyph);

    for (const Button &b : e.buttons) {
        // lighter(150) leaves white unchanged, so such colours get a darker face instead.
        const QColor face = e.colour.lighter(150).rgb() == e.colour.rgb() ? e.colour.darker(150) : e.colour.lighter(150);
        p.setPen(QPen(contrastOf(face), 1));
        p.setBrush(face);
        const qreal r = qMin(b.rect.width(), b.rect.height()) / 4.0;
        // Moving the edges in by half a pixel centres the 1-pixel pen on pixel rows, keeping the
        // outline sharp and inside the rect.
        p.drawRoundedRect(QRectF(b.rect).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
        if (!b.label.isEmpty()) {
            QFont bf = font;
            bf.setPixelSize(qMax(6, b.rect.height() / 2));
            p.setFont(bf);
            p.drawText(b.rect, Qt::AlignCenter, b.label);
            p.setFont(font);
        }
    }
    p.end();
    return img;
}

QByteArray renderClick(int durationMs)
{
    const int rate = 44100;
    // At most 10000 ms is accepted by the manifest, which gives at most 441,000,000 here and stays
    // within int. 120 ms gives 5292 samples, or 10584 bytes.
    const int samples = rate * durationMs / 1000;
    QByteArray pcm(samples * 2, '\0');
    for (int i = 0; i < samples; ++i) {
        const double t = double(i) / rate;
        // A 2 kHz tone that decays exponentially. With a peak of 1, scaling by 20000 stays within
        // qint16.
        const double v = std::sin(2 * M_PI * 2000 * t) * std::exp(-t * 60.0);
        qToLittleEndian<qint16>(qint16(v * 20000), pcm.data() + i * 2);
    }
    QByteArray wav;
    auto u32 = [&wav](quint32 v) { char b[4]; qToLittleEndian(v, b); wav.append(b, 4); };
    auto u16 = [&wav](quint16 v) { char b[2]; qToLittleEndian(v, b); wav.append(b, 2); };
    wav.append("RIFF");
    // The RIFF size counts everything after this field: the 36 header bytes that follow plus the
    // data.
    u32(36 + pcm.size());
    wav.append("WAVEfmt ");
    u32(16);
    u16(1);          // PCM
    u16(1);          // mono
    u32(rate);
    u32(rate * 2);   // bytes per second
    u16(2);          // block align
    u16(16);         // bits per sample
    wav.append("data");
    u32(pcm.size());
    wav.append(pcm);
    return wav;
}

static bool writeBytes(const QString &file, const QByteArray &bytes, QStringList &messages)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any old file in place.
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        messages << QStringLiteral("cannot write %1").arg(file);
        return false;
    }
    return true;
}

static bool writeImage(const QString &file, const QImage &img, QStringList &messages)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    const QString suffix = QFileInfo(file).suffix().toLower();
    QImage out = img;
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        out = img.convertToFormat(QImage::Format_RGB32);
    if (suffix == QLatin1String("ico") && (out.width() > 256 || out.height() > 256))
        out = out.scaled(256, 256, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // The format comes from the suffix, whatever its letter case.
    if (!out.save(file, suffix.toLatin1().constData())) {
        messages << QStringLiteral("cannot write picture %1").arg(file);
        return false;
    }
    return true;
}

bool writeAll(const Manifest &m, const Output &out, QStringList &messages)
{
    bool ok = true;
    QMap<QString, QStringList> qrcFiles;
    QStringList index;
    for (const Entry &e : m.entries) {
        const QString file = e.isQrc() ? out.qrcDir + QLatin1Char('/') + e.qrcPath()
                                       : out.appDir + QLatin1Char('/') + e.path;
        if (e.isSound())
            ok = writeBytes(file, renderClick(e.size.width()), messages) && ok;
        else
            ok = writeImage(file, renderPicture(e), messages) && ok;
        if (e.isQrc())
            qrcFiles[e.qrcName()] << e.qrcPath();
        index << e.path;
    }
    // QMap keeps the resource names sorted. Each file lists its paths in entry order, relative to
    // the prefix "/".
    for (auto it = qrcFiles.constBegin(); it != qrcFiles.constEnd(); ++it) {
        QByteArray xml = "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
        for (const QString &p : it.value())
            xml += "  <file>" + p.toUtf8() + "</file>\n";
        xml += "</qresource>\n</RCC>\n";
        ok = writeBytes(out.qrcDir + QLatin1Char('/') + it.key() + QStringLiteral(".qrc"), xml, messages) && ok;
    }
    // The index lists manifest paths as written, "qrc:" prefix included, one per line with a final
    // newline.
    ok = writeBytes(out.qrcDir + QStringLiteral("/pictures.index"), index.join(QLatin1Char('\n')).toUtf8() + '\n', messages) && ok;
    return ok;
}

} // namespace picgen
