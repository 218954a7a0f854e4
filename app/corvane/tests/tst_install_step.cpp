// The install step of scripts/run: default configuration files are seeded when missing and a
// user's files are never overwritten.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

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
        // Under the usual umask 0022 too, what the step made is the owner's only; a user's
        // own file keeps its mode.
        const QFile::Permissions ownerDir = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
            | QFile::WriteUser | QFile::ExeUser;
        const QFile::Permissions ownerFile = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
        QCOMPARE(QFile::permissions(cfg), ownerDir);
        QCOMPARE(QFile::permissions(cfg + "/sub"), ownerDir);
        QCOMPARE(QFile::permissions(cfg + "/app Config.json"), ownerFile);
        QCOMPARE(QFile::permissions(cfg + "/sub/deep.json"), ownerFile);
        QVERIFY(QFile::permissions(cfg + "/log4j.properties") & QFile::ReadOther);

        // A second run changes nothing and says nothing; a user's edit stays.
        write(cfg + "/sub/deep.json", "[2]");
        QVERIFY(runSeed(root, cfg, &out));
        QCOMPARE(read(cfg + "/sub/deep.json"), QByteArray("[2]"));
        QVERIFY(out.isEmpty());
    }

    // The classroom of scripts/run writes its settings files owner-only, also over files the
    // seeding step (or an earlier version of it) left readable by others.
    void classroomSettingsAreOwnerOnly()
    {
        QTemporaryDir tmp;
        const QString cfg = tmp.path() + "/product/config";
        for (const char *name : {"requestConfig.json", "buryingpoint.json"}) {
            write(cfg + "/" + name, "{}");
            QVERIFY(QFile::setPermissions(cfg + "/" + name, QFile::permissions(cfg + "/" + name) | QFile::ReadOther
                                                                  | QFile::ReadGroup));
        }
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TW_ROOT", TW_SOURCE_DIR);
        env.insert("BIN", TW_BIN_DIR);
        env.insert("TW_PROFILE", tmp.path() + "/profile");
        env.insert("TW_CONFIG_DIR", cfg);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start("bash", {"-euc", "TW_CHILDREN=(); source \"$TW_ROOT/scripts/lib/run.d/20-classroom.sh\"; "
                                 "kill \"${TW_CHILDREN[@]}\"; wait"});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(p.readAllStandardOutput().contains("Loopback servers"));
        const QFile::Permissions ownerFile = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
        for (const char *name : {"requestConfig.json", "buryingpoint.json", "fileConfig.json"}) {
            QCOMPARE(QFile::permissions(cfg + "/" + name), ownerFile);
            QVERIFY2(read(cfg + "/" + name).contains("127.0.0.1") || QByteArray(name) == "fileConfig.json", name);
        }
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

int main(int argc, char **argv)
{
    // What the scripts make must not depend on a strict umask of whoever runs them.
    umask(022);
    QCoreApplication app(argc, argv);
    TstInstallStep test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_install_step.moc"
