/*
 * Tests the picgen manifest parser and renderer. Table rows feed one manifest line at a time to
 * parseManifest and check the paths, sizes and button counts of the entries it makes. For a bad
 * line, they check that it gives exactly one error carrying its file and line, and that the good
 * line after it is still kept. Other tests load two manifest files from disk to check duplicate
 * handling, and draw 2000 colours through colourFor with one shared taken list. The last two
 * render a picture and a click and read their pixels and bytes back.
 */
#include "Manifest.h"
#include "Render.h"

#include <QtTest>

using namespace picgen;

class TestManifest : public QObject
{
    Q_OBJECT
private slots:
    void parsesLines_data();
    void parsesLines();
    void refusesBadLines_data();
    void refusesBadLines();
    void firstOfDuplicatePathWins();
    void coloursAreDistinct();
    void drawsColourGlyphAndButtons();
    void clickIsAValidWave();
};

void TestManifest::parsesLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QList<QSize>>("sizes");
    QTest::addColumn<int>("buttons");

    QTest::newRow("plain") << "resources/images3840_2160/ToolBar/hid_appIcon.png 56x56"
                           << QStringList{"resources/images3840_2160/ToolBar/hid_appIcon.png"}
                           << QList<QSize>{QSize(56, 56)} << 0;
    // "{set}" expands to two entries: the images1920_1080 one at the given size, and the
    // images3840_2160 one at twice it when no large= is given (10x20 becomes 20x40).
    QTest::newRow("both sets, default large") << "Resources/{set}/A/x.png 10x20"
        << QStringList{"Resources/images1920_1080/A/x.png", "Resources/images3840_2160/A/x.png"}
        << QList<QSize>{QSize(10, 20), QSize(20, 40)} << 0;
    QTest::newRow("both sets, given large") << "qrc:Widgetry/images/{set}/y.png 56x56 large=56x56  # same size"
        << QStringList{"qrc:Widgetry/images/images1920_1080/y.png", "qrc:Widgetry/images/images3840_2160/y.png"}
        << QList<QSize>{QSize(56, 56), QSize(56, 56)} << 0;
    QTest::newRow("buttons and colour") << "a/b.png 100x50 colour=#123456 button=0,0,10,10,next button=5,5,5,5"
        << QStringList{"a/b.png"} << QList<QSize>{QSize(100, 50)} << 2;
    // A sound's duration is kept in the size, as width with height 1: "80ms" gives QSize(80, 1).
    QTest::newRow("sound") << "Resources/audio/click.wav 80ms" << QStringList{"Resources/audio/click.wav"}
        << QList<QSize>{QSize(80, 1)} << 0;
    // A blank or comment-only line yields no entry and no error.
    QTest::newRow("comment only") << "   # nothing here" << QStringList{} << QList<QSize>{} << 0;
}

void TestManifest::parsesLines()
{
    QFETCH(QString, line);
    QFETCH(QStringList, paths);
    QFETCH(QList<QSize>, sizes);
    QFETCH(int, buttons);
    Manifest m;
    parseManifest(line, "t.manifest", m);
    QVERIFY2(m.errors.isEmpty(), qPrintable(m.errors.join('\n')));
    QCOMPARE(m.entries.size(), paths.size());
    for (int i = 0; i < paths.size(); ++i) {
        QCOMPARE(m.entries[i].path, paths[i]);
        QCOMPARE(m.entries[i].size, sizes[i]);
        QCOMPARE(m.entries[i].buttons.size(), buttons);
    }
}

void TestManifest::refusesBadLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("no size") << "a.png";
    QTest::newRow("bad size") << "a.png 10by10";
    QTest::newRow("zero size") << "a.png 0x10";
    QTest::newRow("absolute") << "/etc/a.png 10x10";
    QTest::newRow("parent folder") << "a/../../b.png 10x10";
    QTest::newRow("backslash") << "a\\b.png 10x10";
    QTest::newRow("sound without ms") << "a.wav 10x10";
    QTest::newRow("unknown option") << "a.png 10x10 shade=1";
    QTest::newRow("short button") << "a.png 10x10 button=1,2,3";
    QTest::newRow("bad colour") << "a.png 10x10 colour=blue";
    QTest::newRow("empty qrc name") << "qrc:/a.png 10x10";
}

