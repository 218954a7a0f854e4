/*
 * Exercises the loader with QtTest in two ways: the pure functions are called directly with
 * data-driven rows, and the built loader is copied into a temporary folder next to stub programs
 * from StubFarm, run as a child process, and judged by the starts each stub records, their
 * arguments, working folder and PATH, the loader's exit code and its stderr. init empties the
 * folder named by TARNWELL_REGISTRY_ROOT before every case, so registry values written by one case
 * do not reach the next. Each _data slot adds columns and rows that the matching slot fetches by
 * name.
 */
#include <QtTest/QtTest>

#include <tw/registry.h>

#include "Spawnward.h"
#include "StringLists.h"
#include "StubRecord.h"

using tw::registry::Hive;

namespace {

void reg(const QString &key, const QString &name, const QString &value)
{
    // QVERIFY here returns from reg only; the failure is still recorded and the calling test goes
    // on.
    QVERIFY(tw::registry::writeString(Hive::LocalMachine, key.toStdString(), name.toStdString(),
                                      value.toStdString()));
}

// Marks an absent variable in data and results, kept apart from an empty value.
const char *const kNoValue = "<none>";

} // namespace

class TestSpawnward : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void parseArguments_data();
    void parseArguments();
    void splitString_data();
    void splitString();
    void isAllDigits_data();
    void isAllDigits();
    void compareVersions_data();
    void compareVersions();
    void findVersionFolders();
    void getRuntimeDir_data();
    void getRuntimeDir();

    void triesNewestVersionThatStaysUp_data();
    void triesNewestVersionThatStaysUp();
    void arguments_data();
    void arguments();
    void runtimeFolderInFrontOfPath_data();
    void runtimeFolderInFrontOfPath();

private:
    ProgramRun runLoader(const QString &root, const QStringList &args,
                         QProcessEnvironment env = QProcessEnvironment::systemEnvironment());
};

void TestSpawnward::init()
{
    // Every case starts from an empty registry.
    QDir registry(qEnvironmentVariable("TARNWELL_REGISTRY_ROOT"));
    // Refuses to wipe the home folder or an unset root before removing it recursively.
    QVERIFY(registry.path() != QDir::homePath() && !registry.path().isEmpty());
    registry.removeRecursively();
    QVERIFY(QDir().mkpath(registry.path()));
}

ProgramRun TestSpawnward::runLoader(const QString &root, const QStringList &args, QProcessEnvironment env)
{
    // Every loader run gets TARNWELL_SETTLE_MS of 1000 and starts in root, the loader's own
    // folder.
    env.insert("TARNWELL_SETTLE_MS", "1000");
    return runProgram(root + "/Spawnward", args, env, root);
}

void TestSpawnward::parseArguments_data()
{
    QTest::addColumn<QStringList>("args");
    // std::map iterates keys in sorted byte order, so this comes after appName and prefix.
    QTest::addColumn<QStringList>("pairs"); // "key=value", in key order

    QTest::newRow("none") << QStringList() << QStringList();
    QTest::newRow("program only") << QStringList { "/x/Spawnward" } << QStringList { "this=/x/Spawnward" };
    QTest::newRow("usual") << QStringList { "sw", "--appName=Corvane", "--prefix=Tarnwell_V" }
                           << QStringList { "appName=Corvane", "prefix=Tarnwell_V", "this=sw" };
    // "-x" is dropped like "--", leaving appName.
    QTest::newRow("first two characters dropped, whatever they are")
        << QStringList { "sw", "-xappName=Corvane.exe" } << QStringList { "appName=Corvane.exe", "this=sw" };
    // = at index 3 is one character past the two dropped, so a one-letter key remains.
    QTest::newRow("= at position 3 gives a one-letter key") << QStringList { "sw", "--a=1" }
                                                            << QStringList { "a=1", "this=sw" };
    // "-a=1" and "--=x" have = at index 2, "=y" at 0; all are skipped.
    QTest::newRow("= at position 2 is ignored") << QStringList { "sw", "-a=1", "--=x", "=y" }
                                                << QStringList { "this=sw" };
    QTest::newRow("no =") << QStringList { "sw", "--appName", "plain" } << QStringList { "this=sw" };
    QTest::newRow("empty value") << QStringList { "sw", "--appName=" } << QStringList { "appName=", "this=sw" };
    // Leading blanks go, the trailing blank stays.
    QTest::newRow("leading blanks of the value removed")
        << QStringList { "sw", "--prefix=   V x " } << QStringList { "prefix=V x ", "this=sw" };
    QTest::newRow("value keeps further =") << QStringList { "sw", "--appCmdline=a --k=v" }
                                           << QStringList { "appCmdline=a --k=v", "this=sw" };
    // A repeated key keeps the value of the last argument.
    QTest::newRow("later replaces earlier") << QStringList { "sw", "--prefix=A", "--prefix=B" }
                                            << QStringList { "prefix=B", "this=sw" };
}

