/*
 * Checks each piece of the update command against fixed expectations. These cover the exact
 * indented JSON text, Base64 of sample strings with zero, one and two pads and multi-byte UTF-8,
 * the registry lookup, and the built command's fields for both autoupdate values. The slots run in
 * declaration order. registryVersion deletes the value it wrote, so commandFields, which runs
 * after it, expects an empty "regeditversion".
 */
#include <UpdateCommand.h>

#include <tw/registry.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QtTest>

class TstUpdateCommand : public QObject
{
    Q_OBJECT

private slots:
    void indentedJsonText()
    {
        // Keys are given out of order ("b" before "a", "z" before "c") to show that the text comes
        // out sorted.
        const QJsonObject o{{"b", QJsonObject{{"z", true}, {"c", "中"}}}, {"a", 1}};
        QCOMPARE(getStringFromJsonObject(o),
                 QString::fromUtf8("{\n    \"a\": 1,\n    \"b\": {\n        \"c\": \"中\",\n        \"z\": true\n    }\n}\n"));
    }

    void base64_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << "";
        // "fo" is 16 bits, which fill three Base64 characters and need one pad; "f" is 8 bits,
        // which fill two characters and need two pads.
        QTest::newRow("one pad") << "fo" << "Zm8=";
        QTest::newRow("two pads") << "f" << "Zg==";
        QTest::newRow("no pad") << "foobar" << "Zm9vYmFy";
        QTest::newRow("utf8") << QString::fromUtf8("中") << "5Lit";
        // Each of these letters takes two UTF-8 bytes, so four bytes are encoded: three become
        // four characters and the last byte becomes two characters plus "==".
        QTest::newRow("alphabet edge") << QString::fromLatin1("\xfb\xff") << "w7vDvw==";  // UTF-8 of two Latin-1 letters
    }
    void base64()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(getStringBase64(text), expected);
    }

    void registryVersion()
    {
        // The lookup must come back empty before anything is written, so the profile starts with
        // no installed version.
        QCOMPARE(getSoftwareRegeditVersion("Veyra", "Tarnwell"), QString());
        QVERIFY(tw::registry::writeString(tw::registry::Hive::LocalMachine, "SOFTWARE\\Veyra\\Tarnwell",
                                          "CurrentVersion", "2.3.4.5"));
        QCOMPARE(getSoftwareRegeditVersion("Veyra", "Tarnwell"), QString("2.3.4.5"));
        // The lookup finds the value whatever the letter case of the organisation and application.
        QCOMPARE(getSoftwareRegeditVersion("veyra", "TARNWELL"), QString("2.3.4.5"));
        // The user's hive does not count.
        QVERIFY(tw::registry::writeString(tw::registry::Hive::CurrentUser, "SOFTWARE\\Veyra\\Other",
                                          "CurrentVersion", "9"));
        QCOMPARE(getSoftwareRegeditVersion("Veyra", "Other"), QString());
        // The value is removed so that commandFields sees no installed version.
        QVERIFY(tw::registry::deleteValue(tw::registry::Hive::LocalMachine, "SOFTWARE\\Veyra\\Tarnwell", "CurrentVersion"));
    }

    void commandFields_data()
    {
        QTest::addColumn<bool>("autoupdate");
        QTest::newRow("at start") << false;
        QTest::newRow("from the settings") << true;
    }
    void commandFields()
    {
        QFETCH(bool, autoupdate);
        const QString dir = QCoreApplication::applicationDirPath();
        // Each colour argument is distinct, so every colour field can be traced to the argument
        // that filled it.
        const QJsonObject c = buildUpdateCommand(autoupdate, "Tarnwell", "3", "#111111", "#222222", "#333333");
        // QJsonObject::keys() returns the keys sorted, so this checks that the command has exactly
        // these four.
        QCOMPARE(c.keys(), (QStringList{"eventid", "from", "property", "scenario"}));
        QCOMPARE(c["scenario"].toString(), QString("ID_SCENARIO_UNKNOW"));
        QCOMPARE(c["from"].toString(), QString("ID_PC_VESKENTRANCE"));
        QCOMPARE(c["eventid"].toString(), QString("ID_VESKENTRANCE_UPDATE_CMD"));
        const QJsonObject p = c["property"].toObject();
        const QJsonObject expected{
            {"versionInfoFilePath", dir + "/version.ini"}, {"appname", "Tarnwell"}, {"apppath", dir},
            {"regeditversion", ""}, {"autoupdate", autoupdate}, {"style", "3"}, {"colorType", "2"},
            {"defaultColor", "#111111"}, {"hoverColor", "#111111"}, {"disableColor", "#111111"},
            {"btnDefaultColor", "#222222"}, {"btnHoverColor", "#222222"}, {"btnDisableColor", "#333333"},
            {"backPicPath", dir + "/update_back_pic.png"}};
        QCOMPARE(p, expected);
        // The flag must be a JSON boolean, not the text "true" or "false".
        QVERIFY(p["autoupdate"].isBool());
        QVERIFY(!dir.endsWith('/'));
    }
};

QTEST_GUILESS_MAIN(TstUpdateCommand)
#include "tst_updatecommand.moc"
