// Deleting with Hostkit whatever a path's spelling and whatever happens meanwhile: dot
// components name what the cleaned text names, a folder swapped for a link during a walk is
// never followed, names that are not UTF-8 and paths longer than PATH_MAX are removed, results
// say what is there, and log lines hold a path on one line.
#include "FileFixture.h"
#include "Hostkit.h"

#include <tw/machinectl.h>
#include <tw/process.h>
#include <tw/registry.h>

#include <testkit/Waits.h>

#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace tw;

namespace {

// Walks `relative` (bytes, any length) below `root` one component at a time; the last is looked
// at without following a link. -1 when a component is missing.
int lstatBelow(const QByteArray &root, const QByteArray &relative, struct stat *st)
{
    int fd = ::open(root.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const QList<QByteArray> parts = relative.split('/');
    for (int i = 0; fd >= 0 && i + 1 < parts.size(); ++i) {
        const int next = ::openat(fd, parts.at(i).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
    }
    if (fd < 0)
        return -1;
    const int rc = ::fstatat(fd, parts.last().constData(), st, AT_SYMLINK_NOFOLLOW);
    ::close(fd);
    return rc;
}

bool existsBelow(const QByteArray &root, const QByteArray &relative)
{
    struct stat st {};
    return lstatBelow(root, relative, &st) == 0;
}

// Makes the folders and the file of `relative` below `root`, one component at a time.
bool makeBelow(const QByteArray &root, const QByteArray &relative, bool folder)
{
    int fd = ::open(root.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const QList<QByteArray> parts = relative.split('/');
    for (int i = 0; fd >= 0 && i + 1 < parts.size(); ++i) {
        ::mkdirat(fd, parts.at(i).constData(), 0755);
        const int next = ::openat(fd, parts.at(i).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
    }
    if (fd < 0)
        return false;
    bool ok = false;
    if (folder) {
        ok = ::mkdirat(fd, parts.last().constData(), 0755) == 0;
    } else {
        const int file = ::openat(fd, parts.last().constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ok = file >= 0;
        if (file >= 0)
            ::close(file);
    }
    ::close(fd);
    return ok;
}

// The names of the folder a swapped-in link points at, which no run may touch. A folder the
// walk is in holds the same names, so a removal by path that went through the link would take
// that folder's entries.
const QStringList kOtherNames{"precious-0.txt", "precious-1.txt", "precious-2.txt", "precious-3.txt",
                              "precious-4.txt", "precious-5.txt", "precious-6.txt", "precious-7.txt",
                              "precious-8.txt", "precious-9.txt", "sub/deep.txt", ".hidden"};

struct OtherFolder
{
    QString path;
    bool make(const QString &at)
    {
        path = at;
        for (const QString &name : kOtherNames) {
            if (!touch(path + "/" + name))
                return false;
        }
        return true;
    }
    bool intact() const { return entriesBelow(path).size() == kOtherNames.size() + 1; }
    QString left() const { return entriesBelow(path).join(' '); }
};

// A folder a walk is in when the swap comes: many files first (in name order), then the names
// of the other folder.
bool makeVictim(const QString &path)
{
    for (int i = 0; i < 200; ++i) {
        if (!touch(path + QStringLiteral("/a%1.txt").arg(i, 3, 10, QChar('0'))))
            return false;
    }
    for (const QString &name : kOtherNames) {
        if (!touch(path + "/" + name))
            return false;
    }
    return true;
}

// Sees a folder change (an entry removed or added) through a descriptor, so that waiting for
// it looks up no name and slows no walk in it down.
class FolderWatch
{
public:
    explicit FolderWatch(const QString &path)
        : m_nFd(::open(QFile::encodeName(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC))
    {
        ::fstat(m_nFd, &m_first);
    }
    ~FolderWatch()
    {
        if (m_nFd >= 0)
            ::close(m_nFd);
    }
    bool changed() const
    {
        struct stat now {};
        return m_nFd < 0 || ::fstat(m_nFd, &now) != 0 || now.st_mtim.tv_sec != m_first.st_mtim.tv_sec
            || now.st_mtim.tv_nsec != m_first.st_mtim.tv_nsec;
    }

private:
    int m_nFd;
    struct stat m_first {};
};

// One run: `call` while a thread waits for `started` and then makes `swap`. Gives whether the
// swap was made. The thread gives up waiting after a bound, so a run always ends.
bool raceOnce(const std::function<bool()> &started, const std::function<bool()> &swap,
              const std::function<void()> &call)
{
    std::atomic<bool> go{false};
    bool swapped = false;
    std::thread thread([&] {
        while (!go.load())
            std::this_thread::yield();
        QDeadlineTimer deadline(tw::testkit::scaledMs(2000));
        while (!started() && !deadline.hasExpired()) {
        }
        swapped = swap();
    });
    go = true;
    call();
    thread.join();
    return swapped;
}

// Runs of one race: at most this many, fewer when the time given to it is used up.
constexpr int kRuns = 40;
constexpr int kRaceBudgetMs = 6000;

bool exchange(const QString &a, const QString &b)
{
    return ::renameat2(AT_FDCWD, QFile::encodeName(a).constData(), AT_FDCWD,
                       QFile::encodeName(b).constData(), RENAME_EXCHANGE) == 0;
}

// Moves `folder` away and puts a link to `target` in its place.
bool swapForLink(const QString &folder, const QString &movedTo, const QString &target)
{
    if (::rename(QFile::encodeName(folder).constData(), QFile::encodeName(movedTo).constData()) != 0)
        return false;
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(folder).constData()) == 0;
}

// Messages written while it lives.
class MessageLog
{
public:
    MessageLog()
    {
        s_pLog = this;
        m_previous = qInstallMessageHandler(&MessageLog::handle);
    }
    ~MessageLog()
    {
        qInstallMessageHandler(m_previous);
        s_pLog = nullptr;
    }
    QStringList lines;

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        if (s_pLog)
            s_pLog->lines << text;
    }
    static MessageLog *s_pLog;
    QtMessageHandler m_previous = nullptr;
};
MessageLog *MessageLog::s_pLog = nullptr;

const char *const kTypedUrls = "Software\\Microsoft\\Internet Explorer\\TypedURLs";

} // namespace

class TestHostkitDelete : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    Hostkit *m_pKit = Hostkit::getInstance();

    QString fresh(const QString &name)
    {
        static int n = 0;
        const QString path = m_dir.filePath(QStringLiteral("%1-%2").arg(name).arg(++n));
        QDir().mkpath(path);
        return path;
    }

private slots:
    void init() { qputenv("TARNWELL_DRY_RUN", "0"); } // the test's own fixture folders
    void cleanupTestCase() { qputenv("TARNWELL_DRY_RUN", "1"); }

    // ---- spellings ----

    void dotSpellingsNameTheLink_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("asDir");
        for (const char *form : {"/.", "/./", "/.//", "/sub/..", "/sub/../", "//./sub/./..//"}) {
            QTest::addRow("delDir link%s", form) << form << true;
            QTest::addRow("delFile link%s", form) << form << false;
        }
    }
    void dotSpellingsNameTheLink()
    {
        QFETCH(QString, form);
        QFETCH(bool, asDir);
        const QString root = fresh("dots");
        QVERIFY(touch(root + "/target/sub/inner.txt"));
        QVERIFY(touch(root + "/target/top.txt"));
        QVERIFY(QDir().mkpath(root + "/holder"));
        QVERIFY(QFile::link(root + "/target", root + "/holder/link"));
        const QString path = root + "/holder/link" + form;
        QVERIFY(asDir ? m_pKit->delDir(path) : m_pKit->delFile(path));
        QVERIFY2(!QFileInfo(root + "/holder/link").isSymLink(), "the link goes");
        QCOMPARE(entriesBelow(root + "/target"), QStringList({"sub", "sub/inner.txt", "top.txt"}));
        QVERIFY2(QFileInfo::exists(root + "/holder"), "the folder holding the link is not left empty by the link's target");
    }

    void dotSpellingsOfAFolder_data()
    {
        QTest::addColumn<QString>("path"); // below the fixture folder, which holds tree/{a.txt, sub/b.txt}
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("tree/.") << "tree/." << true << QStringList{"keep.txt"};
        QTest::newRow("tree/sub/..") << "tree/sub/.." << true << QStringList{"keep.txt"};
        QTest::newRow("tree/sub/../sub") << "tree/sub/../sub" << true << QStringList{"keep.txt", "tree", "tree/a.txt"};
        QTest::newRow("missing/..") << "missing/../tree/sub" << true << QStringList{"keep.txt", "tree", "tree/a.txt"};
        QTest::newRow("a file is no folder") << "tree/./a.txt" << false
                                             << QStringList{"keep.txt", "tree", "tree/a.txt", "tree/sub", "tree/sub/b.txt"};
    }
    void dotSpellingsOfAFolder()
    {
        QFETCH(QString, path);
        QFETCH(bool, result);
        QFETCH(QStringList, left);
        const QString root = fresh("dotfolders");
        QVERIFY(touch(root + "/keep.txt"));
        QVERIFY(touch(root + "/tree/a.txt"));
        QVERIFY(touch(root + "/tree/sub/b.txt"));
        QCOMPARE(m_pKit->delDir(root + "/" + path), result);
        QCOMPARE(entriesBelow(root), left);
    }

    // ---- results ----

    void delDirResults_data()
    {
        QTest::addColumn<QStringList>("files"); // below the fixture folder; "name/" a folder
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("last entry a folder") << QStringList{"other.txt", "tree/a.txt", "tree/z/b.txt"} << "tree" << true
                                             << QStringList{"other.txt"};
        QTest::newRow("folders only") << QStringList{"other.txt", "tree/A/x/", "tree/b/", "tree/C/y/z.txt"} << "tree" << true
                                      << QStringList{"other.txt"};
        // Only the outermost call removes the parents it leaves empty.
        QTest::newRow("emptied parents go") << QStringList{"X/other.txt", "X/p1/p2/t/a.txt", "X/p1/p2/t/u/b.txt"}
                                            << "X/p1/p2/t" << true << QStringList{"X", "X/other.txt"};
        QTest::newRow("a parent that holds more stays") << QStringList{"X/p1/keep.txt", "X/p1/p2/t/a.txt"}
                                                        << "X/p1/p2/t" << true << QStringList{"X", "X/p1", "X/p1/keep.txt"};
        QTest::newRow("a hidden file stays") << QStringList{"other.txt", "tree/.hidden", "tree/z/b.txt"} << "tree" << false
                                             << QStringList{"other.txt", "tree", "tree/.hidden"};
        QTest::newRow("a hidden file deep down") << QStringList{"other.txt", "tree/a.txt", "tree/z/.h"} << "tree" << false
                                                 << QStringList{"other.txt", "tree", "tree/z", "tree/z/.h"};
        QTest::newRow("a hidden folder stays") << QStringList{"other.txt", "tree/.git/x"} << "tree" << false
                                               << QStringList{"other.txt", "tree", "tree/.git", "tree/.git/x"};
        QTest::newRow("missing") << QStringList{"other.txt"} << "tree" << true << QStringList{"other.txt"};
    }
    void delDirResults()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, path);
        QFETCH(bool, result);
        QFETCH(QStringList, left);
        const QString root = fresh("results");
        for (const QString &f : files)
            QVERIFY(f.endsWith('/') ? QDir().mkpath(root + "/" + f) : touch(root + "/" + f));
        QCOMPARE(m_pKit->delDir(root + "/" + path), result);
        QCOMPARE(entriesBelow(root), left);
    }

