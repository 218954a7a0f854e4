// Deleting with Hostkit whatever a path's spelling and whatever happens meanwhile: dot
// components name what the cleaned text names, a folder swapped for a link during a walk is
// never followed, names that are not UTF-8 and paths longer than PATH_MAX are removed, results
// say what is there, and log lines hold a path on one line. A relative path starts at the working
// folder itself, a text that does not encode exactly names nothing, and the root is never
// emptied: those cases run in a child whose root is a scratch folder, never this machine's "/".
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
#include <sys/wait.h>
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

// What a call in a jail gave back: its result and whether it logged a line holding `logged`.
struct JailRun
{
    bool ran = false;
    bool result = false;
    bool logged = false;
};

// Runs `call` in a child process whose root is `jail`, after `setup` (its working folder, its
// environment) succeeded there: whatever the call removes, this machine's "/" is out of its reach.
// The child is single-threaded, calls only the library and ends with _exit.
JailRun inJail(const QString &jail, const std::function<bool()> &setup, const std::function<bool()> &call,
               const QString &logged)
{
    const QByteArray root = QFile::encodeName(jail);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chroot(root.constData()) != 0 || ::chdir("/") != 0 || !setup())
            ::_exit(2);
        bool result = false;
        bool seen = false;
        {
            MessageLog log;
            result = call();
            for (const QString &line : log.lines)
                seen = seen || line.contains(logged);
        }
        ::_exit((result ? 1 : 0) | (seen ? 4 : 0));
    }
    JailRun run;
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || (WEXITSTATUS(status) & 2))
        return run;
    run.ran = true;
    run.result = WEXITSTATUS(status) & 1;
    run.logged = WEXITSTATUS(status) & 4;
    return run;
}

// The entries of a jail but those below its folder `w`, where the working folders are.
QStringList jailEntries(const QString &jail)
{
    QStringList lst = entriesBelow(jail);
    lst.erase(std::remove_if(lst.begin(), lst.end(), [](const QString &e) { return e == "w" || e.startsWith("w/"); }),
              lst.end());
    return lst;
}

// A jail's own entries, named as those of a working folder in it are, so that a call that takes
// the working folder for "/" removes them.
bool makeJail(const QString &jail)
{
    return touch(jail + "/victim/a.txt") && touch(jail + "/victim/sub/b.txt") && touch(jail + "/victim.txt")
        && touch(jail + "/top.txt") && touch(jail + "/x_2000-01-01.log") && QDir().mkpath(jail + "/w");
}