void TestSpawnward::parseArguments()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, pairs);
    QStringList got;
    for (const auto &kv : spawnward::parseArguments(toStd(args)))
        got.append(QString::fromStdString(kv.first + "=" + kv.second));
    QCOMPARE(got, pairs);
}

void TestSpawnward::splitString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("four parts") << "1.0.0.766" << QStringList { "1", "0", "0", "766" };
    // The empty part after the final dot is dropped, unlike the empty part between two dots in the
    // next row.
    QTest::newRow("trailing delimiter") << "1.0.0.766." << QStringList { "1", "0", "0", "766" };
    QTest::newRow("empty parts kept") << "1..2" << QStringList { "1", "", "2" };
    QTest::newRow("leading delimiter") << ".1" << QStringList { "", "1" };
    // Empty text yields no parts at all, not one empty part.
    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("no delimiter") << "abc" << QStringList { "abc" };
}

void TestSpawnward::splitString()
{
    QFETCH(QString, text);
    QFETCH(QStringList, parts);
    std::vector<std::string> got;
    spawnward::splitString(text.toStdString(), got, ".");
    QCOMPARE(toQt(got), parts);
}

void TestSpawnward::isAllDigits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("digits");
    QTest::newRow("digits") << "0123" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("letter") << "1a" << false;
    QTest::newRow("sign") << "-1" << false;
    QTest::newRow("blank") << " 1" << false;
    // Its UTF-8 bytes all lie above the ASCII range, so none is taken as a digit.
    QTest::newRow("full-width digit") << QString::fromUtf8("１") << false;
}

void TestSpawnward::isAllDigits()
{
    QFETCH(QString, text);
    QFETCH(bool, digits);
    QCOMPARE(spawnward::isAllDigits(text.toStdString()), digits);
}

void TestSpawnward::compareVersions_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("greater");
    // Text order would put 10 before 9; numeric parts give 10 > 9.
    QTest::newRow("numeric, not text order") << "1.0.0.10" << "1.0.0.9" << true;
    QTest::newRow("smaller") << "1.0.0.9" << "1.0.0.10" << false;
    QTest::newRow("first part decides") << "2.0.0.0" << "1.9.9.9" << true;
    QTest::newRow("equal") << "1.0.0.1" << "1.0.0.1" << false;
    // False both ways means a map keyed by VersionOrder treats these as one key.
    QTest::newRow("leading zeros equal") << "1.0.0.01" << "1.0.0.1" << false;
    QTest::newRow("leading zeros equal, other way") << "1.0.0.1" << "1.0.0.01" << false;
    // 99999999999 saturates at INT_MAX, still above 5, instead of wrapping to a smaller number.
    QTest::newRow("huge parts do not wrap") << "1.0.0.99999999999" << "1.0.0.5" << true;
}

void TestSpawnward::compareVersions()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, greater);
    QCOMPARE(spawnward::compareVersions(a.toStdString(), b.toStdString()), greater);
}

