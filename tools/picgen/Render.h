#pragma once
// Drawing and writing the stand-in pictures and sounds of a manifest.

#include "Manifest.h"

#include <QByteArray>
#include <QImage>

namespace picgen {

// The stand-in picture: flat colour, a glyph in a contrasting colour, the buttons drawn on top.
QImage renderPicture(const Entry &e);

// A short click: 16-bit mono PCM at 44.1 kHz, a decaying 2 kHz tone, as a complete WAV file.
QByteArray renderClick(int durationMs);

struct Output {
    QString appDir;   // application folder (build/bin)
    QString qrcDir;   // folder for the Qt resource files and their pictures
};

// Writes every entry; for each qrc name a "<Name>.qrc" in qrcDir; and "pictures.index" in
// qrcDir listing every path written, one per line. Returns false (with messages) on failure.
bool writeAll(const Manifest &m, const Output &out, QStringList &messages);

} // namespace picgen
