// Where the usage-event helper takes the report address and secret from, and how subject
// names map to usage ids.
#include "KUsageEventHelper.h"
#include "NotestoreClassroom.h"

#include <QtTest>

class TestModuleUsage : public QObject
{
    Q_OBJECT
private slots:
    void settings_data();
    void settings();
    void subjects_data();
    void subjects();
};

// Each row gives the content of buryingpoint.json and the address and secret expected while both
// settings are set. A file value is taken only where the file parses, has the BuryingPoint section
// and the value is not empty; otherwise the setting is used.
void TestModuleUsage::settings_data()
{
    QTest::addColumn<QByteArray>("file");   // empty: no file
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("secret");
    const QString envUrl = "http://127.0.0.1:9/api/useraction/adduseraction";
    QTest::newRow("no file: the settings") << QByteArray() << envUrl << "setting-secret";
    QTest::newRow("both in the file") << QByteArray("{\"BuryingPoint\":{\"url\":\"http:\\/\\/stats.example/a\",\"secret\":\"file-secret\"}}")
                                      << "http://stats.example/a" << "file-secret";
    // An empty url in the file falls back to the setting while the file's secret still counts, so
    // the two values are chosen each on its own.
    QTest::newRow("empty url, secret given") << QByteArray("{\"BuryingPoint\":{\"url\":\"\",\"secret\":\"file-secret\"}}") << envUrl
                                             << "file-secret";
    QTest::newRow("no section") << QByteArray("{\"Other\":{\"url\":\"x\"}}") << envUrl << "setting-secret";
    QTest::newRow("not JSON") << QByteArray("url=x") << envUrl << "setting-secret";
}

void TestModuleUsage::settings()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, url);
    QFETCH(QString, secret);
    qputenv("TARNWELL_STATS_URL", "http://127.0.0.1:9/api/useraction/adduseraction");
    qputenv("TARNWELL_STATS_SECRET", "setting-secret");
    QDir().mkpath(classroom::configDir());
    // Removed first, so that a file written by an earlier row never reaches a row that wants none.
    QFile::remove(classroom::configDir() + "buryingpoint.json");
    if (!file.isEmpty()) {
        QFile f(classroom::configDir() + "buryingpoint.json");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    // The settings are put in place before these reads, so the expected values can name them.
    QCOMPARE(KUsageEventHelper::readReportUrl(), url);
    QCOMPARE(KUsageEventHelper::readReportSecret(), secret);

    // Without the settings the program has no address or secret of its own.
    qunsetenv("TARNWELL_STATS_URL");
    qunsetenv("TARNWELL_STATS_SECRET");
    // Rows with a file skip this, since what the helper reads then depends on the file as well.
    if (file.isEmpty()) {
        QCOMPARE(KUsageEventHelper::readReportUrl(), QString());
        QCOMPARE(KUsageEventHelper::readReportSecret(), QString());
    }
}

void TestModuleUsage::subjects_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("select");
    QTest::newRow("chinese") << "语文" << "tarnwell_viewChinese" << "tarnwell_selectChinese";
    QTest::newRow("inside a longer name") << "高一数学(2)" << "tarnwell_viewMath" << "tarnwell_selectMath";
    // The order in the subject text does not decide. The name that the row above maps to Math
    // comes first in this text, yet the Chinese ids are expected.
    QTest::newRow("first row wins") << "数学与语文" << "tarnwell_viewChinese" << "tarnwell_selectChinese";
    QTest::newRow("foreign language") << "外语" << "tarnwell_viewEnglish" << "tarnwell_selectEnglish";
    QTest::newRow("other") << "其他" << "tarnwell_viewother" << "tarnwell_selectother";
    QTest::newRow("duty") << "值日表" << "tarnwell_viewduty" << "tarnwell_selectduty";
    QTest::newRow("notices") << "通知" << "tarnwell_viewnotify" << "tarnwell_selectnotify";
    // A subject with none of the known names, and an empty subject, give empty ids in both forms.
    QTest::newRow("none") << "体育" << "" << "";
    QTest::newRow("empty") << "" << "" << "";
}

// The flag picks the form: false gives the view id and true the select id, for the same subject.
void TestModuleUsage::subjects()
{
    QFETCH(QString, subject);
    QFETCH(QString, view);
    QFETCH(QString, select);
    QCOMPARE(KUsageEventHelper::subjectUsageId(subject, false), view);
    QCOMPARE(KUsageEventHelper::subjectUsageId(subject, true), select);
}

QTEST_GUILESS_MAIN(TestModuleUsage)
#include "tst_module_usage.moc"