void TestSpawnward::findVersionFolders()
{
    QTemporaryDir tmp;
    // Names cover letter case, a trailing dot, too few or too many parts, a letter, leading zeros,
    // an empty version and the prefix not at the start.
    for (const char *dir : { "Tarnwell_V1.0.0.9", "Tarnwell_V1.0.0.10", "tarnwell_v2.0.0.0",
                             "Tarnwell_V1.0.0.766.", "Tarnwell_V1.0.0", "Tarnwell_V1.0.0.a",
                             "Tarnwell_V1.0.0.01", "Tarnwell_V1.0.0.1", "Tarnwell_V1.0.0.0.0",
                             "Tarnwell_V", "Other_V9.0.0.0", "XTarnwell_V9.0.0.0" })
        QVERIFY(QDir().mkpath(tmp.filePath(dir)));
    // Named like the newest version, but as a file it must not show up.
    QFile file(tmp.filePath("Tarnwell_V3.0.0.0")); // a file, not a folder
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    QStringList order;
    for (const auto &entry : spawnward::findVersionFolders(tmp.path().toStdString(), "Tarnwell_V"))
        order.append(QString::fromStdString(entry.second));
    QCOMPARE(order, (QStringList { "tarnwell_v2.0.0.0", "Tarnwell_V1.0.0.766.", "Tarnwell_V1.0.0.10",
                                   "Tarnwell_V1.0.0.9", "Tarnwell_V1.0.0.1" }));

    // A missing base folder gives an empty map instead of an error.
    QVERIFY(spawnward::findVersionFolders(tmp.filePath("missing").toStdString(), "Tarnwell_V").empty());
    // An empty prefix reads the whole name as the version.
    QTemporaryDir bare;
    QVERIFY(QDir().mkpath(bare.filePath("4.3.2.1")));
    QCOMPARE(spawnward::findVersionFolders(bare.path().toStdString(), "").size(), size_t(1));
}

void TestSpawnward::getRuntimeDir_data()
{
    // Each row is split on | into key, value name and data and written before the call.
    QTest::addColumn<QStringList>("registry"); // "key|value name|data"
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("runtime");

    const QString pcm = "SOFTWARE\\Veyra\\VeskPCManager\\";
    const QString common = "SOFTWARE\\Veyra\\VeskCommon|InstallPath|/opt/common";
    QTest::newRow("registered") << QStringList { pcm + "1.0.0.3|VeskCommon|rt-7", common }
                                << "VeskPCManager_1.0.0.3" << "/opt/common/rt-7";
    // Subkey AbC matches a lowercase folder name because the comparison ignores ASCII case.
    QTest::newRow("folder name in other letter case")
        << QStringList { pcm + "AbC|VeskCommon|rt", common } << "veskpcmanager_abc" << "/opt/common/rt";
    QTest::newRow("other folder registered") << QStringList { pcm + "1.0.0.2|VeskCommon|rt", common }
                                             << "VeskPCManager_1.0.0.3" << "";
    // The same version behind another prefix does not match.
    QTest::newRow("prefix other than the manager's") << QStringList { pcm + "1.0.0.3|VeskCommon|rt", common }
                                                     << "Tarnwell_V1.0.0.3" << "";
    // An empty registered name counts as no registration, giving "".
    QTest::newRow("empty runtime name") << QStringList { pcm + "1.0.0.3|VeskCommon|", common }
                                        << "VeskPCManager_1.0.0.3" << "";
    // Without InstallPath the result is empty rather than a path below the root.
    QTest::newRow("no install path") << QStringList { pcm + "1.0.0.3|VeskCommon|rt" }
                                     << "VeskPCManager_1.0.0.3" << "";
    QTest::newRow("nothing registered") << QStringList() << "VeskPCManager_1.0.0.3" << "";
}

void TestSpawnward::getRuntimeDir()
{
    QFETCH(QStringList, registry);
    QFETCH(QString, folder);
    QFETCH(QString, runtime);
    for (const QString &line : registry) {
        const QStringList p = line.split('|');
        reg(p[0], p[1], p[2]);
    }
    QCOMPARE(QString::fromStdString(spawnward::getRuntimeDir(folder.toStdString())), runtime);
}

