// The default configuration files that the install step seeds: each is a JSON object whose
// keys have the JSON types their readers take (a number where a string is read reads as 0).
#include "JsonConfigFile.h"
#include "TopicSettings.h"

#include <QtTest>

// Points into the source tree, ending in a slash, so file names are appended directly.
static QString configDir() { return QStringLiteral(TW_SOURCE_DIR "/resources/config/"); }

class TestDefaultConfig : public QObject
{
    Q_OBJECT
private slots:
    void keysHaveTheirTypes_data();
    void keysHaveTheirTypes();
    void topicDefaultsMatchTheBuiltInOnes();
};

void TestDefaultConfig::keysHaveTheirTypes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("type");
    // The QJsonValue::Type enum values kept as ints to fit the int column.
    const int S = QJsonValue::String, N = QJsonValue::Double;
    QTest::newRow("topic red") << "KSettingParas.json" << "Topic" << "TopicColor_Red" << S;
    QTest::newRow("topic green") << "KSettingParas.json" << "Topic" << "TopicColor_Green" << S;
    QTest::newRow("topic blue") << "KSettingParas.json" << "Topic" << "TopicColor_Blue" << S;
    QTest::newRow("topic transparency") << "KSettingParas.json" << "Topic" << "TopicTransparent" << S;
    QTest::newRow("swipe time") << "KFileviewParas.json" << "rolllabel" << "chekslipetime" << S;
    QTest::newRow("zoom close type") << "KFileviewParas.json" << "zoomlabel" << "zoompictureCloseType" << N;
    QTest::newRow("guidance switch") << "guidanceparas.json" << "tips" << "tipenable" << N;
    QTest::newRow("terminal exists") << "appConfig.json" << "AddSticker" << "terminalExist" << N;
    QTest::newRow("download address") << "appConfig.json" << "AddSticker" << "VeskCenterDownloadPath" << S;
    QTest::newRow("server address") << "requestConfig.json" << "network" << "serverURL" << S;
    QTest::newRow("configuration address") << "requestConfig.json" << "network" << "configURL" << S;
    QTest::newRow("retention days") << "fileConfig.json" << "fileConfig" << "retentionDays" << N;
    QTest::newRow("device check address") << "fileConfig.json" << "network" << "doRequestURL" << S;
    QTest::newRow("report address") << "buryingpoint.json" << "BuryingPoint" << "url" << S;
    QTest::newRow("report secret") << "buryingpoint.json" << "BuryingPoint" << "secret" << S;
}

// A missing section or key yields Undefined, which equals neither String nor Double, so absence
// fails as a type mismatch too.
void TestDefaultConfig::keysHaveTheirTypes()
{
    QFETCH(QString, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(int, type);
    QFile f(configDir() + file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    // For a syntax error the message names the file and the parser's error; a valid document that
    // is not an object fails with no error text.
    QVERIFY2(err.error == QJsonParseError::NoError && doc.isObject(), qPrintable(file + ": " + err.errorString()));
    const QJsonValue v = doc.object().value(section).toObject().value(key);
    QCOMPARE(int(v.type()), type);
}

// load() reads the shipped file; it must yield the same colour and transparency as getDefault().
void TestDefaultConfig::topicDefaultsMatchTheBuiltInOnes()
{
    const QString target = TopicSettings::settingsFilePath();
    QDir().mkpath(QFileInfo(target).absolutePath());
    // QFile::copy never overwrites, so a settings file already at the target makes this check
    // fail.
    QVERIFY(QFile::copy(configDir() + "KSettingParas.json", target));
    QColor c, d;
    int t = -1, dt = -1;
    TopicSettings::getInstance()->load(c, t);
    TopicSettings::getInstance()->getDefault(d, dt);
    QCOMPARE(c, d);
    QCOMPARE(t, dt);
}

QTEST_MAIN(TestDefaultConfig)
#include "tst_default_config.moc"
