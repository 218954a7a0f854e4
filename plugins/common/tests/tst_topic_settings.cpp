/*
 * Tests the topic colour settings: where the JSON file lives, how load reads the Topic section
 * with fallbacks, how save merges into an existing file, the default colour and palette, and the
 * screen-scaled size records. init deletes the file before every test, so each test starts without
 * one. writeFile and readFile use the same path the singleton uses. The singleton is shared by all
 * tests, so these checks expect load to read the file anew on every call.
 */
#include "TopicSettings.h"

#include <QtTest>

class TestTopicSettings : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void withoutFileGivesDefaultsAndSaveCreatesNothing();
    void loadReadsTheTopicSection_data();
    void loadReadsTheTopicSection();
    void saveKeepsOtherSections();
    void defaultsAndPalette();
    void sizeRecordsScaleWithTheScreen_data();
    void sizeRecordsScaleWithTheScreen();

private:
    void writeFile(const QByteArray &text);
    QJsonObject readFile();
};

// Removing the file and recreating its folder leaves each test with a missing file in an existing
// directory, so writeFile can still open it for writing.
void TestTopicSettings::init()
{
    QFile::remove(TopicSettings::settingsFilePath());
    QDir().mkpath(QFileInfo(TopicSettings::settingsFilePath()).absolutePath());
}