void TestSpawnward::triesNewestVersionThatStaysUp_data()
{
    // stays and ends install a stub that keeps running or exits; broken leaves an empty file at
    // the program path, which exists but cannot start; none leaves the folder without the program.
    QTest::addColumn<QStringList>("folders"); // "folder:stays|ends|broken|none"
    QTest::addColumn<QStringList>("started");
    QTest::addColumn<QStringList>("traces");

    QTest::newRow("newest that stays wins")
        << QStringList { "Tarnwell_V1.0.0.9:stays", "Tarnwell_V1.0.0.10:stays" }
        << QStringList { "Tarnwell_V1.0.0.10" } << QStringList();
    QTest::newRow("one that dies is passed over")
        << QStringList { "Tarnwell_V1.0.0.10:ends", "Tarnwell_V1.0.0.9:stays", "Tarnwell_V1.0.0.8:stays" }
        << QStringList { "Tarnwell_V1.0.0.10", "Tarnwell_V1.0.0.9" } << QStringList();
    // Every folder is started once and the loader still exits with 0.
    QTest::newRow("all end") << QStringList { "Tarnwell_V1.0.0.2:ends", "Tarnwell_V1.0.0.1:ends" }
                             << QStringList { "Tarnwell_V1.0.0.2", "Tarnwell_V1.0.0.1" } << QStringList();
    QTest::newRow("equal versions started once")
        << QStringList { "Tarnwell_V1.0.0.01:ends", "Tarnwell_V1.0.0.1:ends" }
        << QStringList { "Tarnwell_V1.0.0.1" } << QStringList();
    QTest::newRow("prefix in any letter case")
        << QStringList { "tarnwell_v1.0.0.3:stays", "Tarnwell_V1.0.0.2:stays" }
        << QStringList { "tarnwell_v1.0.0.3" } << QStringList();
    QTest::newRow("malformed names ignored")
        << QStringList { "Tarnwell_V9.0.0:stays", "Tarnwell_V9.0.0.a:stays", "Tarnwell_V9.0.0.0.0:stays",
                         "Tarnwell_V1.0.0.766.:ends", "Tarnwell_V1.0.0.4:stays" }
        << QStringList { "Tarnwell_V1.0.0.766.", "Tarnwell_V1.0.0.4" } << QStringList();
    // The trace keeps the loader's own wording and \r\n; the check below puts root in front of it.
    QTest::newRow("folder without the application")
        << QStringList { "Tarnwell_V1.0.0.3:none", "Tarnwell_V1.0.0.2:stays" }
        << QStringList { "Tarnwell_V1.0.0.2" } << QStringList { "Tarnwell_V1.0.0.3/Corvane is not exist\r\n" };
    // The empty file exists but fails to start, which the loader traces before moving on.
    QTest::newRow("application that cannot start")
        << QStringList { "Tarnwell_V1.0.0.3:broken", "Tarnwell_V1.0.0.2:stays" }
        << QStringList { "Tarnwell_V1.0.0.2" } << QStringList { "Tarnwell_V1.0.0.3/Corvane CreateProcess error\r\n" };
    // Nothing to start still gives exit code 0 and an empty stderr.
    QTest::newRow("no version folder") << QStringList() << QStringList() << QStringList();
}

void TestSpawnward::triesNewestVersionThatStaysUp()
{
    QFETCH(QStringList, folders);
    QFETCH(QStringList, started);
    QFETCH(QStringList, traces);

    QTemporaryDir tmp;
    StubFarm farm;
    const QString root = tmp.path();
    // The built loader is copied into the temporary root, so it finds the version folders beside
    // itself.
    QVERIFY(installProgram(TW_SPAWNWARD, root + "/Spawnward"));
    QStringList all;
    for (const QString &f : folders) {
        const QString name = f.section(':', 0, 0);
        const QString state = f.section(':', 1);
        all.append(name);
        QVERIFY(QDir().mkpath(root + "/" + name));
        if (state == "stays" || state == "ends")
            QVERIFY(farm.install(root + "/" + name + "/Corvane", state == "stays"));
        if (state == "broken") {
            QFile b(root + "/" + name + "/Corvane");
            QVERIFY(b.open(QIODevice::WriteOnly));
        }
    }

    const ProgramRun run = runLoader(root, { "--appName=Corvane", "--prefix=Tarnwell_V" });
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    for (const QString &name : all) {
        const int expected = started.contains(name) ? 1 : 0;
        // Each stub records one entry per start: 1 for folders expected to start, 0 for all
        // others.
        QVERIFY2(readStubStarts(root + "/" + name + "/Corvane").size() == expected, qPrintable(name));
    }
    for (const QString &t : traces)
        QVERIFY2(run.standardError.contains((root + "/" + t).toUtf8()), run.standardError.constData());
    if (traces.isEmpty())
        QCOMPARE(run.standardError, QByteArray());
}

