// The model's configuration files and the device identity from the registry layer.
#include "KStickerConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QtTest>

#include <tw/registry.h>

namespace {

// Config folder with a trailing slash, so file names are appended directly.
QString configDir() { return qEnvironmentVariable("XDG_DATA_HOME") + "/Veyra/Tarnwell/config/"; }

// Creates the folder if needed and replaces any content; a failing QVERIFY here returns only from
// this helper, but the failure is still recorded for the test.
void writeConfig(const QString &name, const QByteArray &content)
{
    QDir().mkpath(configDir());
    QFile file(configDir() + name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Returns "<missing>" rather than empty bytes when the file cannot be opened, so a missing file
// never compares equal to an empty one.
QByteArray readConfig(const QString &name)
{
    QFile file(configDir() + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Missing or invalid content parses to an empty object.
QJsonObject readConfigObject(const QString &name) { return QJsonDocument::fromJson(readConfig(name)).object(); }

// Registry key the device values are written under, with backslash separators.
const char *const kAgentKey = "Software\\Brennic\\Fleetdesk\\Appconfig";

} // namespace

class TestStickerConfig : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // Removes the config files and the registry root, then recreates an empty registry root so
        // later writes have somewhere to go.
        QDir(configDir()).removeRecursively();
        QDir(qEnvironmentVariable("TARNWELL_REGISTRY_ROOT")).removeRecursively();
        QDir().mkpath(qEnvironmentVariable("TARNWELL_REGISTRY_ROOT"));
        // With no organisation name, getDeviceInfo has no application settings to fall back on
        // unless a test sets one.
        QCoreApplication::setOrganizationName(QString());
    }

    void requestConfigReaders_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("serverURL");
        QTest::addColumn<QString>("configURL");
        // Empty content means no file is written, which is how the missing-file case is made.
        QTest::newRow("missing file") << QByteArray() << "" << "";
        // Escaped slashes in the JSON decode to a plain "/".
        QTest::newRow("both") << QByteArray(R"({"network":{"serverURL":"127.0.0.1:9\/cmd","configURL":"127.0.0.1:9\/cfg"}})")
                              << "127.0.0.1:9/cmd" << "127.0.0.1:9/cfg";
        QTest::newRow("one missing") << QByteArray(R"({"network":{"serverURL":"s"}})") << "s" << "";
        // A number where text is expected gives an empty string for that key only, and the other
        // key is still read.
        QTest::newRow("number instead of text") << QByteArray(R"({"network":{"serverURL":5,"configURL":"c"}})") << "" << "c";
        // Section names are matched by exact case, so "Network" is not the "network" section.
        QTest::newRow("other section") << QByteArray(R"({"Network":{"serverURL":"s"}})") << "" << "";
        QTest::newRow("invalid JSON") << QByteArray("{network") << "" << "";
    }
    void requestConfigReaders()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, serverURL);
        QFETCH(QString, configURL);
        // No file is written for empty content, and cleanup has already removed any earlier one.
        if (!content.isEmpty())
            writeConfig("requestConfig.json", content);
        QCOMPARE(getServerURL(), serverURL);
        QCOMPARE(getConfigURL(), configURL);
    }

    void fileConfigReaders_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("retentionDays");
        QTest::addColumn<QString>("doRequestURL");
        // A missing file gives 1 day, but an existing file without the key gives 0, so the default
        // of 1 applies only when the file is absent.
        QTest::newRow("missing file gives 1") << QByteArray() << 1 << "";
        QTest::newRow("both") << QByteArray(R"({"fileConfig":{"retentionDays":30},"network":{"doRequestURL":"d"}})") << 30 << "d";
        QTest::newRow("missing key gives 0") << QByteArray(R"({"fileConfig":{}})") << 0 << "";
        // A quoted number is not read as a number.
        QTest::newRow("text is not a number") << QByteArray(R"({"fileConfig":{"retentionDays":"30"}})") << 0 << "";
        // Negative values are reported as 0.
        QTest::newRow("negative counts as 0") << QByteArray(R"({"fileConfig":{"retentionDays":-7}})") << 0 << "";
        QTest::newRow("invalid JSON gives 0") << QByteArray("not json") << 0 << "";
        // A single space is used here because empty content would mean that no file is written at
        // all.
        QTest::newRow("empty file gives 0") << QByteArray(" ") << 0 << "";
    }
    void fileConfigReaders()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, retentionDays);
        QFETCH(QString, doRequestURL);
        if (!content.isEmpty())
            writeConfig("fileConfig.json", content);
        QCOMPARE(getRetentionDays(), retentionDays);
        QCOMPARE(getDoRequestURL(), doRequestURL);
    }

    // The writers keep every other section and key, create missing sections, never create the file.
    void saveServiceSettings_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("expected");
        // Key order in these texts does not matter, because parsed QJsonObjects compare by
        // content.
        QTest::newRow("other sections kept") << QByteArray(R"({"fileConfig":{"retentionDays":1,"keep":"x"},"network":{"other":"o"},"more":{"a":1}})")
                                             << QByteArray(R"({"fileConfig":{"retentionDays":15,"keep":"x"},"network":{"other":"o","doRequestURL":"d.test/x"},"more":{"a":1}})");
        QTest::newRow("missing network created") << QByteArray(R"({"fileConfig":{"retentionDays":1}})")
                                                 << QByteArray(R"({"fileConfig":{"retentionDays":15},"network":{"doRequestURL":"d.test/x"}})");
        // Unparseable content is thrown away, not kept alongside the new keys.
        QTest::newRow("invalid JSON replaced by the keys alone") << QByteArray("{{{")
                                                                 << QByteArray(R"({"fileConfig":{"retentionDays":15},"network":{"doRequestURL":"d.test/x"}})");
    }
    void saveServiceSettings()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, expected);
        writeConfig("fileConfig.json", content);
        // The leading :: selects the free function, because this slot has the same name.
        QVERIFY(::saveServiceSettings(15, "d.test/x"));
        QCOMPARE(readConfigObject("fileConfig.json"), QJsonDocument::fromJson(expected).object());
        // The readers must then return the values just saved.
        QCOMPARE(getRetentionDays(), 15);
        QCOMPARE(getDoRequestURL(), QStringLiteral("d.test/x"));
    }

    void writersNeverCreateFiles()
    {
        // With no config files present, both writers must return false and create nothing.
        QVERIFY(!::saveServiceSettings(3, "x"));
        QVERIFY(!setTerminalExist(true));
        QVERIFY(!QFile::exists(configDir() + "fileConfig.json"));
        QVERIFY(!QFile::exists(configDir() + "appConfig.json"));
    }

    void terminalExistIsANumber()
    {
        // The other key in AddSticker and the whole Topic section must survive the write.
        writeConfig("appConfig.json", R"({"AddSticker":{"other":"x"},"Topic":{"color":"black"}})");
        QVERIFY(setTerminalExist(true));
        QJsonObject json = readConfigObject("appConfig.json");
        // The flag is written as a JSON number, 1 or 0, not as a boolean; isDouble is true for any
        // JSON number.
        QVERIFY(json.value("AddSticker").toObject().value("terminalExist").isDouble());
        QCOMPARE(json.value("AddSticker").toObject().value("terminalExist").toInt(), 1);
        QCOMPARE(json.value("AddSticker").toObject().value("other").toString(), QStringLiteral("x"));
        QCOMPARE(json.value("Topic").toObject().value("color").toString(), QStringLiteral("black"));
        QVERIFY(setTerminalExist(false));
        json = readConfigObject("appConfig.json");
        QCOMPARE(json.value("AddSticker").toObject().value("terminalExist"), QJsonValue(0));
    }

    // Device identity with all, none and some of the agent's values present.
    void deviceInfo_data()
    {
        QTest::addColumn<QStringList>("stored");   // name=value pairs written to the agent's key
        QTest::addColumn<QStringList>("expected"); // schoolCode, schoolName, deviceCode, deviceName, deviceType
        QTest::newRow("all") << QStringList{"schoolCode=S01", QStringLiteral("schoolName=第一中学"), "deviceCode=D-77",
                                            QStringLiteral("deviceName=三年二班"), "deviceType=panel"}
                             << QStringList{"S01", QStringLiteral("第一中学"), "D-77", QStringLiteral("三年二班"), "panel"};
        QTest::newRow("none") << QStringList{} << QStringList{"", "", "", "", ""};
        QTest::newRow("some") << QStringList{"schoolCode=S01", "deviceType=panel"} << QStringList{"S01", "", "", "", "panel"};
        // An empty stored value reads back as empty, like an absent one.
        QTest::newRow("empty device code") << QStringList{"schoolCode=S01", "deviceCode="} << QStringList{"S01", "", "", "", ""};
        // Value names match regardless of case: "DEVICECODE" fills deviceCode and "schoolname"
        // fills schoolName.
        QTest::newRow("names in other case") << QStringList{"DEVICECODE=D-1", "schoolname=N"} << QStringList{"", "N", "D-1", "", ""};
    }
    void deviceInfo()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, expected);
        for (const QString &pair : stored) {
            // Splits at the first '=', so everything after it is the value, which may be empty.
            const int eq = pair.indexOf('=');
            QVERIFY(tw::registry::writeString(tw::registry::Hive::CurrentUser, kAgentKey,
                                              pair.left(eq).toStdString(), pair.mid(eq + 1).toStdString()));
        }
        // A value elsewhere in the registry is not the agent's.
        QVERIFY(tw::registry::writeString(tw::registry::Hive::LocalMachine, kAgentKey, "deviceName", "wrong hive"));
        KDeviceInfo info;
        // Preset to check that getDeviceInfo overwrites fields; the "none" row expects this to
        // become empty.
        info.deviceName = "stale";
        getDeviceInfo(info);
        // The list is built in the same order as the expected column.
        QCOMPARE((QStringList{info.schoolCode, info.schoolName, info.deviceCode, info.deviceName, info.deviceType}), expected);
    }

    // With an organisation name, a value missing from the registry comes from the application's
    // own settings.
    void deviceInfoFallsBackToApplicationSettings()
    {
        // Only schoolCode goes in the registry, so deviceCode can come only from the application
        // settings.
        QVERIFY(tw::registry::writeString(tw::registry::Hive::CurrentUser, kAgentKey, "schoolCode", "S01"));
        QCoreApplication::setOrganizationName("TestOrganisation");
        QCoreApplication::setApplicationName("TestApp");
        {
            // Scoped so the QSettings object is destroyed and its values written out before
            // getDeviceInfo reads them.
            QSettings settings;
            // The registry value S01 must win over this one, so settings only fill values the
            // registry lacks.
            settings.setValue("Appconfig/schoolCode", "ignored");
            settings.setValue("Appconfig/deviceCode", "D-9");
        }
        KDeviceInfo info;
        getDeviceInfo(info);
        QCOMPARE(info.schoolCode, QStringLiteral("S01"));
        QCOMPARE(info.deviceCode, QStringLiteral("D-9"));
        // Neither source has deviceType, so it stays empty.
        QCOMPARE(info.deviceType, QString());
        // Clears the written settings, since cleanup only resets the organisation name and these
        // values would otherwise remain.
        QSettings().clear();
    }
};

QTEST_GUILESS_MAIN(TestStickerConfig)
#include "tst_stickerconfig.moc"