// Writes raw bytes, so data rows can hand over broken JSON or JSON that is not an object.
void TestTopicSettings::writeFile(const QByteArray &text)
{
    QFile f(TopicSettings::settingsFilePath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// A missing file or unparsable text gives an empty object.
QJsonObject TestTopicSettings::readFile()
{
    QFile f(TopicSettings::settingsFilePath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Without a file, load overwrites the caller's values (red and -1 here) with opaque black and 20.
// save returns false and does not create the file.
void TestTopicSettings::withoutFileGivesDefaultsAndSaveCreatesNothing()
{
    // The file lies in the product configuration folder below the test's own data home.
    QVERIFY(TopicSettings::settingsFilePath().startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
    QVERIFY(TopicSettings::settingsFilePath().endsWith("/Veyra/Tarnwell/config/KSettingParas.json"));
    QColor c(Qt::red);
    int t = -1;
    TopicSettings::getInstance()->load(c, t);
    QCOMPARE(c, QColor(0, 0, 0, 255));
    QCOMPARE(t, 20);
    QVERIFY(!TopicSettings::getInstance()->save(QColor("#2196F3"), 35));
    QVERIFY(!QFile::exists(TopicSettings::settingsFilePath()));
}

// Values are JSON strings. A missing key keeps its fallback: 0 for a component, 20 for
// transparency. A key that is present but not numeric text, such as "abc" or the JSON number 50,
// reads as 0. Components are clamped, so 300 becomes 255 and -5 becomes 0. Unreadable JSON, a
// top-level array or a Topic that is not an object give black and 20.
void TestTopicSettings::loadReadsTheTopicSection_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("transparent");
    QTest::newRow("red only") << QByteArray(R"({"Topic":{"TopicColor_Red":"255"}})") << QColor(255, 0, 0) << 20;
    QTest::newRow("all four") << QByteArray(R"({"Topic":{"TopicColor_Red":"33","TopicColor_Green":"150","TopicColor_Blue":"243","TopicTransparent":"35"}})")
                              << QColor(33, 150, 243) << 35;
    QTest::newRow("not a number") << QByteArray(R"({"Topic":{"TopicColor_Red":"abc","TopicColor_Green":"12","TopicTransparent":"x"}})")
                                  << QColor(0, 12, 0) << 0;
    QTest::newRow("number instead of text") << QByteArray(R"({"Topic":{"TopicColor_Blue":200,"TopicTransparent":50}})")
                                            << QColor(0, 0, 0) << 0;
    QTest::newRow("components out of range are kept within 0..255")
        << QByteArray(R"({"Topic":{"TopicColor_Red":"300","TopicColor_Green":"-5","TopicColor_Blue":"7"}})")
        << QColor(255, 0, 7) << 20;
    QTest::newRow("broken json") << QByteArray("{\"Topic\":") << QColor(0, 0, 0) << 20;
    QTest::newRow("array") << QByteArray("[1,2]") << QColor(0, 0, 0) << 20;
    QTest::newRow("topic is a string") << QByteArray(R"({"Topic":"blue"})") << QColor(0, 0, 0) << 20;
}

// Whatever the file holds, the colour must come back valid and fully opaque.
void TestTopicSettings::loadReadsTheTopicSection()
{
    QFETCH(QByteArray, file);
    QFETCH(QColor, colour);
    QFETCH(int, transparent);
    writeFile(file);
    QColor c;
    int t = -1;
    TopicSettings::getInstance()->load(c, t);
    QVERIFY(c.isValid());
    QCOMPARE(c, colour);
    QCOMPARE(c.alpha(), 255);
    QCOMPARE(t, transparent);
}

// Save rewrites the four topic keys as decimal text: #2196F3 becomes 33, 150 and 243, and 35 stays
// 35. The Other section and the unknown Extra key must survive.
void TestTopicSettings::saveKeepsOtherSections()
{
    writeFile(R"({"Other":{"k":"v"},"Topic":{"TopicColor_Red":"1","Extra":"e"}})");
    QVERIFY(TopicSettings::getInstance()->save(QColor("#2196F3"), 35));
    const QJsonObject o = readFile();
    QCOMPARE(o.value("Other").toObject().value("k").toString(), QString("v"));
    const QJsonObject topic = o.value("Topic").toObject();
    QCOMPARE(topic.value("TopicColor_Red").toString(), QString("33"));
    QCOMPARE(topic.value("TopicColor_Green").toString(), QString("150"));
    QCOMPARE(topic.value("TopicColor_Blue").toString(), QString("243"));
    QCOMPARE(topic.value("TopicTransparent").toString(), QString("35"));
    QCOMPARE(topic.value("Extra").toString(), QString("e"));
    // And it reads back.
    QColor c;
    int t = 0;
    TopicSettings::getInstance()->load(c, t);
    QCOMPARE(c, QColor("#2196F3"));
    QCOMPARE(t, 35);
}

// getDefault ignores the file, which holds red and 90, and returns black and 20. The palette has
// 18 entries, starting at black, with the settings title bar's green #36c681 at index 10.
void TestTopicSettings::defaultsAndPalette()
{
    writeFile(R"({"Topic":{"TopicColor_Red":"255","TopicTransparent":"90"}})");
    QColor c;
    int t = 0;
    TopicSettings::getInstance()->getDefault(c, t);
    QCOMPARE(c, QColor("#000000"));
    QCOMPARE(t, 20);
    const QStringList colours = TopicSettings::getInstance()->getColorList();
    QCOMPARE(colours.size(), 18);
    QCOMPARE(colours.first(), QString("#000000"));
    QCOMPARE(colours.at(10), QString("#36c681"));
    QCOMPARE(colours.last(), QString("#607D8A"));
}

// At 3840x2160 every value is exactly double its 1920x1080 value; for example, setting width 800
// becomes 1600 and the topic colour group height 210 becomes 420.
void TestTopicSettings::sizeRecordsScaleWithTheScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QList<int>>("setting");
    QTest::addColumn<QList<int>>("topic");
    QTest::newRow("1920x1080") << QSize(1920, 1080) << QList<int>{12, 800, 520, 14, 4, 50, 14, 90, 40, 24}
                               << QList<int>{14, 4, 210, 102, 58, 58, 100, 40};
    QTest::newRow("3840x2160") << QSize(3840, 2160) << QList<int>{24, 1600, 1040, 28, 8, 100, 28, 180, 80, 48}
                               << QList<int>{28, 8, 420, 204, 116, 116, 200, 80};
}

void TestTopicSettings::sizeRecordsScaleWithTheScreen()
{
    QFETCH(QSize, screen);
    QFETCH(QList<int>, setting);
    QFETCH(QList<int>, topic);
    const SettingWidgetParas s = SettingWidgetParas::forScreen(screen.width(), screen.height());
    // The field order here must match the column order of the data rows.
    QCOMPARE((QList<int>{s.nShadowMargin, s.nWidth, s.nHeight, s.nTabFontSize, s.nRadius, s.nTitleHeight,
                         s.nFontSize, s.nTabWidth, s.nTabHeight, s.nInset}), setting);
    const TopicWidgetParas p = TopicWidgetParas::forScreen(screen.width(), screen.height());
    QCOMPARE((QList<int>{p.nFontSize, p.nRadius, p.nColorGroupHeight, p.nTransparentGroupHeight,
                         p.nColorButtonWidth, p.nColorButtonHeight, p.nDefaultButtonWidth, p.nDefaultButtonHeight}), topic);
}

QTEST_MAIN(TestTopicSettings)
#include "tst_topic_settings.moc"
