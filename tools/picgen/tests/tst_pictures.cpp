// Checks what the build wrote: every manifest entry exists and loads at its size, and every
// picture or sound path that our sources name is written by some manifest.
#include "Manifest.h"

#include <QtTest>

using namespace picgen;

// TW_SOURCE_DIR is pasted next to a string literal, so it must itself be one. The manifests are
// every *.manifest file in this folder.
static QString manifestDir() { return QStringLiteral(TW_SOURCE_DIR "/resources/pictures"); }

// Files load in name order, and that order decides which entry wins when two manifests name the
// same path, since the first one is kept.
static Manifest allManifests()
{
    QDir d(manifestDir());
    QStringList files;
    for (const QString &f : d.entryList({"*.manifest"}, QDir::Files, QDir::Name))
        files << d.filePath(f);
    return loadManifests(files);
}

// Where the build put an entry: qrc entries under the resource folder at their qrcPath, all others
// under the application folder at their manifest path.
static QString fileOf(const Entry &e)
{
    return e.isQrc() ? QStringLiteral(TW_PICTURES_QRC_DIR "/") + e.qrcPath()
                     : QStringLiteral(TW_BIN_DIR "/") + e.path;
}

// How a program names the entry: "/<path>" below the application folder, ":/<path>" in resources.
static QString runtimeName(const QString &indexPath)
{
    // For example, "qrc:Widgetry/images/y.png" becomes ":/Widgetry/images/y.png" and "a/b.png"
    // becomes "/a/b.png".
    return indexPath.startsWith("qrc:") ? ":/" + indexPath.mid(4) : "/" + indexPath;
}

struct Literal {
    QString text;
    QString where;
};