    void delDirLeavesWhatAListingDoesNotShow()
    {
        // A FIFO and a link that leads nowhere are not listed: they stay, and so does the folder.
        const QString root = fresh("unlisted");
        QVERIFY(touch(root + "/tree/a.txt"));
        QVERIFY(::mkfifo(QFile::encodeName(root + "/tree/fifo").constData(), 0600) == 0);
        QVERIFY(QFile::link(root + "/nowhere", root + "/tree/dangling"));
        QVERIFY(!m_pKit->delDir(root + "/tree"));
        QCOMPARE(entriesBelow(root), QStringList({"tree", "tree/dangling", "tree/fifo"}));
        QVERIFY(m_pKit->delFile(root + "/tree/fifo"));
        QVERIFY2(m_pKit->delFile(root + "/tree/dangling"), "named alone, a dangling link is removed");
        QVERIFY(m_pKit->delDir(root + "/tree"));
        QVERIFY2(!QFileInfo::exists(root), "the emptied parent goes too");
    }

    // ---- names as bytes, paths of any length ----

    void namesThatAreNotUtf8()
    {
        const QByteArray root = QFile::encodeName(fresh("bytes"));
        const QByteArray day1 = QDate::currentDate().addDays(-1).toString("yyyy-MM-dd").toUtf8();
        for (const QByteArray &f : {QByteArray("tree/f\xff"), QByteArray("tree/d\xfe/g\xff.txt"),
                                    QByteArray("keep/g\xff_1.png"), QByteArray("keep/keep\xe8\xaf\xad.txt"),
                                    QByteArray("keep/keep\xe8.txt"), QByteArray("log/h\xff_2000-01-01.log"),
                                    QByteArray("log/h\xff_") + day1 + ".log", QByteArray("log/h\xff_x.lo\xff")})
            QVERIFY2(makeBelow(root, f, false), f.constData());

        QVERIFY(m_pKit->delDir(QFile::decodeName(root + "/tree")));
        QVERIFY(!existsBelow(root, "tree"));

        // The keep list is compared as UTF-8 bytes: "keep语.txt" stays, a name of other bytes goes.
        QVERIFY(m_pKit->delFile(QFile::decodeName(root + "/keep"), QList<QString>{QString::fromUtf8("keep语.txt")}));
        QVERIFY(!existsBelow(root, "keep/g\xff_1.png"));
        QVERIFY(!existsBelow(root, "keep/keep\xe8.txt"));
        QVERIFY(existsBelow(root, "keep/keep\xe8\xaf\xad.txt"));

        QVERIFY(m_pKit->delFile(QFile::decodeName(root + "/log"), QStringLiteral("log")));
        QVERIFY(!existsBelow(root, "log/h\xff_2000-01-01.log"));
        QVERIFY2(existsBelow(root, QByteArray("log/h\xff_") + day1 + ".log"), "dated yesterday: kept");
        QVERIFY2(existsBelow(root, "log/h\xff_x.lo\xff"), "another suffix: kept");
    }