void TestManifest::refusesBadLines()
{
    QFETCH(QString, line);
    Manifest m;
    // The good line after each bad one shows both that the error names the bad line
    // ("t.manifest:1") and that parsing goes on past it.
    parseManifest(line + "\nok.png 4x4\n", "t.manifest", m);
    QCOMPARE(m.errors.size(), 1);
    QVERIFY2(m.errors[0].startsWith("t.manifest:1"), qPrintable(m.errors[0]));
    // The good line after it is kept.
    QCOMPARE(m.entries.size(), 1);
    QCOMPARE(m.entries[0].path, QString("ok.png"));
}

void TestManifest::firstOfDuplicatePathWins()
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.manifest"), b = dir.filePath("b.manifest");
    QFile fa(a), fb(b);
    QVERIFY(fa.open(QIODevice::WriteOnly) && fb.open(QIODevice::WriteOnly));
    fa.write("x/p.png 10x10\n");
    fb.write("x/p.png 10x10\nx/p.png 20x20\n");
    fa.close();
    fb.close();
    // a and b are loaded in that order. b repeats a's path once at the same size and once at
    // 20x20, yet only one entry is kept, at a's 10x10.
    const Manifest m = loadManifests({a, b});
    QCOMPARE(m.entries.size(), 1);
    QCOMPARE(m.entries[0].size, QSize(10, 10));
    QCOMPARE(m.warnings.size(), 1);   // only the differing one is worth a word
}

void TestManifest::coloursAreDistinct()
{
    // Paths chosen freely: even when two hash to the same hue every picture keeps its own colour.
    QList<QRgb> taken;
    // taken is the same list on every call, so each call can see the colours already handed out;
    // distinctness is judged on rgb() values.
    QSet<QRgb> seen;
    for (int i = 0; i < 2000; ++i)
        seen.insert(colourFor(QString("p/%1.png").arg(i), taken).rgb());
    QCOMPARE(seen.size(), 2000);
}

void TestManifest::drawsColourGlyphAndButtons()
{
    Manifest m;
    parseManifest("g/step.png 200x100 colour=#204080 button=10,60,80,30,next", "t", m);
    QCOMPARE(m.entries.size(), 1);
    const QImage img = renderPicture(m.entries[0]);
    QCOMPARE(img.size(), QSize(200, 100));
    // Pixels one in from opposite corners lie away from both the centred glyph and the button, so
    // they show the flat colour.
    QCOMPARE(img.pixelColor(1, 1), QColor("#204080"));
    QCOMPARE(img.pixelColor(198, 98), QColor("#204080"));
    // The glyph shows in the middle: some pixels there differ from the flat colour.
    int ink = 0;
    // The window x 80..119, y 30..59 is the middle of the 200x100 picture; more than 10 pixels
    // unlike the background count as a drawn glyph.
    for (int x = 80; x < 120; ++x)
        for (int y = 30; y < 60; ++y)
            ink += img.pixelColor(x, y) != QColor("#204080");
    QVERIFY(ink > 10);
    // The button's face differs from the background near its top edge, not outside it.
    QVERIFY(img.pixelColor(50, 63) != QColor("#204080"));
    QCOMPARE(img.pixelColor(50, 57), QColor("#204080"));
}

void TestManifest::clickIsAValidWave()
{
    const QByteArray wav = renderClick(80);
    QVERIFY(wav.startsWith("RIFF"));
    QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
    // 44 header bytes plus 80 ms of 16-bit mono samples: 44100 * 80 / 1000 = 3528 samples, or 7056
    // bytes, for 7100 in all.
    QCOMPARE(wav.size(), 44 + 44100 * 80 / 1000 * 2);
    // The RIFF size field at offset 4 counts every byte after the first 8.
    QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 4), quint32(wav.size() - 8));
    // Not silent.
    QVERIFY(qAbs(qFromLittleEndian<qint16>(wav.constData() + 44 + 2 * 10)) > 1000);
}

QTEST_MAIN(TestManifest)
#include "tst_manifest.moc"
