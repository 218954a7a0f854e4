// The guidance store on a 1920x1080 screen: step geometry, picture paths, the text bar points
// of a guidance request and the "tipenable" switch in its file.
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QScreen>

#include "GuidanceParas.h"

namespace {

// Creates the folder first, since the settings folder is removed before each test. A failed open
// makes QVERIFY return from this helper only, so the test goes on and fails in its own checks.
void writeText(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// An unreadable file, text that is not JSON, or a top-level array all read as an empty object,
// which then differs from any expected content.
QJsonObject readObject(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

QByteArray request(const QJsonObject &extra)
{
    return QJsonDocument(QJsonObject{{"Category", "Sticker"}, {"Extra", extra}}).toJson(QJsonDocument::Compact);
}

} // namespace

class TestGuidanceParas : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void stepGeometry_data();
    void stepGeometry();
    void picturePaths();
    void picturePathsInAnyFolder_data();
    void picturePathsInAnyFolder();
    void stepPicturesShowTheirButtons_data();
    void stepPicturesShowTheirButtons();
    void carouselMetrics();
    void parse_data();
    void parse();
    void getTipEnable_data();
    void getTipEnable();
    void setTipEnableKeepsOtherMembers();
    void setTipEnableOnFileWithoutObject();
    void setTipEnableCreatesMissingFile();
    void setTipEnableLeavesUnreadableFileAlone();

private:
    QString m_strFile;
};

void TestGuidanceParas::initTestCase()
{
    // Every expected size and point below assumes this 1920x1080 primary screen.
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1920, 1080));
    m_strFile = GuidanceParas::configFilePath();
    // The product's configuration folder under the test's own data folder.
    QVERIFY2(m_strFile.startsWith(qEnvironmentVariable("XDG_DATA_HOME")), qPrintable(m_strFile));
    QVERIFY(m_strFile.endsWith("/Veyra/Tarnwell/config/guidanceparas.json"));
    // getInstance hands back one object per step number: the same pointer for the same number and
    // a different one for another number.
    QCOMPARE(GuidanceParas::getInstance(1), GuidanceParas::getInstance(1));
    QVERIFY(GuidanceParas::getInstance(1) != GuidanceParas::getInstance(2));
}

// Every test starts with no settings folder at all, and cleanup removes whatever the test wrote.
void TestGuidanceParas::init() { QDir(QFileInfo(m_strFile).absolutePath()).removeRecursively(); }

void TestGuidanceParas::cleanup() { init(); }

void TestGuidanceParas::stepGeometry_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QRect>("next");
    QTest::addColumn<QRect>("quit");
    // QRect(QPoint, QPoint) includes both corners, so step 1's next area spans x 0..120 and y
    // 175..215, which is 121 by 41 pixels. Only step 1 has a quit area and a box 30 pixels taller
    // than its picture.
    QTest::newRow("1") << 1 << QSize(424, 225) << QSize(424, 255) << QRect(QPoint(0, 175), QPoint(120, 215))
                       << QRect(QPoint(144, 175), QPoint(264, 215));
    QTest::newRow("2") << 2 << QSize(408, 224) << QSize(408, 224) << QRect(QPoint(120, 137), QPoint(240, 177))
                       << QRect(QPoint(-1, -1), QPoint(-1, -1));
    QTest::newRow("3") << 3 << QSize(525, 199) << QSize(525, 199) << QRect(QPoint(0, 151), QPoint(120, 191))
                       << QRect(QPoint(-1, -1), QPoint(-1, -1));
    // A step outside 1..3 gets empty sizes and a null next area but keeps the no-quit marker.
    QTest::newRow("outside 1-3: empty") << 7 << QSize() << QSize() << QRect(QPoint(), QPoint())
                                        << QRect(QPoint(-1, -1), QPoint(-1, -1));
}

void TestGuidanceParas::stepGeometry()
{
    QFETCH(int, step);
    QFETCH(QSize, image);
    QFETCH(QSize, box);
    QFETCH(QRect, next);
    QFETCH(QRect, quit);
    const StepGeometry g = GuidanceParas::getInstance(step)->getStepGeometry();
    QCOMPARE(g.imageSize, image);
    QCOMPARE(g.boxSize, box);
    QCOMPARE(QRect(g.nextTopLeft, g.nextBottomRight), next);
    QCOMPARE(QRect(g.quitTopLeft, g.quitBottomRight), quit);
}