    void pathsLongerThanPathMax()
    {
        const QByteArray root = QFile::encodeName(fresh("long"));
        QByteArray deep;
        const QByteArray part(200, 'd');
        while (deep.size() <= PATH_MAX + 200)
            deep += part + '/';
        deep.chop(1);
        QVERIFY(makeBelow(root, deep + "/file.txt", false));
        QVERIFY(makeBelow(root, deep + "/tree/a.txt", false));
        QVERIFY(makeBelow(root, deep + "/tree/z/b.txt", false));
        QVERIFY(makeBelow(root, deep + "/sweep/x_1.log", false));
        QVERIFY(makeBelow(root, deep + "/sweep/keep.txt", false));
        const QString base = QFile::decodeName(root + '/' + deep);
        QVERIFY(base.size() > PATH_MAX);

        QVERIFY(m_pKit->delFile(base + "/file.txt"));
        QVERIFY2(!existsBelow(root, deep + "/file.txt"), "true only when the file is gone");
        QVERIFY(m_pKit->delDir(base + "/tree"));
        QVERIFY(!existsBelow(root, deep + "/tree"));
        QVERIFY(m_pKit->delFile(base + "/sweep", QStringLiteral("log")));
        QVERIFY(!existsBelow(root, deep + "/sweep/x_1.log"));
        QVERIFY(m_pKit->delFile(base + "/sweep", QList<QString>{}));
        QVERIFY(!existsBelow(root, deep + "/sweep/keep.txt"));

        // The whole deep tree at once: deeper than PATH_MAX from the folder it starts at.
        QVERIFY(makeBelow(root, deep + "/last.txt", false));
        QVERIFY(m_pKit->delDir(QFile::decodeName(root + '/' + part)));
        QVERIFY(!existsBelow(root, part));
    }

