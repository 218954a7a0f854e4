// The install step of scripts/run: default configuration files are seeded when missing and a
// user's files are never overwritten.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TstInstallStep : public QObject
{
    Q_OBJECT

private:
    static bool runSeed(const QString &root, const QString &configDir, QByteArray *out = nullptr)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TW_ROOT", root);
        env.insert("TW_CONFIG_DIR", configDir);
        p.setProcessEnvironment(env);
        p.start("bash", {"-euc", "source \"$TW_ROOT/scripts/lib/run.d/10-seed-config.sh\""});
        if (!p.waitForFinished(10000))
            return false;
        if (out)
            *out = p.readAllStandardOutput();
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    static void write(const QString &path, const QByteArray &text)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

private slots:
    void seedsMissingFilesOnly()
    {
        QTemporaryDir tmp;
        // A source tree of defaults, with a nested file and a name with a blank.
        const QString root = tmp.path() + "/src";
        write(root + "/scripts/lib/run.d/10-seed-config.sh", read(TW_SOURCE_DIR "/scripts/lib/run.d/10-seed-config.sh"));
        write(root + "/resources/config/log4j.properties", "default log");
        write(root + "/resources/config/app Config.json", "{}");
        write(root + "/resources/config/sub/deep.json", "[1]");
        const QString cfg = tmp.path() + "/product/config";
        write(cfg + "/log4j.properties", "mine");

        QByteArray out;
        QVERIFY(runSeed(root, cfg, &out));
        QCOMPARE(read(cfg + "/log4j.properties"), QByteArray("mine"));
        QCOMPARE(read(cfg + "/app Config.json"), QByteArray("{}"));
        QCOMPARE(read(cfg + "/sub/deep.json"), QByteArray("[1]"));
        QVERIFY(out.contains("Seeded 2 "));

        // A second run changes nothing and says nothing; a user's edit stays.
        write(cfg + "/sub/deep.json", "[2]");
        QVERIFY(runSeed(root, cfg, &out));
        QCOMPARE(read(cfg + "/sub/deep.json"), QByteArray("[2]"));
        QVERIFY(out.isEmpty());
    }

    void shippedDefaultsIncludeLogging()
    {
        QTemporaryDir tmp;
        QVERIFY(runSeed(TW_SOURCE_DIR, tmp.path() + "/config"));
        const QByteArray props = read(tmp.path() + "/config/log4j.properties");
        QVERIFY(props.contains("log4j.rootLogger=INFO, file, console"));
        QVERIFY(props.contains("RollingFileAppender"));
        QVERIFY(props.contains("${TARNWELL_LOG_DIR}/Tarnwell.log"));
    }
};

QTEST_GUILESS_MAIN(TstInstallStep)
#include "tst_install_step.moc"