void TestGuidanceParas::picturePaths()
{
    // Pictures come from the 3840x2160 folder beside the executable, and each path must also load
    // as an image.
    const QString dir = QCoreApplication::applicationDirPath() + "/resources/images3840_2160/KGuidanceUI/";
    for (int step = 1; step <= 3; ++step) {
        const StepImages images = GuidanceParas::getInstance(step)->getStepImages();
        // The file names spell "setp".
        QCOMPARE(images.strStepImage, dir + QString("hid_guidance_setp%1.png").arg(step));
        QCOMPARE(images.strUncheckedImage, dir + "hid_guidance_uncheck.png");
        QCOMPARE(images.strCheckedImage, dir + "hid_guidance_checked.png");
        for (const QString &path : {images.strStepImage, images.strUncheckedImage, images.strCheckedImage})
            QVERIFY2(!QImage(path).isNull(), qPrintable(path));
    }
    const CarouselParas c = GuidanceParas::getInstance(1)->getCarouselParas();
    // The strip shows its second entry first, so the guide plays hid_step_1 .. hid_step_4.
    QCOMPARE(c.lstImages, (QStringList{dir + "hid_step_4.png", dir + "hid_step_1.png", dir + "hid_step_2.png",
                                       dir + "hid_step_3.png"}));
    QCOMPARE(c.strUncheckedDot, dir + "hid_unchecked.png");
    QCOMPARE(c.strCheckedDot, dir + "hid_checked.png");
    QCOMPARE(c.strWindowIcon, QCoreApplication::applicationDirPath() + "/Tarnwell.ico");
    // The window icon sits beside the executable, not in the picture folder.
    for (const QString &path : c.lstImages + QStringList{c.strUncheckedDot, c.strCheckedDot, c.strWindowIcon})
        QVERIFY2(!QImage(path).isNull(), qPrintable(path));
}

// Folder names are taken as they are, "%1"-like text included.
void TestGuidanceParas::picturePathsInAnyFolder_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<int>("step");
    QTest::newRow("plain") << "/opt/tarnwell" << 2;
    QTest::newRow("percent one") << "/opt/a%1b" << 1;
    QTest::newRow("percent two") << "/home/x/%2 copy" << 3;
    QTest::newRow("both") << "/srv/%1%2%L1" << 2;
}

void TestGuidanceParas::picturePathsInAnyFolder()
{
    QFETCH(QString, dir);
    QFETCH(int, step);
    // stepImagesFor builds the paths from any given folder, not from the running application's
    // directory.
    const StepImages images = GuidanceParas::stepImagesFor(dir, step);
    const QString folder = dir + "/resources/images3840_2160/KGuidanceUI/";
    // The expected path is joined with +, not arg(), so the expectation itself keeps any
    // placeholder-like text as it is.
    QCOMPARE(images.strStepImage, folder + "hid_guidance_setp" + QString::number(step) + ".png");
    QCOMPARE(images.strUncheckedImage, folder + "hid_guidance_uncheck.png");
    QCOMPARE(images.strCheckedImage, folder + "hid_guidance_checked.png");
}

void TestGuidanceParas::stepPicturesShowTheirButtons_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("quitButton");
    QTest::newRow("1: next and quit") << 1 << true;
    QTest::newRow("2: next") << 2 << false;
    QTest::newRow("3: next") << 3 << false;
}

void TestGuidanceParas::stepPicturesShowTheirButtons()
{
    // The picture carries the buttons the teacher clicks: drawn exactly over the click areas,
    // in a colour of their own.
    QFETCH(int, step);
    QFETCH(bool, quitButton);
    GuidanceParas *p = GuidanceParas::getInstance(step);
    const StepGeometry g = p->getStepGeometry();
    // scaled() without an aspect mode stretches to exactly imageSize, so the click areas'
    // coordinates apply directly to the picture's pixels.
    const QImage image = QImage(p->getStepImages().strStepImage).scaled(g.imageSize);
    QCOMPARE(image.size(), g.imageSize);
    // The background is sampled 3 pixels in from the top-right corner, away from every click area.
    const QColor background = image.pixelColor(g.imageSize.width() - 3, 3);
    QList<QRect> areas{QRect(g.nextTopLeft, g.nextBottomRight)};
    if (quitButton)
        areas << QRect(g.quitTopLeft, g.quitBottomRight);
    for (const QRect &area : areas) {
        // For step 1's next area these are (3, 185), (117, 205) and (60, 178), all a few pixels
        // inside its edges.
        for (const QPoint &inside : {QPoint(area.left() + 3, area.top() + 10), QPoint(area.right() - 3, area.bottom() - 10),
                                     QPoint(area.center().x(), area.top() + 3)})
            QVERIFY2(image.pixelColor(inside) != background, qPrintable(QString("%1,%2").arg(inside.x()).arg(inside.y())));
        // Just outside the area: for the same area, (123, 175) to the right of the top-right
        // corner and (2, 218) below the bottom-left one.
        for (const QPoint &outside : {area.topRight() + QPoint(3, 0), area.bottomLeft() + QPoint(2, 3)})
            QCOMPARE(image.pixelColor(outside), background);
    }
}