    void deepTreeNeedsFewDescriptors()
    {
        // Deeper than the descriptors a process may hold at once.
        const QByteArray root = QFile::encodeName(fresh("deep"));
        QByteArray deep("t");
        for (int i = 0; i < 1500; ++i)
            deep += "/d";
        QVERIFY(makeBelow(root, deep + "/leaf.txt", false));
        QVERIFY(makeBelow(root, "t/d/.hidden", false));
        QVERIFY2(!m_pKit->delDir(QFile::decodeName(root + "/t")), "the hidden file keeps its folders");
        QVERIFY(!existsBelow(root, deep));
        QVERIFY(existsBelow(root, "t/d/.hidden"));
        QVERIFY(!existsBelow(root, "t/d/d"));
    }

    // ---- races ----

    void delDirSwapsAreNotFollowed_data()
    {
        QTest::addColumn<bool>("top");      // the walked folder itself, or a subfolder of it
        QTest::addColumn<bool>("dryRun");
        QTest::newRow("subfolder swapped for a link") << false << false;
        QTest::newRow("subfolder swapped for a link, dry run") << false << true;
        QTest::newRow("top exchanged with a link") << true << false;
        QTest::newRow("top exchanged with a link, dry run") << true << true;
    }
    void delDirSwapsAreNotFollowed()
    {
        // Subfolder: tree/{f000 ... f099, zz/{a000 ... a199, the other folder's names}}; once the
        // walk is in zz, zz is moved away and a link to the other folder put in its place.
        // Top: once the walk is in the folder, the folder and a link to the other folder exchange
        // names.
        QFETCH(bool, top);
        QFETCH(bool, dryRun);
        const QString root = fresh(top ? "swaptop" : "swapsub");
        OtherFolder other;
        QVERIFY(other.make(root + "/other"));
        int swaps = 0;
        int runs = 0;
        QElapsedTimer time;
        time.start();
        for (; runs < kRuns && time.elapsed() < tw::testkit::scaledMs(kRaceBudgetMs); ++runs) {
            const QString tree = root + QStringLiteral("/tree%1").arg(runs);
            const QString aside = root + QStringLiteral("/aside%1").arg(runs);   // moved zz, or the link
            if (top) {
                QVERIFY(makeVictim(tree));
                QVERIFY(QFile::link(other.path, aside));
            } else {
                for (int i = 0; i < 100; ++i)
                    QVERIFY(touch(tree + QStringLiteral("/f%1.txt").arg(i, 3, 10, QChar('0'))));
                QVERIFY(makeVictim(tree + "/zz"));
            }
            const int before = entriesBelow(tree).size();
            const FolderWatch walk(top ? tree : tree + "/zz");
            qputenv("TARNWELL_DRY_RUN", dryRun ? "1" : "0");
            if (dryRun)
                QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^dry run: not removing "));
            const bool swapped = raceOnce(
                [&] { return dryRun || walk.changed(); },
                [&] { return top ? exchange(tree, aside) : swapForLink(tree + "/zz", aside, other.path); },
                [&] { m_pKit->delDir(tree); });
            qputenv("TARNWELL_DRY_RUN", "0");
            swaps += swapped ? 1 : 0;
            QVERIFY2(other.intact(), qPrintable(QStringLiteral("run %1: %2").arg(runs).arg(other.left())));
            // Under the dry run all is still there, wherever the swap put it.
            if (dryRun && top)
                QCOMPARE(entriesBelow(swapped ? aside : tree).size(), before);
            else if (dryRun)
                QCOMPARE(entriesBelow(tree).size() + entriesBelow(aside).size(), before);
        }
        qInfo("%d of %d runs swapped the folder for a link during the walk", swaps, runs);
    }

