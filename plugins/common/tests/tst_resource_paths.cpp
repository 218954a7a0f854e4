/*
 * Checks the resource-path rules in two steps: first the pure ResourcePaths forms with a fixed
 * folder and ratio, table by table, then both base classes against the running application. The
 * image set depends on the ratio cut toward zero, so only ratios of 2 or more pick the large set.
 * Names are appended as given, sub-folders included.
 */
#include "BaseObject.h"
#include "BaseWidget.h"
#include "ResourcePaths.h"

#include <QtTest>

class TestResourcePaths : public QObject
{
    Q_OBJECT
private slots:
    void imageSetFollowsTheWholeRatio_data();
    void imageSetFollowsTheWholeRatio();
    void resourceFilePath_data();
    void resourceFilePath();
    void baseClassesUseTheRunningApplication();
};

void TestResourcePaths::imageSetFollowsTheWholeRatio_data()
{
    QTest::addColumn<float>("ratio");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("1.0") << 1.0f << "a.png" << "/app/Resources/images1920_1080/a.png";
    QTest::newRow("1.99") << 1.99f << "a.png" << "/app/Resources/images1920_1080/a.png";
    QTest::newRow("2.0") << 2.0f << "a.png" << "/app/Resources/images3840_2160/a.png";
    QTest::newRow("2.5") << 2.5f << "a.png" << "/app/Resources/images3840_2160/a.png";
    QTest::newRow("below one") << 0.71f << "a.png" << "/app/Resources/images1920_1080/a.png";
    QTest::newRow("sub-folder") << 1.0f << "ToolBar/b.png" << "/app/Resources/images1920_1080/ToolBar/b.png";
}

void TestResourcePaths::imageSetFollowsTheWholeRatio()
{
    QFETCH(float, ratio);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(ResourcePaths::imagePathFor("/app", ratio, name), expected);
}

void TestResourcePaths::resourceFilePath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // An empty name yields the folder with its trailing slash, because the name is appended
    // without any check.
    QTest::newRow("empty") << "" << "/app/Resources/";
    QTest::newRow("tray icon") << "icons/hid_appIcon.png" << "/app/Resources/icons/hid_appIcon.png";
}

void TestResourcePaths::resourceFilePath()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(ResourcePaths::resourceFilePathFor("/app", name), expected);
}

// Uses the live application folder and screen ratio; the class-name checks confirm that both types
// carry their own meta-object rather than their Qt base's.
void TestResourcePaths::baseClassesUseTheRunningApplication()
{
    const QString dir = QCoreApplication::applicationDirPath();
    BaseObject o;
    BaseWidget w;
    QCOMPARE(QString(o.metaObject()->className()), QString("BaseObject"));
    QCOMPARE(QString(w.metaObject()->className()), QString("BaseWidget"));
    // The offscreen screen is smaller than the design: the small set.
    QCOMPARE(o.getImagePath("x.png"), dir + "/Resources/images1920_1080/x.png");
    QCOMPARE(w.getImagePath("x.png"), dir + "/Resources/images1920_1080/x.png");
    QCOMPARE(o.getResourceFilePath(""), dir + "/Resources/");
    QCOMPARE(w.getResourceFilePath("icons/hid_appIcon.png"), dir + "/Resources/icons/hid_appIcon.png");
}

QTEST_MAIN(TestResourcePaths)
#include "tst_resource_paths.moc"