void TestSpawnward::arguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("configIni"); // "" = no file
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("program");   // started program below the root, "" = none
    QTest::addColumn<QStringList>("childArgs"); // "%P" stands for the program's path

    // Without --appCmdline the stub records only its own path; with it, the recorded words are the
    // split command line.
    const QStringList own { "%P" };
    QTest::newRow("name and prefix") << QStringList { "--appName=Corvane", "--prefix=Tarnwell_V" } << ""
                                     << 0 << "Tarnwell_V1.0.0.1/Corvane" << own;
    QTest::newRow("other application name") << QStringList { "--appName=App", "--prefix=Tarnwell_V" } << ""
                                            << 0 << "Tarnwell_V1.0.0.1/App" << own;
    // Both -x and // are dropped as the first two characters.
    QTest::newRow("any two leading characters") << QStringList { "-xappName=Corvane", "//prefix=Tarnwell_V" }
                                                 << "" << 0 << "Tarnwell_V1.0.0.1/Corvane" << own;
    QTest::newRow("base folder") << QStringList { "--appName=Corvane", "--prefix=Tarnwell_V", "--appBaseDir=versions" }
                                 << "" << 0 << "versions/Tarnwell_V1.0.0.2/Corvane" << own;
    // Quotes group blanks into one word and a backslash before a quote yields a literal quote,
    // giving exactly the four words shown.
    QTest::newRow("command line") << QStringList { "--appName=Corvane", "--prefix=Tarnwell_V",
                                                   "--appCmdline=\"My App\" -x \"a b\" c\\\"d" }
                                  << "" << 0 << "Tarnwell_V1.0.0.1/Corvane"
                                  << QStringList { "My App", "-x", "a b", "c\"d" };
    // An unknown key is parsed but changes nothing.
    QTest::newRow("runtime key read and not used")
        << QStringList { "--appName=Corvane", "--prefix=Tarnwell_V", "--kvt_runtime_dir=/nowhere" } << ""
        << 0 << "Tarnwell_V1.0.0.1/Corvane" << own;
    // config.ini is read from the loader's folder when no appName argument is given.
    QTest::newRow("config.ini fallback") << QStringList { "--prefix=Tarnwell_V" }
                                         << "[appConfig]\nappName=App\n" << 0 << "Tarnwell_V1.0.0.1/App" << own;
    QTest::newRow("argument wins over config.ini") << QStringList { "--appName=Corvane", "--prefix=Tarnwell_V" }
                                                   << "[appConfig]\nappName=App\n" << 0
                                                   << "Tarnwell_V1.0.0.1/Corvane" << own;
    // A present but empty --appName= ends with exit code 1; config.ini is not consulted.
    QTest::newRow("empty name does not read config.ini") << QStringList { "--appName=", "--prefix=Tarnwell_V" }
                                                         << "[appConfig]\nappName=App\n" << 1 << "" << own;
    QTest::newRow("no name anywhere") << QStringList { "--prefix=Tarnwell_V" } << "" << 1 << "" << own;
    // A config.ini without appName gives the empty default and exit code 1.
    QTest::newRow("config.ini without the key") << QStringList { "--prefix=Tarnwell_V" }
                                                << "[appConfig]\nother=App\n" << 1 << "" << own;
}

void TestSpawnward::arguments()
{
    QFETCH(QStringList, args);
    QFETCH(QString, configIni);
    QFETCH(int, exitCode);
    QFETCH(QString, program);
    QFETCH(QStringList, childArgs);

    QTemporaryDir tmp;
    StubFarm farm;
    const QString root = tmp.path();
    QVERIFY(installProgram(TW_SPAWNWARD, root + "/Spawnward"));
    const QStringList programs { "Tarnwell_V1.0.0.1/Corvane", "Tarnwell_V1.0.0.1/App",
                                 "versions/Tarnwell_V1.0.0.2/Corvane" };
    for (const QString &p : programs)
        QVERIFY(farm.install(root + "/" + p, true));
    if (!configIni.isEmpty()) {
        QFile ini(root + "/config.ini");
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(configIni.toUtf8());
    }
    // The loader runs from another working folder, so config.ini and version folders must be found
    // from the executable's place; the child records this folder as its working folder.
    const QString callerDir = tmp.filePath("caller");
    QVERIFY(QDir().mkpath(callerDir));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Set here directly because runLoader would make root the working folder.
    env.insert("TARNWELL_SETTLE_MS", "1000");
    const ProgramRun run = runProgram(root + "/Spawnward", args, env, callerDir);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, exitCode);
    for (const QString &p : programs) {
        const QList<StubStart> starts = readStubStarts(root + "/" + p);
        QVERIFY2(starts.size() == (p == program ? 1 : 0), qPrintable(p));
        if (p != program)
            continue;
        QStringList expected = childArgs;
        expected.replaceInStrings("%P", root + "/" + p);
        QCOMPARE(starts[0].args, expected);
        QCOMPARE(starts[0].cwd, callerDir);
    }
}

