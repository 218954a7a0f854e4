/*
 * Turns manifest text into a checked list of pictures and sounds to generate. loadManifests reads
 * each file in the given order and hands its text to parseManifest, which appends entries, errors
 * and warnings to one shared Manifest. It then removes repeated paths and finally gives every
 * entry without a colour one derived from its path. Colours depend on the order of the entries, so
 * that pass must run after all files are merged and deduplicated.
 */
#include "Manifest.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace picgen {

QString Entry::qrcName() const
{
    if (!isQrc())
        return QString();
    // Skips the "qrc:" prefix, so "qrc:Widgetry/a/b.png" gives "Widgetry" here.
    const QString rest = path.mid(4);
    return rest.section(QLatin1Char('/'), 0, 0);
}

QString Entry::qrcPath() const
{
    return isQrc() ? path.mid(4) : QString();
}

static bool parseSize(const QString &text, QSize &out)
{
    // Only digits in both places, so signs, spaces and decimals fail to match.
    static const QRegularExpression re(QStringLiteral("^(\\d+)x(\\d+)$"));
    const auto mt = re.match(text);
    if (!mt.hasMatch())
        return false;
    // out is written before the range check, so a rejected size such as "0x10" or "9000x10" still
    // overwrites it; callers drop the entry on false.
    out = QSize(mt.captured(1).toInt(), mt.captured(2).toInt());
    return out.width() > 0 && out.height() > 0 && out.width() <= 8192 && out.height() <= 8192;
}

static bool parseDuration(const QString &text, QSize &out)
{
    static const QRegularExpression re(QStringLiteral("^(\\d+)ms$"));
    const auto mt = re.match(text);
    if (!mt.hasMatch())
        return false;
    const int ms = mt.captured(1).toInt();
    if (ms <= 0 || ms > 10000)
        return false;
    // A sound keeps its duration in the width, with a height of 1: "120ms" gives QSize(120, 1).
    // Accepted values are 1 to 10000.
    out = QSize(ms, 1);
    return true;
}

static QString defaultGlyph(const QString &path)
{
    // The first letter of the name's last meaningful word: "hid_toolbar_lookup" gives L,
    // "hid_screenshot_math_nor" gives M; a trailing number tells apart a series (step 1, ...).
    static const QStringList states{QStringLiteral("hid"), QStringLiteral("nor"), QStringLiteral("normal"),
                                    QStringLiteral("checked"), QStringLiteral("press"), QStringLiteral("dis"),
                                    QStringLiteral("clicked"), QStringLiteral("zoom")};
    // A trailing digit run is taken from the whole stem, so "step_2" yields "S2". A stem with no
    // letters outside the state words falls back to its number, or "?".
    const QString stem = QFileInfo(path).completeBaseName();
    QStringList words = stem.split(QLatin1Char('_'), Qt::SkipEmptyParts);
    QString number;
    static const QRegularExpression digits(QStringLiteral("(\\d+)$"));
    const auto mt = digits.match(stem);
    if (mt.hasMatch())
        number = mt.captured(1);
    QString glyph;
    for (int i = words.size() - 1; i >= 0 && glyph.isEmpty(); --i) {
        if (states.contains(words.at(i), Qt::CaseInsensitive))
            continue;
        for (const QChar c : words.at(i)) {
            if (c.isLetter()) {
                glyph = c.toUpper();
                break;
            }
        }
    }
    if (glyph.isEmpty())
        return number.isEmpty() ? QStringLiteral("?") : number;
    return glyph + number;
}

QColor colourFor(const QString &path, QList<QRgb> &taken)
{
    // FNV-1a over the UTF-8 path: stable across runs and machines.
    quint32 h = 2166136261u;
    for (const char c : path.toUtf8()) {
        h ^= quint8(c);
        h *= 16777619u;
    }
    // Saturation and value come from other bits of the hash than the hue, and they stay fixed
    // while the hue is searched.
    int hue = int(h % 360);
    const int sat = 140 + int((h >> 9) % 80);
    const int val = 150 + int((h >> 17) % 80);
    // The hue moves 7 degrees per step. Because 7 and 360 share no factor, the first 360 steps
    // visit every whole hue once. Gray is returned when no tried hue at this saturation and value
    // is free.
    for (int step = 0; step < 360 * 4; ++step) {
        const QColor c = QColor::fromHsv((hue + step * 7) % 360, sat, val);
        if (!taken.contains(c.rgb())) {
            taken.append(c.rgb());
            return c;
        }
    }
    return QColor(Qt::gray);
}