    void clearSystemSwapsAreNotFollowed_data()
    {
        QTest::addColumn<QString>("swap");
        QTest::addColumn<bool>("dryRun");
        QTest::newRow("Trash subfolder") << "trash sub" << false;
        QTest::newRow("Trash files folder exchanged") << "trash files" << false;
        QTest::newRow("registry subkey") << "key sub" << false;
        QTest::newRow("registry key exchanged") << "key" << false;
        QTest::newRow("Trash subfolder, dry run") << "trash sub" << true;
        QTest::newRow("registry subkey, dry run") << "key sub" << true;
    }
    void clearSystemSwapsAreNotFollowed()
    {
        QFETCH(QString, swap);
        QFETCH(bool, dryRun);
        const QString root = fresh("clear");
        OtherFolder other;
        QVERIFY(other.make(root + "/other"));
        const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + "/Trash";
        const QString key = QString::fromStdString(registry::rootFolder())
            + "/HKEY_CURRENT_USER/Software/Microsoft/Internet Explorer/TypedURLs";
        const auto hive = registry::Hive::CurrentUser;
        int swaps = 0;
        int runs = 0;
        QElapsedTimer time;
        time.start();
        for (; runs < kRuns / 2 && time.elapsed() < tw::testkit::scaledMs(kRaceBudgetMs / 2); ++runs) {
            // The Trash, hidden entries in it; the typed-address key with subkeys, laid out as the
            // registry layer keeps them. The folder swapped is the one the walk is in.
            for (int i = 0; i < 50; ++i) {
                QVERIFY(touch(trash + QStringLiteral("/files/f%1.txt").arg(i)));
                QVERIFY(touch(trash + QStringLiteral("/info/f%1.txt.trashinfo").arg(i)));
            }
            QVERIFY(touch(trash + "/files/.hidden"));
            QVERIFY(touch(trash + "/files/.dir/.inner"));
            QVERIFY(touch(trash + "/expunged/x"));
            QVERIFY(registry::writeString(hive, kTypedUrls, "url1", "http://x"));
            for (int i = 0; i < 20; ++i)
                QVERIFY(touch(key + QStringLiteral("/s%1/values.ini").arg(i)));
            QString victim;
            if (swap == "trash sub")
                victim = trash + "/files/zz";
            else if (swap == "trash files")
                victim = trash + "/files";
            else if (swap == "key sub")
                victim = key + "/zz";
            else
                victim = key;
            QVERIFY(makeVictim(victim));
            const QString moved = root + QStringLiteral("/moved%1").arg(runs);
            const QString link = root + QStringLiteral("/link%1").arg(runs);
            QVERIFY(QFile::link(other.path, link));
            const FolderWatch walk(victim);
            const bool sub = swap.endsWith("sub");

            qputenv("TARNWELL_DRY_RUN", dryRun ? "1" : "0");
            if (dryRun) {
                QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^dry run: not emptying "));
                QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^dry run: not removing "));
            }
            bool result = false;
            const bool swapped = raceOnce([&] { return dryRun || walk.changed(); },
                                          [&] { return sub ? swapForLink(victim, moved, other.path) : exchange(victim, link); },
                                          [&] { result = m_pKit->clearSystem(); });
            qputenv("TARNWELL_DRY_RUN", "0");
            QVERIFY(result);
            swaps += swapped ? 1 : 0;
            QVERIFY2(other.intact(), qPrintable(QStringLiteral("run %1: %2").arg(runs).arg(other.left())));
            if (dryRun) {
                QVERIFY(QFileInfo::exists(trash + "/files/.hidden"));
                QVERIFY(QFileInfo::exists(key + "/s0/values.ini"));
            } else if (sub) {
                // Everything else is gone, hidden entries included; the link that took the
                // walked folder's name after the walk had listed it may stay.
                const QStringList linkAtMost = swapped ? QStringList{"zz"} : QStringList();
                QCOMPARE(entriesBelow(trash + "/files"), swap == "trash sub" ? linkAtMost : QStringList());
                QCOMPARE(entriesBelow(trash + "/info"), QStringList());
                QCOMPARE(entriesBelow(key), swap == "key sub" ? linkAtMost : QStringList());
            }
            // A plain Trash and no key again for the next run; links removed as links.
            for (const QString &path : {trash + "/files", key}) {
                if (QFileInfo(path).isSymLink())
                    QVERIFY(QFile::remove(path));
            }
            QVERIFY(QDir(trash).removeRecursively());
            QDir(key).removeRecursively();
        }
        qInfo("%d of %d runs swapped the folder being walked for a link", swaps, runs);
    }

