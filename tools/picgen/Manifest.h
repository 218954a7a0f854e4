#pragma once
// Picture manifests: one line per picture (or sound) the program loads at run time.
// The format is documented in resources/pictures/README.md.

#include <QColor>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

namespace picgen {

struct Button {
    QRect rect;          // in the picture's own pixels
    QString label;
};

// One file to write, after "{set}" expansion.
struct Entry {
    QString path;        // relative to the application folder, or "qrc:<Name>/<rest>"
    QSize size;          // pixels; for a sound: width = duration in ms
    QColor colour;       // flat background
    QString glyph;       // text drawn in the middle
    QList<Button> buttons;
    QString origin;      // "<manifest>:<line>" for messages

    bool isSound() const { return path.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive); }
    bool isQrc() const { return path.startsWith(QLatin1String("qrc:")); }
    // For a qrc entry: the resource file's name ("Widgetry" for "qrc:Widgetry/...").
    QString qrcName() const;
    // For a qrc entry: the path inside the resource root (":/" + this is the resource path).
    QString qrcPath() const;
};

struct Manifest {
    QList<Entry> entries;
    QStringList errors;     // bad lines: reported, left out
    QStringList warnings;   // duplicates that differ: first one kept
};

// Parses the text of one manifest into entries appended to m (after expansion of "{set}").
void parseManifest(const QString &text, const QString &fileName, Manifest &m);
// Reads and parses several manifest files in the given order; missing files are errors.
Manifest loadManifests(const QStringList &files);

// Colour a picture gets when its line names none: derived from the path, then moved on
// until it differs from every colour already taken.
QColor colourFor(const QString &path, QList<QRgb> &taken);

} // namespace picgen