void TestGuidanceParas::carouselMetrics()
{
    // The 1000x640 background with a 12-pixel shadow margin on each side makes up the 1024x664
    // guide window.
    const CarouselParas c = GuidanceParas::getInstance(2)->getCarouselParas();
    QCOMPARE((QList<int>{c.nWidth, c.nHeight, c.nShadowMargin, c.nImageWidth, c.nImageHeight, c.nDotWidth,
                         c.nDotHeight, c.nRadius, c.nFontSize, c.nRowHeight, c.nButtonWidth, c.nButtonHeight}),
             (QList<int>{1000, 640, 12, 945, 510, 16, 16, 4, 14, 64, 103, 32}));
}

void TestGuidanceParas::parse_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QPoint>("left");
    QTest::addColumn<QPoint>("right");
    // Values planted before each row; a parse that fails must leave them untouched.
    const QPoint keptLeft(11, 22);
    const QPoint keptRight(33, 44);
    QTest::newRow("all four") << request({{"cutTextBarLeftX", 600}, {"cutTextBarLeftY", 700},
                                          {"cutTextBarRightX", 1300}, {"cutTextBarRightY", 720}})
                              << true << QPoint(600, 700) << QPoint(1300, 720);
    // A parse that succeeds sets all four coordinates and sets the missing ones to 0, as right (0,
    // 0) shows here.
    QTest::newRow("left x only") << request({{"cutTextBarLeftX", 40}}) << true << QPoint(40, 0) << QPoint(0, 0);
    // Only whole numbers count: 12.5 and the text "7" both read as 0.
    QTest::newRow("fraction reads 0") << request({{"cutTextBarRightX", 5}, {"cutTextBarRightY", 12.5}}) << true
                                      << QPoint(0, 0) << QPoint(5, 0);
    QTest::newRow("text value reads 0") << request({{"cutTextBarLeftX", "7"}, {"cutTextBarLeftY", 3}}) << true
                                        << QPoint(0, 3) << QPoint(0, 0);
    QTest::newRow("not JSON") << QByteArray("cutTextBarLeftX=1") << false << keptLeft << keptRight;
    QTest::newRow("empty text") << QByteArray() << false << keptLeft << keptRight;
    QTest::newRow("no Extra") << QByteArray("{\"cutTextBarLeftX\": 5}") << false << keptLeft << keptRight;
    // An Extra object with no members fails just like a missing one.
    QTest::newRow("empty Extra") << request({}) << false << keptLeft << keptRight;
    QTest::newRow("Extra not an object") << QByteArray("{\"Extra\": 12}") << false << keptLeft << keptRight;
    QTest::newRow("empty object") << QByteArray("{}") << false << keptLeft << keptRight;
}

void TestGuidanceParas::parse()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(QPoint, left);
    QFETCH(QPoint, right);
    GuidanceParas *p = GuidanceParas::getInstance(1);
    // Plants known points and checks that this setup parse itself succeeds.
    QVERIFY(p->parseGuidanceParas(QString::fromUtf8(request({{"cutTextBarLeftX", 11}, {"cutTextBarLeftY", 22},
                                                              {"cutTextBarRightX", 33}, {"cutTextBarRightY", 44}}))));
    QCOMPARE(p->parseGuidanceParas(QString::fromUtf8(text)), ok);
    QPoint l;
    QPoint r;
    p->getCutTextBarPoints(l, r);
    QCOMPARE(l, left);
    QCOMPARE(r, right);
}