    // ---- log lines ----

    void pathsStayOnOneLogLine_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("line"); // %1: the fixture folder
        QTest::newRow("delFile") << "delFile" << "dry run: not removing \"%1/x\\ndry run: not removing /etc\"";
        QTest::newRow("delDir") << "delDir" << "dry run: not removing \"%1/x\\ndry run: not removing /etc\"";
        QTest::newRow("sweep, a name in the folder") << "sweep"
                                                   << "dry run: not removing \"%1/a\\n\\\\b_\\t\\x1b\\xff.log\"";
        QTest::newRow("disk of a missing path") << "disk" << "GetDiskFreeSpaceEx failed of %1/x\\nforged";
        QTest::newRow("a spared process's name") << "kill" << "killProcess: not ending process 1 (tw\\nforged): the first process of the system";
    }
    void pathsStayOnOneLogLine()
    {
        QFETCH(QString, call);
        QFETCH(QString, line);
        const QString root = fresh("log");
        const QString forged = root + "/x\ndry run: not removing /etc";
        if (call == "delFile")
            QVERIFY(touch(forged));
        else if (call == "delDir")
            QVERIFY(touch(forged + "/sub/a.txt"));
        else if (call == "sweep")
            QVERIFY(makeBelow(QFile::encodeName(root), "a\n\\b_\t\x1b\xff.log", false));
        qputenv("TARNWELL_DRY_RUN", "1");
        QStringList lines;
        {
            MessageLog log;
            if (call == "delFile") {
                QVERIFY(m_pKit->delFile(forged));
            } else if (call == "delDir") {
                QVERIFY(m_pKit->delDir(forged));
            } else if (call == "sweep") {
                QVERIFY(m_pKit->delFile(root, QStringLiteral("log")));
            } else if (call == "disk") {
                QCOMPARE(m_pKit->getDiskFree(root + "/x\nforged"), -1);
            } else {
                const QString proc = root + "/proc";
                QVERIFY(touch(proc + "/1/status"));
                QFile status(proc + "/1/status");
                QVERIFY(status.open(QIODevice::WriteOnly));
                status.write("Name:\ttw\nforged\nPid:\t1\nPPid:\t0\n");
                status.close();
                QVERIFY(QFile::link("/opt/x/tw\nforged", proc + "/1/exe"));
                process::setProcRoot(proc.toStdString());
                m_pKit->killProcess(QStringLiteral("tw\nforged"));
                process::setProcRoot(std::string());
            }
            lines = log.lines;
        }
        qputenv("TARNWELL_DRY_RUN", "0");
        QCOMPARE(lines, QStringList{line.arg(root)});
    }
};

QTEST_GUILESS_MAIN(TestHostkitDelete)
#include "tst_hostkit_delete.moc"
