/*
 * Qt Test cases that pin down the file-backed registry and the INI helpers by what they leave on
 * disk and read back. Before each test, init() points TARNWELL_REGISTRY_ROOT at an emptied "reg"
 * folder inside one temporary folder that the whole object shares. A key path with backslashes
 * maps to folders under a hive-named folder, and its values live in values.ini. The cases check
 * case-insensitive lookup, name order, deletion that never follows links, refused path escapes,
 * concurrent writers, and INI edits that keep every other line.
 */
#include <tw/ini.h>
#include <tw/registry.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

using namespace tw;
using registry::Hive;

class TstRegistry : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so files written beside "reg" (outside, linked-target,
    // read.ini) survive from one test or data row to the next unless a test removes them.
    QTemporaryDir m_tmp;

    // Creates missing parent folders and replaces any earlier content. A failed open marks the
    // current test failed and returns from this helper only.
    static void writeFile(const QString &path, const QByteArray &text)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

private slots:
    void init()
    {
        QVERIFY(m_tmp.isValid());
        // Each test starts with an empty registry; the temporary folder itself is kept.
        QDir(m_tmp.path() + "/reg").removeRecursively();
        // Set before every test, because rootFolderFollowsEnvironment unsets it and the registry
        // reads it at each call.
        qputenv("TARNWELL_REGISTRY_ROOT", QFile::encodeName(m_tmp.path() + "/reg"));
    }

    void rootFolderFollowsEnvironment()
    {
        QCOMPARE(QString::fromStdString(registry::rootFolder()), m_tmp.path() + "/reg");
        const QByteArray saved = qgetenv("TARNWELL_REGISTRY_ROOT");
        qunsetenv("TARNWELL_REGISTRY_ROOT");
        qputenv("XDG_CONFIG_HOME", "/x/cfg");
        // Without the override, the root falls back to $XDG_CONFIG_HOME/Veyra/registry.
        QCOMPARE(registry::rootFolder(), std::string("/x/cfg/Veyra/registry"));
        qputenv("TARNWELL_REGISTRY_ROOT", saved);
    }

    void roundTripIsCaseInsensitive()
    {
        QVERIFY(registry::writeString(Hive::LocalMachine, "SOFTWARE\\Veyra\\Tarnwell", "CurrentVersion", "1.2.3.4"));
        // Backslash-separated key parts become nested folders, spelled as first written.
        QVERIFY(QFile::exists(m_tmp.path() + "/reg/HKEY_LOCAL_MACHINE/SOFTWARE/Veyra/Tarnwell/values.ini"));
        std::string out;
        // Different case and a trailing separator still reach the same key and value name.
        QVERIFY(registry::readString(Hive::LocalMachine, "software\\VEYRA\\tarnwell\\", "currentversion", out));
        QCOMPARE(out, std::string("1.2.3.4"));
        // Same key under the other hive is separate.
        QVERIFY(!registry::readString(Hive::CurrentUser, "SOFTWARE\\Veyra\\Tarnwell", "CurrentVersion", out));
        // Overwriting through another spelling keeps one value and one folder.
        QVERIFY(registry::writeString(Hive::LocalMachine, "Software\\veyra\\TARNWELL", "CURRENTVERSION", "2.0"));
        // The value name keeps its first spelling, "CurrentVersion", not the later
        // "CURRENTVERSION".
        QCOMPARE(registry::valueNames(Hive::LocalMachine, "SOFTWARE\\Veyra\\Tarnwell"),
                 std::vector<std::string>{"CurrentVersion"});
        QVERIFY(registry::readString(Hive::LocalMachine, "SOFTWARE\\Veyra\\Tarnwell", "CurrentVersion", out));
        QCOMPARE(out, std::string("2.0"));
        // One folder, not a second one spelled "veyra\TARNWELL".
        QCOMPARE(registry::subKeys(Hive::LocalMachine, "SOFTWARE\\Veyra"), std::vector<std::string>{"Tarnwell"});
    }

    // Each row hits one part of the INI encoding: the empty name of the default value, '=' as
    // separator, backslashes, line breaks, leading ';' or '#', bracketed section headers, blanks
    // that trimming would drop, and non-ASCII UTF-8.
    void awkwardNamesAndData_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("data");
        QTest::newRow("empty data") << "A" << "";
        QTest::newRow("default value") << "" << "x";
        QTest::newRow("equals in both") << "a=b" << "c=d==";
        QTest::newRow("backslashes") << "p\\q\\" << "C:\\Program Files\\x\\";
        QTest::newRow("line breaks") << "multi\nline" << "one\r\ntwo\n";
        QTest::newRow("comment-like name") << ";not a comment" << "#also data";
        QTest::newRow("section-like name") << "[Values]" << "[x]";
        QTest::newRow("blanks kept in data") << "Pad" << "  both sides  ";
        QTest::newRow("utf8") << QString::fromUtf8("名称") << QString::fromUtf8("微软雅黑 ✓");
    }
    void awkwardNamesAndData()
    {
        QFETCH(QString, name);
        QFETCH(QString, data);
        const std::string key = "SOFTWARE\\Test";
        // Values written before and after show that the awkward entry neither breaks nor swallows
        // its neighbours' lines.
        QVERIFY(registry::writeString(Hive::CurrentUser, key, "Before", "1"));
        QVERIFY(registry::writeString(Hive::CurrentUser, key, name.toStdString(), data.toStdString()));
        QVERIFY(registry::writeString(Hive::CurrentUser, key, "After", "2"));
        std::string out;
        QVERIFY(registry::readString(Hive::CurrentUser, key, name.toStdString(), out));
        QCOMPARE(QString::fromStdString(out), data);
        // Names come back in write order, with the awkward name unchanged.
        QCOMPARE(registry::valueNames(Hive::CurrentUser, key),
                 (std::vector<std::string>{"Before", name.toStdString(), "After"}));
        QVERIFY(registry::readString(Hive::CurrentUser, key, "After", out));
        QCOMPARE(out, std::string("2"));
    }

    void enumerationAndDeletion()
    {
        // "beta" is lower-case on purpose, and Gamma is created only as the parent of Deep.
        for (const char *k : {"SOFTWARE\\Veyra\\beta", "SOFTWARE\\Veyra\\Alpha", "SOFTWARE\\Veyra\\Gamma\\Deep"})
            QVERIFY(registry::writeString(Hive::LocalMachine, k, "v", "1"));
        // Case-insensitive order: alpha < beta < gamma. Plain byte order would give Alpha, Gamma,
        // beta, since 'G' (0x47) < 'b' (0x62).
        QCOMPARE(registry::subKeys(Hive::LocalMachine, "SOFTWARE\\Veyra"),
                 (std::vector<std::string>{"Alpha", "beta", "Gamma"}));
        QVERIFY(registry::subKeys(Hive::LocalMachine, "SOFTWARE\\Nothing").empty());
        QVERIFY(registry::valueNames(Hive::LocalMachine, "SOFTWARE\\Nothing").empty());
        // A key with subkeys only has no values.
        QVERIFY(registry::valueNames(Hive::LocalMachine, "SOFTWARE\\Veyra\\Gamma").empty());

        // "V" removes the value written as "v". The second call finds nothing and returns false.
        QVERIFY(registry::deleteValue(Hive::LocalMachine, "SOFTWARE\\Veyra\\Alpha", "V"));
        QVERIFY(!registry::deleteValue(Hive::LocalMachine, "SOFTWARE\\Veyra\\Alpha", "v"));
        QVERIFY(!registry::deleteValue(Hive::LocalMachine, "SOFTWARE\\Missing", "v"));
        std::string out;
        QVERIFY(!registry::readString(Hive::LocalMachine, "SOFTWARE\\Veyra\\Alpha", "v", out));
        // Reading never creates keys.
        QVERIFY(!registry::readString(Hive::LocalMachine, "SOFTWARE\\Ghost", "v", out));
        QVERIFY(!QDir(m_tmp.path() + "/reg/HKEY_LOCAL_MACHINE/SOFTWARE/Ghost").exists());
    }

    void deleteKeyRemovesTheWholeKey()
    {
        // TypedURLs has a nested subkey to remove with it; Keep is a sibling that must survive.
        for (const char *k : {"Software\\A\\TypedURLs", "Software\\A\\TypedURLs\\Sub\\Deep", "Software\\A\\Keep"})
            QVERIFY(registry::writeString(Hive::CurrentUser, k, "url1", "x"));
        // Outside the key, reached through a link from inside: never followed.
        const QString outside = m_tmp.path() + "/outside";
        QDir().mkpath(outside);
        writeFile(outside + "/precious", "keep");
        // A symbolic link inside the key points at a folder outside the registry.
        QVERIFY(QFile::link(outside, m_tmp.path() + "/reg/HKEY_CURRENT_USER/Software/A/TypedURLs/link"));

        // Deleting through another spelling removes the folder, its subkeys and the link, but not
        // the link's target.
        QVERIFY(registry::deleteKey(Hive::CurrentUser, "SOFTWARE\\a\\typedurls"));
        QVERIFY(registry::subKeys(Hive::CurrentUser, "Software\\A") == std::vector<std::string>{"Keep"});
        QVERIFY(QFile::exists(outside + "/precious"));
        // Deleting a key that is already gone still returns true.
        QVERIFY2(registry::deleteKey(Hive::CurrentUser, "Software\\A\\TypedURLs"), "a missing key is gone already");
        QVERIFY2(!registry::deleteKey(Hive::CurrentUser, ""), "the hive itself is never deleted");
        // ".." parts are refused rather than resolved up to the hive or above.
        QVERIFY(!registry::deleteKey(Hive::CurrentUser, "Software\\..\\.."));
        QVERIFY(QDir(m_tmp.path() + "/reg/HKEY_CURRENT_USER").exists());
    }

    // Three spellings of one key: exact, other case with a trailing separator, and forward slashes
    // with a doubled separator.
    void deleteKeyThatIsALinkRemovesTheLinkOnly_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("key") << "Software\\A\\Linked";
        QTest::newRow("other case, trailing separator") << "software\\a\\LINKED\\";
        QTest::newRow("slashes") << "Software/A/Linked//";
    }
    void deleteKeyThatIsALinkRemovesTheLinkOnly()
    {
        QFETCH(QString, key);
        const QString outside = m_tmp.path() + "/linked-target";
        // The target survives earlier rows in the shared temporary folder, so it is rebuilt fresh.
        QDir(outside).removeRecursively();
        QVERIFY(QDir().mkpath(outside + "/Sub"));
        // The target looks like a real key, with values and a subfolder, so a recursive delete
        // through the link would destroy it.
        writeFile(outside + "/values.ini", "[Values]\nv=1\n");
        writeFile(outside + "/Sub/precious", "keep");
        QVERIFY(registry::writeString(Hive::CurrentUser, "Software\\A\\Keep", "v", "1"));
        const QString link = m_tmp.path() + "/reg/HKEY_CURRENT_USER/Software/A/Linked";
        QVERIFY(QFile::link(outside, link));

        QVERIFY(registry::deleteKey(Hive::CurrentUser, key.toStdString()));
        // The link itself is removed, not just emptied.
        QVERIFY(!QFileInfo(link).isSymLink());
        QVERIFY(registry::subKeys(Hive::CurrentUser, "Software\\A") == std::vector<std::string>{"Keep"});
        QVERIFY(QFile::exists(outside + "/values.ini"));
        QVERIFY(QFile::exists(outside + "/Sub/precious"));
    }

    // Escape attempts with backslash and slash separators, and a "." part.
    void pathEscapesAreRefused_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("parent") << "SOFTWARE\\..\\..\\..\\escape";
        QTest::newRow("slash parent") << "SOFTWARE/../../x";
        QTest::newRow("dot") << ".\\SOFTWARE";
    }
    void pathEscapesAreRefused()
    {
        QFETCH(QString, key);
        QVERIFY(!registry::writeString(Hive::LocalMachine, key.toStdString(), "v", "1"));
        std::string out;
        QVERIFY(!registry::readString(Hive::LocalMachine, key.toStdString(), "v", out));
        // Resolved, "SOFTWARE\..\..\..\escape" from reg/HKEY_LOCAL_MACHINE would climb to the
        // temporary folder and create "escape" there.
        QVERIFY(!QDir(m_tmp.path() + "/escape").exists());
        QVERIFY(!QDir(m_tmp.path() + "/x").exists());
    }

    void handWrittenFileIsRead()
    {
        // CR LF endings, a comment, a lower-case section name, blanks before a name, a line
        // without '=', and a second section.
        writeFile(m_tmp.path() + "/reg/HKEY_LOCAL_MACHINE/SOFTWARE/Veyra/Notes/values.ini",
                  "; written by hand\r\n[values]\r\n  InstallPath = /opt/x\r\nbroken line\r\n\r\n[Other]\r\nHidden=1\r\n");
        std::string out;
        QVERIFY(registry::readString(Hive::LocalMachine, "SOFTWARE\\Veyra\\Notes", "installpath", out));
        // The name is trimmed and the section matched case-insensitively. The blank after '='
        // stays part of the data; only the CR is stripped.
        QCOMPARE(out, std::string(" /opt/x"));
        // Only entries of the Values section are listed. "broken line" and Other's Hidden are not.
        QCOMPARE(registry::valueNames(Hive::LocalMachine, "SOFTWARE\\Veyra\\Notes"),
                 std::vector<std::string>{"InstallPath"});
    }

    // Four threads each write 25 distinct names to one key, 100 in total. A lost read-modify-write
    // update would leave fewer names.
    void concurrentWritersLoseNothing()
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([t] {
                for (int i = 0; i < 25; ++i)
                    registry::writeString(Hive::CurrentUser, "SOFTWARE\\Busy",
                                          "t" + std::to_string(t) + "_" + std::to_string(i), "x");
            });
        }
        for (auto &th : threads)
            th.join();
        QCOMPARE(registry::valueNames(Hive::CurrentUser, "SOFTWARE\\Busy").size(), size_t(100));
    }

    // --- INI files ---

    void iniRead_data()
    {
        // The file has an entry before any section, and "[ Second ]" with blanks inside the
        // brackets and CR LF endings.
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "Main" << "Path" << "/opt/app";
        QTest::newRow("case-insensitive") << "MAIN" << "path" << "/opt/app";
        // Both the name and the data are trimmed: "  Spaced  =  a b  " gives "a b".
        QTest::newRow("trimmed") << "main" << "Spaced" << "a b";
        // Surrounding double quotes are removed, and the blanks inside them are kept.
        QTest::newRow("quotes removed") << "Main" << "Quoted" << " q ";
        // With Dup written twice, the first entry wins.
        QTest::newRow("first section only") << "Main" << "Dup" << "1";
        QTest::newRow("other section") << "Second" << "Path" << "second";
        QTest::newRow("missing key") << "Main" << "Nope" << "DEF";
        QTest::newRow("missing section") << "None" << "Path" << "DEF";
        QTest::newRow("commented key") << "Main" << "Off" << "DEF";
        // A present key with empty data returns "", not the default.
        QTest::newRow("empty value") << "Main" << "Empty" << "";
    }
    void iniRead()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const QString file = m_tmp.path() + "/read.ini";
        writeFile(file, "top=1\n[Main]\nPath=/opt/app\n  Spaced  =  a b  \nQuoted=\" q \"\nDup=1\nDup=2\n;Off=1\nEmpty=\n"
                        "[ Second ]\r\nPath=second\r\n");
        QCOMPARE(QString::fromStdString(ini::readString(file.toStdString(), section.toStdString(),
                                                        key.toStdString(), "DEF")),
                 expected);
    }

    void iniMissingFileGivesDefault()
    {
        QCOMPARE(ini::readString("/nonexistent/x.ini", "a", "b", "d"), std::string("d"));
        // Without a default argument, a missing file gives an empty string.
        QCOMPARE(ini::readString("/nonexistent/x.ini", "a", "b"), std::string());
    }

    void iniWriteKeepsTheRest()
    {
        // Neither "w" nor "sub" exists yet.
        const std::string file = (m_tmp.path() + "/w/sub/write.ini").toStdString();
        QVERIFY(ini::writeString(file, "Main", "Path", "/a"));   // creates folder and file
        QVERIFY(ini::writeString(file, "Main", "Other", "b"));
        QVERIFY(ini::writeString(file, "Extra", "K", "v"));
        QVERIFY(ini::writeString(file, "main", "PATH", "/changed"));
        QVERIFY(ini::writeString(file, "MAIN", "Late", "z"));  // appended inside [Main], not at the end
        QCOMPARE(ini::readString(file, "Main", "Path"), std::string("/changed"));
        QCOMPARE(ini::readString(file, "Extra", "K"), std::string("v"));
        QCOMPARE(ini::readString(file, "Main", "Late"), std::string("z"));
        QFile f(QString::fromStdString(file));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Path is rewritten in place with its first spelling. Late is inserted after Main's last
        // entry, before the blank line. Lines end in LF, and sections are separated by one blank
        // line.
        QCOMPARE(f.readAll(), QByteArray("[Main]\nPath=/changed\nOther=b\nLate=z\n\n[Extra]\nK=v\n"));

        // Entries that would not read back are refused.
        QVERIFY(!ini::writeString(file, "Main", "a=b", "v"));
        QVERIFY(!ini::writeString(file, "Main", "k", "two\nlines"));
        // An empty section name is refused.
        QVERIFY(!ini::writeString(file, "", "k", "v"));
    }

    void iniWritePreservesComments()
    {
        const QString file = m_tmp.path() + "/c.ini";
        writeFile(file, "; header\n[S]\n; note\nA=1\n\n[T]\nB=2\n");
        QVERIFY(ini::writeString(file.toStdString(), "S", "A", "9"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Only A's line changes; the comments, the blank line and the other section stay byte for
        // byte.
        QCOMPARE(f.readAll(), QByteArray("; header\n[S]\n; note\nA=9\n\n[T]\nB=2\n"));
    }
};

// Runs without creating a QCoreApplication. The moc include supplies the meta-object code for a
// Q_OBJECT class declared in a .cpp file.
QTEST_APPLESS_MAIN(TstRegistry)
#include "tst_registry.moc"