void TestSpawnward::runtimeFolderInFrontOfPath_data()
{
    QTest::addColumn<QString>("path");          // kNoValue: no PATH at all
    QTest::addColumn<QStringList>("registered"); // version folders with a runtime registration
    QTest::addColumn<bool>("runtimesExist");
    QTest::addColumn<QString>("newerPath");     // PATH seen by VeskPCManager_1.0.0.3 (ends at once)
    QTest::addColumn<QString>("olderPath");     // PATH seen by VeskPCManager_1.0.0.2 (stays)

    const QString sys = "/usr/local/bin:/usr/bin:/bin";
    QTest::newRow("runtime in front") << sys << QStringList { "1.0.0.2" } << true << sys << "%R2:" + sys;
    // The newer version's runtime must not remain for the older one, which sees the untouched
    // PATH.
    QTest::newRow("reset after a failed newer version")
        << sys << QStringList { "1.0.0.3" } << true << "%R3:" + sys << sys;
    QTest::newRow("each its own runtime")
        << sys << QStringList { "1.0.0.3", "1.0.0.2" } << true << "%R3:" + sys << "%R2:" + sys;
    // Registered but not created on disk, so neither child has PATH changed.
    QTest::newRow("registered runtime missing on disk") << sys << QStringList { "1.0.0.3", "1.0.0.2" } << false
                                                        << sys << sys;
    // With an empty PATH the newer child sees only its runtime folder with no separator; the older
    // child sees the empty PATH.
    QTest::newRow("empty PATH") << "" << QStringList { "1.0.0.3" } << true << "%R3" << "";
    // With no PATH the newer child gets one set to its runtime, while the older child still has
    // none.
    QTest::newRow("no PATH") << kNoValue << QStringList { "1.0.0.3" } << true << "%R3" << kNoValue;
}

void TestSpawnward::runtimeFolderInFrontOfPath()
{
    QFETCH(QString, path);
    QFETCH(QStringList, registered);
    QFETCH(bool, runtimesExist);
    QFETCH(QString, newerPath);
    QFETCH(QString, olderPath);

    QTemporaryDir tmp;
    StubFarm farm;
    const QString root = tmp.path();
    QVERIFY(installProgram(TW_SPAWNWARD, root + "/Spawnward"));
    const QString newer = root + "/VeskPCManager_1.0.0.3/Corvane";
    const QString older = root + "/VeskPCManager_1.0.0.2/Corvane";
    // false makes the newer stub exit and true keeps the older one running, so both are started
    // exactly once.
    QVERIFY(farm.install(newer, false));
    QVERIFY(farm.install(older, true));

    const QString common = root + "/common";
    reg("SOFTWARE\\Veyra\\VeskCommon", "InstallPath", common);
    for (const QString &v : registered) {
        // Runtime names hold a blank, so PATH entries with spaces are covered.
        reg("SOFTWARE\\Veyra\\VeskPCManager\\" + v, "VeskCommon", "rt " + v);
        if (runtimesExist)
            QVERIFY(QDir().mkpath(common + "/rt " + v));
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removed first so kNoValue rows start the loader with no PATH at all.
    env.remove("PATH");
    if (path != kNoValue)
        env.insert("PATH", path);
    const ProgramRun run = runLoader(root, { "--appName=Corvane", "--prefix=VeskPCManager_" }, env);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);

    auto expand = [&](QString p) {
        return p.replace("%R3", common + "/rt 1.0.0.3").replace("%R2", common + "/rt 1.0.0.2");
    };
    const QList<StubStart> a = readStubStarts(newer);
    const QList<StubStart> b = readStubStarts(older);
    QCOMPARE(a.size(), 1);
    QCOMPARE(b.size(), 1);
    bool found = false;
    // found reports whether the child had PATH; absence is compared as kNoValue.
    const QString seenNewer = a[0].envValue("PATH", &found);
    QCOMPARE(found ? seenNewer : QString(kNoValue), expand(newerPath));
    const QString seenOlder = b[0].envValue("PATH", &found);
    QCOMPARE(found ? seenOlder : QString(kNoValue), expand(olderPath));
}

// Runs the cases without a GUI application object.
QTEST_GUILESS_MAIN(TestSpawnward)
#include "tst_spawnward.moc"