// The one Hostkit call of a row, by its name.
bool callByName(Hostkit *kit, const QString &call)
{
    if (call == "delDir victim")
        return kit->delDir("victim");
    if (call == "delFile victim.txt")
        return kit->delFile("victim.txt");
    if (call == "keep-list sweep")
        return kit->delFile(".", QList<QString>{"top.txt"});
    if (call == "suffix sweep")
        return kit->delFile(".", QStringLiteral("log"));
    if (call == "delDir .")
        return kit->delDir(".");
    return false;
}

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

    // One row of delDirSwapsAreNotFollowed: a folder above the top swapped for a link while the
    // walk is in the top; the parents left empty are those the walk came down through, or none.
    void swapAboveTheTop(bool dryRun)
    {
        const QString root = fresh("swapabove");
        int swaps = 0;
        int runs = 0;
        QElapsedTimer time;
        time.start();
        for (; runs < kRuns && time.elapsed() < tw::testkit::scaledMs(kRaceBudgetMs); ++runs) {
            const QString top = root + QStringLiteral("/C%1").arg(runs);
            const QString tree = top + "/g/p/tree";
            const QString victim = root + QStringLiteral("/victim%1").arg(runs);
            const QString aside = root + QStringLiteral("/aside%1").arg(runs);
            for (int i = 0; i < 400; ++i)
                QVERIFY(touch(tree + QStringLiteral("/f%1.txt").arg(i, 3, 10, QChar('0'))));
            QVERIFY(QDir().mkpath(victim + "/p"));
            const FolderWatch walk(tree);
            qputenv("TARNWELL_DRY_RUN", dryRun ? "1" : "0");
            // Under the dry run the swap may come before the tree is looked up: then it is not there.
            QStringList lines;
            bool swapped = false;
            {
                MessageLog log;
                swapped = raceOnce([&] { return dryRun || walk.changed(); },
                                   [&] { return swapForLink(top + "/g", aside, victim); },
                                   [&] { m_pKit->delDir(tree); });
                lines = log.lines;
            }
            qputenv("TARNWELL_DRY_RUN", "0");
            for (const QString &line : lines)
                QVERIFY2(line.startsWith("dry run: not removing ") && dryRun, qPrintable(line));
            swaps += swapped ? 1 : 0;
            QVERIFY2(QFileInfo(victim + "/p").isDir(), qPrintable(QStringLiteral("run %1: the linked folder's p went").arg(runs)));
            if (dryRun)
                QCOMPARE(entriesBelow(swapped ? aside + "/p/tree" : tree).size(), 400);
            else
                QVERIFY(!QFileInfo::exists(aside + "/p/tree") && !QFileInfo::exists(tree));
        }
        qInfo("%d of %d runs swapped a folder above the top for a link during the walk", swaps, runs);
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

    // ---- the working folder ----

    void relativePathsStartAtTheWorkingFolder_data()
    {
        // The working folder has been removed, or its path is longer than PATH_MAX: either way it
        // has no name, and a relative path must still start there, never at "/".
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("gone"); // of the deep working folder's entries
        QTest::addColumn<bool>("dryRun");       // then nothing goes
        const QStringList all{"victim", "victim.txt", "x_2000-01-01.log", "top.txt"};
        for (const bool dryRun : {false, true}) {
            const char *mode = dryRun ? ", dry run" : "";
            QTest::addRow("removed, delDir victim%s", mode) << true << "delDir victim" << true << QStringList() << dryRun;
            QTest::addRow("removed, delFile victim.txt%s", mode) << true << "delFile victim.txt" << true << QStringList() << dryRun;
            QTest::addRow("removed, keep-list sweep%s", mode) << true << "keep-list sweep" << true << QStringList() << dryRun;
            QTest::addRow("removed, suffix sweep%s", mode) << true << "suffix sweep" << true << QStringList() << dryRun;
            QTest::addRow("removed, delDir . (in no folder)%s", mode) << true << "delDir ." << false << QStringList() << dryRun;
            QTest::addRow("deep, delDir victim%s", mode) << false << "delDir victim" << true << QStringList{"victim"} << dryRun;
            QTest::addRow("deep, delFile victim.txt%s", mode) << false << "delFile victim.txt" << true
                                                              << QStringList{"victim.txt"} << dryRun;
            QTest::addRow("deep, keep-list sweep%s", mode) << false << "keep-list sweep" << true
                                                           << QStringList{"victim.txt", "x_2000-01-01.log"} << dryRun;
            QTest::addRow("deep, suffix sweep%s", mode) << false << "suffix sweep" << true
                                                        << QStringList{"x_2000-01-01.log"} << dryRun;
            // The folder and then each parent left empty, found through ".." as there is no path.
            QTest::addRow("deep, delDir .%s", mode) << false << "delDir ." << true << all << dryRun;
        }
    }
    void relativePathsStartAtTheWorkingFolder()
    {
        QFETCH(bool, removed);
        QFETCH(QString, call);
        QFETCH(bool, result);
        QFETCH(QStringList, gone);
        QFETCH(bool, dryRun);
        QByteArray deep; // below the jail's "/w"
        for (int i = 0; i < 20; ++i)
            deep += QByteArray(250, 'a' + char(i)) + '/';
        deep.chop(1);
        const QByteArray shallow = "w/gone";
        const QString jail = fresh("jail");
        QVERIFY(makeJail(jail));
        const QByteArray root = QFile::encodeName(jail);
        const QByteArray work = removed ? shallow : "w/" + deep;
        if (removed)
            QVERIFY(QDir().mkpath(QFile::decodeName(root + '/' + work))); // empty, to be removed
        for (const char *name : {"victim/a.txt", "victim.txt", "x_2000-01-01.log", "top.txt"})
            QVERIFY(removed || makeBelow(root, work + '/' + name, false));
        const QStringList before = jailEntries(jail);
        qputenv("TARNWELL_DRY_RUN", dryRun ? "1" : "0");
        const JailRun run = inJail(
            jail,
            [&] {
                if (removed)
                    return ::chdir("/w/gone") == 0 && ::rmdir("/w/gone") == 0 && QDir::currentPath().isEmpty();
                if (::chdir("/w") != 0)
                    return false;
                for (const QByteArray &part : deep.split('/')) {
                    if (::chdir(part.constData()) != 0)
                        return false;
                }
                return QDir::currentPath().isEmpty(); // a path too long to be named
            },
            [&] { return callByName(m_pKit, call); }, QString());
        qputenv("TARNWELL_DRY_RUN", "0");
        QVERIFY2(run.ran, "the jail and its working folder were set up");
        QCOMPARE(jailEntries(jail), before);
        QCOMPARE(run.result, result);
        if (removed)
            return;
        const QStringList expectGone = dryRun ? QStringList() : gone;
        for (const char *name : {"victim", "victim.txt", "x_2000-01-01.log", "top.txt"}) {
            QVERIFY2(existsBelow(root, "w/" + deep + '/' + name) != expectGone.contains(name),
                     qPrintable(QStringLiteral("%1, dry run %2").arg(name).arg(dryRun)));
        }
        if (!dryRun && call == "delDir .")
            QVERIFY2(!existsBelow(root, "w"), "every parent left empty went, up to the jail's root");
        QVERIFY(m_pKit->delDir(jail + "/w")); // deeper than a temporary folder's removal reaches
    }

    // ---- texts that name no file ----

    void textsThatDoNotEncodeNameNothing_data()
    {
        // Encoding drops a lone high surrogate and turns a lone low one into "?": each would name
        // the entry that the fixture holds, as a zero byte would cut the text short.
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("path"); // below the fixture folder
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("dryRun");
        for (const bool dryRun : {false, true}) {
            const char *mode = dryRun ? ", dry run" : "";
            QTest::addRow("delDir, lone high surrogate%s", mode) << "delDir" << QString("target") + QChar(0xD800) << false << dryRun;
            QTest::addRow("delDir, lone low surrogate%s", mode) << "delDir" << QString("tar") + QChar(0xDFFF) + "get" << false << dryRun;
            QTest::addRow("delDir, zero byte%s", mode) << "delDir" << QString("target") + QChar(0) + "x" << false << dryRun;
            QTest::addRow("delFile, lone high surrogate%s", mode) << "delFile" << QString("file.txt") + QChar(0xD800) << false << dryRun;
            QTest::addRow("delFile, lone low surrogate%s", mode) << "delFile" << QString("file") + QChar(0xDFFF) + "txt" << false << dryRun;
            QTest::addRow("keep-list sweep, lone high surrogate%s", mode) << "keep" << QString("target") + QChar(0xD800) << true << dryRun;
            QTest::addRow("suffix sweep, lone low surrogate%s", mode) << "suffix" << QString("tar") + QChar(0xDFFF) + "get" << true << dryRun;
        }
    }
    void textsThatDoNotEncodeNameNothing()
    {
        QFETCH(QString, call);
        QFETCH(QString, path);
        QFETCH(bool, result);
        QFETCH(bool, dryRun);
        const QString root = fresh("texts");
        for (const char *f : {"target/a_1.log", "target/sub/b.txt", "tar?get/a_1.log", "file.txt", "file?txt"})
            QVERIFY(touch(root + "/" + f));
        const QStringList before = entriesBelow(root);
        const QString full = root + "/" + path;
        qputenv("TARNWELL_DRY_RUN", dryRun ? "1" : "0");
        bool got = !result;
        QStringList lines;
        {
            MessageLog log;
            if (call == "delDir")
                got = m_pKit->delDir(full);
            else if (call == "delFile")
                got = m_pKit->delFile(full);
            else if (call == "keep")
                got = m_pKit->delFile(full, QList<QString>{});
            else
                got = m_pKit->delFile(full, QStringLiteral("log"));
            lines = log.lines;
        }
        qputenv("TARNWELL_DRY_RUN", "0");
        QCOMPARE(entriesBelow(root), before);
        QCOMPARE(got, result);
        QVERIFY2(lines.size() == 1 && lines.first().contains("not a name a file can have"), qPrintable(lines.join('|')));
    }

    void diskFiguresOfATextThatDoesNotEncode()
    {
        // "tar?get" exists; the text with a lone low surrogate in its place is not its name.
        const QString root = fresh("disk");
        QVERIFY(QDir().mkpath(root + "/tar?get"));
        QVERIFY(m_pKit->getDiskFree(root + "/tar?get") >= 0);
        const QString text = root + "/tar" + QChar(0xDFFF) + "get";
        QCOMPARE(m_pKit->getDiskFree(text), -1);
        QCOMPARE(m_pKit->getDiskUsage(text), QString());
        QCOMPARE(m_pKit->getDiskFree(root + QChar(0) + "/x"), -1);
    }

    // ---- the root ----

    void theRootIsNeverEmptied_data()
    {
        // Run in a jail whose working folder is /a/b; a link /rootlink leads to "/", and the
        // user's data folder /data holds a Trash that is a link to "/".
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("dryRun");
        for (const bool dryRun : {false, true}) {
            const char *mode = dryRun ? ", dry run" : "";
            for (const char *path : {"/", "//", "/.", "/..", "/a/..", "/a/b/../../", "../..", "../../../..", "/rootlink/.."})
                QTest::addRow("delDir %s%s", path, mode) << "delDir" << path << false << dryRun;
            for (const char *path : {"/", "../..", "/rootlink", "/rootlink/"}) {
                QTest::addRow("keep-list sweep %s%s", path, mode) << "keep" << path << true << dryRun;
                QTest::addRow("suffix sweep %s%s", path, mode) << "suffix" << path << true << dryRun;
            }
            QTest::addRow("clearSystem, Trash a link to /%s", mode) << "clearSystem" << QString() << true << dryRun;
        }
    }
    void theRootIsNeverEmptied()
    {
        QFETCH(QString, call);
        QFETCH(QString, path);
        QFETCH(bool, result);
        QFETCH(bool, dryRun);
        const QString jail = fresh("rootjail");
        QVERIFY(makeJail(jail));
        for (const char *f : {"a/b/in.txt", "files/f.txt", "info/f.txt.trashinfo", "expunged/e", "data/x_1.log"})
            QVERIFY(touch(jail + "/" + f));
        QVERIFY(QFile::link("/", jail + "/rootlink"));
        QVERIFY(QFile::link("/", jail + "/data/Trash"));
        const QStringList before = entriesBelow(jail);
        qputenv("TARNWELL_DRY_RUN", dryRun ? "1" : "0");
        const JailRun run = inJail(
            jail,
            [] { return ::chdir("/a/b") == 0 && qputenv("XDG_DATA_HOME", "/data"); },
            [&] {
                if (call == "delDir")
                    return m_pKit->delDir(path);
                if (call == "keep")
                    return m_pKit->delFile(path, QList<QString>{});
                if (call == "suffix")
                    return m_pKit->delFile(path, QStringLiteral("log"));
                return m_pKit->clearSystem();
            },
            "the root of the file system");
        qputenv("TARNWELL_DRY_RUN", "0");
        QVERIFY2(run.ran, "the jail was set up");
        QCOMPARE(entriesBelow(jail), before);
        QCOMPARE(run.result, result);
        // Under the dry run the Trash is not looked at: that line says why nothing went.
        if (!(dryRun && call == "clearSystem"))
            QVERIFY2(run.logged, "a line says the root is left");
    }

    // ---- races ----

    void delDirSwapsAreNotFollowed_data()
    {
        QTest::addColumn<QString>("swap"); // the walked folder itself, a subfolder of it, or a folder above it
        QTest::addColumn<bool>("dryRun");
        QTest::newRow("subfolder swapped for a link") << "sub" << false;
        QTest::newRow("subfolder swapped for a link, dry run") << "sub" << true;
        QTest::newRow("top exchanged with a link") << "top" << false;
        QTest::newRow("top exchanged with a link, dry run") << "top" << true;
        QTest::newRow("folder above the top swapped for a link") << "above" << false;
        QTest::newRow("folder above the top swapped for a link, dry run") << "above" << true;
    }
    void delDirSwapsAreNotFollowed()
    {
        // Subfolder: tree/{f000 ... f099, zz/{a000 ... a199, the other folder's names}}; once the
        // walk is in zz, zz is moved away and a link to the other folder put in its place.
        // Top: once the walk is in the folder, the folder and a link to the other folder exchange
        // names.
        // Above: C/g/p/tree/{f000 ... f399}; once the walk is in tree, g is moved away and a link
        // to a folder holding an empty p put in its place: that p is not a parent left empty.
        QFETCH(QString, swap);
        QFETCH(bool, dryRun);
        if (swap == "above")
            return swapAboveTheTop(dryRun);
        const bool top = swap == "top";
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