void parseManifest(const QString &text, const QString &fileName, Manifest &m)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        // The origin uses only the file's name, as passed by loadManifests, and a 1-based line
        // number, e.g. "app.manifest:12".
        const QString origin = QStringLiteral("%1:%2").arg(fileName).arg(i + 1);
        QString line = lines.at(i);
        // A comment starts with "#" at the line's start or after a blank ("colour=#..." is no comment).
        for (int c = 0; c < line.size(); ++c) {
            if (line.at(c) == QLatin1Char('#') && (c == 0 || line.at(c - 1).isSpace())) {
                line.truncate(c);
                break;
            }
        }
        // Collapses tabs and runs of blanks, so fields can be aligned freely. The first token is
        // the path, the second the size, and every later token is a key=value option.
        const QStringList tok = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (tok.isEmpty())
            continue;
        if (tok.size() < 2) {
            m.errors << origin + QStringLiteral(": a path and a size are needed");
            continue;
        }
        const QString path = tok.at(0);
        // Rejects absolute paths, any "..", backslashes, and a qrc path with no resource name such
        // as "qrc:/x.png". Writing relies on these checks to keep files inside the output folders.
        if (path.startsWith(QLatin1Char('/')) || path.contains(QLatin1String("..")) || path.contains(QLatin1Char('\\'))
            || (path.startsWith(QLatin1String("qrc:")) && path.mid(4).section(QLatin1Char('/'), 0, 0).isEmpty())) {
            m.errors << origin + QStringLiteral(": bad path \"%1\"").arg(path);
            continue;
        }
        Entry e;
        e.path = path;
        e.origin = origin;
        const bool sound = e.isSound();
        if (!(sound ? parseDuration(tok.at(1), e.size) : parseSize(tok.at(1), e.size))) {
            m.errors << origin + QStringLiteral(": bad size \"%1\"").arg(tok.at(1));
            continue;
        }
        // Used only for "{set}" lines: without large=, the big variant has twice the size, e.g.
        // 640x360 becomes 1280x720.
        QSize large = e.size * 2;
        bool ok = true;
        // Stops at the first bad option, so each line reports at most one option error and the
        // whole line is dropped.
        for (int t = 2; t < tok.size() && ok; ++t) {
            const QString key = tok.at(t).section(QLatin1Char('='), 0, 0);
            const QString value = tok.at(t).section(QLatin1Char('='), 1);
            if (key == QLatin1String("large")) {
                ok = parseSize(value, large);
            } else if (key == QLatin1String("colour")) {
                e.colour = QColor(value);
                ok = e.colour.isValid() && value.startsWith(QLatin1Char('#'));
            } else if (key == QLatin1String("glyph")) {
                e.glyph = value;
                ok = !value.isEmpty();
            } else if (key == QLatin1String("button")) {
                // "button=10,20,100,30,Start_game" gives the rect (10,20,100,30) and the label
                // "Start game". Commas after the fourth field stay in the label, and the label may
                // be empty.
                const QStringList p = value.split(QLatin1Char(','));
                ok = p.size() >= 4;
                Button b;
                if (ok) {
                    bool a, bb, c, d;
                    b.rect = QRect(p[0].toInt(&a), p[1].toInt(&bb), p[2].toInt(&c), p[3].toInt(&d));
                    ok = a && bb && c && d && b.rect.width() > 0 && b.rect.height() > 0;
                    b.label = p.mid(4).join(QLatin1Char(',')).replace(QLatin1Char('_'), QLatin1Char(' '));
                }
                e.buttons << b;
            } else {
                ok = false;
            }
            if (!ok)
                m.errors << origin + QStringLiteral(": bad option \"%1\"").arg(tok.at(t));
        }
        if (!ok)
            continue;
        if (e.glyph.isEmpty())
            e.glyph = defaultGlyph(path);

        if (path.contains(QLatin1String("{set}"))) {
            Entry small = e;
            small.path.replace(QLatin1String("{set}"), QLatin1String("images1920_1080"));
            Entry big = e;
            big.path.replace(QLatin1String("{set}"), QLatin1String("images3840_2160"));
            big.size = large;
            // Button rects are scaled by the ratio of the two sizes. With 640x360 to 1280x720,
            // (10,20,100,30) becomes (20,40,200,60).
            const double fx = double(large.width()) / e.size.width();
            const double fy = double(large.height()) / e.size.height();
            for (Button &b : big.buttons)
                b.rect = QRect(qRound(b.rect.x() * fx), qRound(b.rect.y() * fy),
                               qRound(b.rect.width() * fx), qRound(b.rect.height() * fy));
            m.entries << small << big;
        } else {
            m.entries << e;
        }
    }
}

Manifest loadManifests(const QStringList &files)
{
    Manifest all;
    for (const QString &f : files) {
        QFile file(f);
        if (!file.open(QIODevice::ReadOnly)) {
            all.errors << f + QStringLiteral(": cannot be read");
            continue;
        }
        parseManifest(QString::fromUtf8(file.readAll()), QFileInfo(f).fileName(), all);
    }
    // One file per path: the first line wins; a later line that asks for something else is
    // reported, an identical one is silently dropped.
    Manifest out;
    out.errors = all.errors;
    QHash<QString, int> seen;
    for (const Entry &e : qAsConst(all.entries)) {
        const auto it = seen.constFind(e.path);
        if (it != seen.constEnd()) {
            // seen maps each kept path to its index in out.entries.
            const Entry &first = out.entries.at(*it);
            // Only sizes are compared, so a later line that differs just in colour, glyph or
            // buttons is dropped without a warning.
            if (first.size != e.size)
                out.warnings << e.origin + QStringLiteral(": %1 already given at %2; that one is kept").arg(e.path, first.origin);
            continue;
        }
        seen.insert(e.path, out.entries.size());
        out.entries << e;
    }
    // Colours last, in a fixed order, so that they are distinct across all manifests.
    QList<QRgb> taken;
    // Colours given explicitly are reserved first, so generated ones avoid them.
    for (const Entry &e : qAsConst(out.entries))
        if (e.colour.isValid())
            taken << e.colour.rgb();
    for (Entry &e : out.entries)
        if (!e.colour.isValid())
            e.colour = colourFor(e.path.section(QLatin1Char('/'), -1) + e.path, taken);
    return out;
}

} // namespace picgen