void TestGuidanceParas::getTipEnable_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("read");
    QTest::addColumn<bool>("enabled");
    // Any non-zero tipenable under tips reads as set; 2 counts the same as 1.
    QTest::newRow("2 is set") << true << QByteArray("{\"tips\": {\"tipenable\": 2}}") << true << true;
    QTest::newRow("1 is set") << true << QByteArray("{\"tips\": {\"tipenable\": 1}}") << true << true;
    QTest::newRow("0 is not set") << true << QByteArray("{\"tips\": {\"tipenable\": 0}}") << true << false;
    QTest::newRow("no tips section") << true << QByteArray("{\"other\": {\"tipenable\": 1}}") << true << false;
    QTest::newRow("section name is case-sensitive") << true << QByteArray("{\"Tips\": {\"tipenable\": 1}}") << true << false;
    // Text that is not JSON still counts as read, with the flag cleared.
    QTest::newRow("not JSON reads as empty") << true << QByteArray("tipenable=1") << true << false;
    // A missing file leaves the flag as the caller set it.
    QTest::newRow("missing file") << false << QByteArray() << false << true;
}

void TestGuidanceParas::getTipEnable()
{
    QFETCH(bool, present);
    QFETCH(QByteArray, text);
    QFETCH(bool, read);
    QFETCH(bool, enabled);
    if (present)
        writeText(m_strFile, text);
    // Starts true so that the missing-file row can show the flag untouched.
    bool flag = true;
    QCOMPARE(GuidanceParas::getInstance(1)->getTipEnable(flag), read);
    QCOMPARE(flag, enabled);
}

void TestGuidanceParas::setTipEnableKeepsOtherMembers()
{
    // Besides tips, the file holds a second "Tips" section and an array. Writing the switch
    // changes only tips.tipenable and keeps "shown" and both other members.
    writeText(m_strFile, "{\"tips\": {\"tipenable\": 0, \"shown\": 3}, \"Tips\": {\"x\": 1}, \"other\": [1, 2]}");
    GuidanceParas *p = GuidanceParas::getInstance(1);
    QVERIFY(p->setTipEnable(true));
    QJsonObject expected{{"tips", QJsonObject{{"tipenable", 1}, {"shown", 3}}},
                         {"Tips", QJsonObject{{"x", 1}}},
                         {"other", QJsonArray{1, 2}}};
    QCOMPARE(readObject(m_strFile), expected);
    bool flag = false;
    QVERIFY(p->getTipEnable(flag));
    QVERIFY(flag);
    QVERIFY(p->setTipEnable(false));
    expected["tips"] = QJsonObject{{"tipenable", 0}, {"shown", 3}};
    QCOMPARE(readObject(m_strFile), expected);
    QVERIFY(p->getTipEnable(flag));
    QVERIFY(!flag);
}

void TestGuidanceParas::setTipEnableOnFileWithoutObject()
{
    // A file whose top level is an array is replaced by an object holding only the switch.
    writeText(m_strFile, "[1, 2, 3]");
    QVERIFY(GuidanceParas::getInstance(1)->setTipEnable(true));
    QCOMPARE(readObject(m_strFile), (QJsonObject{{"tips", QJsonObject{{"tipenable", 1}}}}));
}

void TestGuidanceParas::setTipEnableCreatesMissingFile()
{
    // Neither the file nor its folder exists: the choice must still last.
    QVERIFY(!QFileInfo::exists(QFileInfo(m_strFile).absolutePath()));
    GuidanceParas *p = GuidanceParas::getInstance(1);
    QVERIFY(p->setTipEnable(true));
    QCOMPARE(readObject(m_strFile), (QJsonObject{{"tips", QJsonObject{{"tipenable", 1}}}}));
    bool flag = false;
    QVERIFY(p->getTipEnable(flag));
    QVERIFY(flag);
    // Removing the file between writes shows that each write recreates it, here storing false as
    // 0.
    QVERIFY(QFile(m_strFile).remove());
    QVERIFY(p->setTipEnable(false));
    QCOMPARE(readObject(m_strFile), (QJsonObject{{"tips", QJsonObject{{"tipenable", 0}}}}));
}

void TestGuidanceParas::setTipEnableLeavesUnreadableFileAlone()
{
    // Something that exists but cannot be read as a file is not replaced.
    QVERIFY(QDir().mkpath(m_strFile + "/inside"));
    // A directory at the file's path makes both setting and reading fail, and the directory
    // survives.
    QVERIFY(!GuidanceParas::getInstance(1)->setTipEnable(true));
    QVERIFY(QFileInfo(m_strFile + "/inside").isDir());
    bool flag = false;
    QVERIFY(!GuidanceParas::getInstance(1)->getTipEnable(flag));
}

QTEST_MAIN(TestGuidanceParas)
#include "tst_gui_guidance_paras.moc"