// String literals of our own sources that name a picture or a sound.
static QList<Literal> pictureLiterals()
{
    // str matches one double-quoted literal on a single line, allowing backslash escapes, and
    // captures its text without the quotes. pic needs the text to end in one of these extensions,
    // in any case.
    static const QRegularExpression str(QStringLiteral("\"((?:[^\"\\\\\\n]|\\\\.)*)\""));
    static const QRegularExpression pic(QStringLiteral("\\.(png|jpe?g|ico|gif|wav)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    QList<Literal> out;
    const QString root = QStringLiteral(TW_SOURCE_DIR);
    for (const char *top : {"app", "libs", "modules", "plugins", "launchers", "platform", "tools"}) {
        QDirIterator it(root + "/" + top, {"*.cpp", "*.h", "*.qml"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            // The path relative to the source root, used both for the folders skipped below and
            // for the location reported with each literal.
            const QString rel = file.mid(root.size() + 1);
            // Tests and the test kit name made-up files on purpose; the generator names none of the product's.
            if (rel.contains("/tests/") || rel.startsWith("tools/picgen/") || rel.startsWith("tools/testkit/"))
                continue;
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
            for (int i = 0; i < lines.size(); ++i) {
                const QString trimmed = lines[i].trimmed();
                // Only whole lines that start as a comment or a block-comment body are skipped; a
                // literal after code on the same line is still collected.
                if (trimmed.startsWith("//") || trimmed.startsWith("*"))
                    continue;
                auto matches = str.globalMatch(lines[i]);
                while (matches.hasNext()) {
                    const QString text = matches.next().captured(1);
                    if (pic.match(text).hasMatch())
                        out << Literal{text, QStringLiteral("%1:%2").arg(rel).arg(i + 1)};
                }
            }
        }
    }
    return out;
}

// The literal as a pattern over runtime names: "%1"-style arguments stand for anything; a
// bare name must match a whole last path part, a piece that starts with "_" or "." the end.
static QRegularExpression patternOf(const QString &literal)
{
    QString re;
    // Each "%N" argument becomes ".*" and the rest is escaped: "img_%1.png" gives "img_.*\.png".
    const QStringList parts = literal.split(QRegularExpression("%\\d+"));
    for (int i = 0; i < parts.size(); ++i) {
        if (i)
            re += ".*";
        re += QRegularExpression::escape(parts[i]);
    }
    // ":/" literals must match from the start of a name, and ones starting with "/", "%", "_" or
    // "." may match any tail. Any other must start at a "/" or at the name's start, so "x.png"
    // matches "/a/x.png" but not "/a/bx.png".
    if (literal.startsWith(":/"))
        re = "^" + re;
    else if (literal.startsWith('/') || literal.startsWith('%') || literal.startsWith('_') || literal.startsWith('.'))
        re = re;
    else
        re = "(^|/)" + re;
    return QRegularExpression(re + "$");
}

class TestPictures : public QObject
{
    Q_OBJECT
private slots:
    void manifestsAreClean();
    void everyEntryLoads();
    void sourcesNameOnlyWrittenFiles();
    void guidanceStepsCarryTheirButtons();
};

void TestPictures::manifestsAreClean()
{
    const Manifest m = allManifests();
    QVERIFY2(m.errors.isEmpty(), qPrintable(m.errors.join('\n')));
    QVERIFY2(m.warnings.isEmpty(), qPrintable(m.warnings.join('\n')));
    // A floor on the entry count catches a manifest folder that loads little or nothing.
    QVERIFY(m.entries.size() > 50);
}

void TestPictures::everyEntryLoads()
{
    const Manifest m = allManifests();
    QSet<QRgb> colours;
    for (const Entry &e : m.entries) {
        const QString file = fileOf(e);
        QVERIFY2(QFileInfo::exists(file), qPrintable(file + " is missing (" + e.origin + ")"));
        if (e.isSound()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray head = f.read(12);
            QVERIFY2(head.startsWith("RIFF") && head.endsWith("WAVE"), qPrintable(file));
            continue;
        }
        const QImage img(file);
        QVERIFY2(!img.isNull(), qPrintable(file + " does not load"));
        if (!file.endsWith(".ico"))
            QCOMPARE(img.size(), e.size);
        if (file.endsWith(".png")) {
            // Pixel (0, 0) of each PNG holds its entry's colour. Comparing the set of colours with
            // the number of PNG entries below checks that no two PNG entries share one.
            QCOMPARE(img.pixelColor(0, 0).rgb(), e.colour.rgb());
            colours.insert(e.colour.rgb());
        }
    }
    QCOMPARE(colours.size(), int(std::count_if(m.entries.begin(), m.entries.end(), [](const Entry &e) {
                 return e.path.endsWith(".png");
             })));

    // The index the build wrote lists exactly the manifests' entries.
    QFile index(QStringLiteral(TW_PICTURES_QRC_DIR "/pictures.index"));
    QVERIFY(index.open(QIODevice::ReadOnly));
    // Both lists are sorted before comparing, so order does not matter but missing, extra or
    // repeated paths do.
    QStringList listed = QString::fromUtf8(index.readAll()).split('\n', Qt::SkipEmptyParts);
    QStringList expected;
    for (const Entry &e : m.entries)
        expected << e.path;
    listed.sort();
    expected.sort();
    QCOMPARE(listed, expected);
}

void TestPictures::sourcesNameOnlyWrittenFiles()
{
    const Manifest m = allManifests();
    QStringList names;
    for (const Entry &e : m.entries)
        names << runtimeName(e.path);
    QStringList missing;
    for (const Literal &l : pictureLiterals()) {
        const QRegularExpression re = patternOf(l.text);
        bool found = false;
        // names[i] belongs to m.entries[i], as both were built in the same order. The search goes
        // on past a matching image that does not load, and ends at the first match that is a sound
        // or a loadable picture.
        for (int i = 0; i < names.size() && !found; ++i) {
            if (re.match(names[i]).hasMatch()) {
                const Entry &e = m.entries[i];
                found = e.isSound() || !QImage(fileOf(e)).isNull();
            }
        }
        if (!found)
            missing << l.where + ": \"" + l.text + "\"";
    }
    QVERIFY2(missing.isEmpty(), qPrintable("not written by any manifest:\n" + missing.join('\n')));
}

void TestPictures::guidanceStepsCarryTheirButtons()
{
    // The overlay takes clicks on the step pictures' buttons: they must be drawn where it looks.
    struct Step { const char *name; QRect next; QRect quit; };
    // The rectangles are given by two corners, so QRect(QPoint(0, 175), QPoint(120, 215)) covers x
    // 0..120 and y 175..215. A default QRect() is null and marks a step that has no quit button.
    const Step steps[] = {
        {"hid_guidance_setp1.png", QRect(QPoint(0, 175), QPoint(120, 215)), QRect(QPoint(144, 175), QPoint(264, 215))},
        {"hid_guidance_setp2.png", QRect(QPoint(120, 137), QPoint(240, 177)), QRect()},
        {"hid_guidance_setp3.png", QRect(QPoint(0, 151), QPoint(120, 191)), QRect()},
    };
    for (const Step &s : steps) {
        const QImage img(QStringLiteral(TW_BIN_DIR "/resources/images3840_2160/KGuidanceUI/") + s.name);
        QVERIFY2(!img.isNull(), s.name);
        // The background is read from the top-right pixel, which none of these buttons cover.
        const QColor bg = img.pixelColor(img.width() - 1, 0);
        for (const QRect &r : {s.next, s.quit}) {
            if (r.isNull())
                continue;
            // As in the manifest test, a point three pixels inside the button's top edge must
            // differ from the background, and one three pixels above it must match it.
            QVERIFY2(img.pixelColor(r.center().x(), r.top() + 3) != bg, s.name);
            QCOMPARE(img.pixelColor(r.center().x(), r.top() - 3), bg);
        }
    }
}

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
