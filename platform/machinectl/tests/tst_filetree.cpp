// Removing trees from open folders: paths cleaned as text, what a listing shows, deep trees with
// few descriptors, and a folder moved out from under the walk ending it.
#include <tw/filetree.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tw::filetree;

namespace {

bool touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly);
}

QStringList names(const std::vector<Entry> &entries)
{
    QStringList lst;
    for (const Entry &e : entries)
        lst << QString::fromStdString(e.name);
    return lst;
}

} // namespace

class TestFiletree : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void cleanPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("plain") << "/a/b" << "/a/b";
        QTest::newRow("trailing slashes") << "/a/link///" << "/a/link";
        QTest::newRow("dot") << "/a/link/." << "/a/link";
        QTest::newRow("dot slash") << "/a/link/./" << "/a/link";
        QTest::newRow("dot and slashes") << "/a/link/.//" << "/a/link";
        QTest::newRow("dot-dot") << "/a/link/sub/.." << "/a/link";
        QTest::newRow("dot-dot slash") << "/a/link/sub/../" << "/a/link";
        QTest::newRow("repeated slashes") << "//a//b" << "/a/b";
        QTest::newRow("dot-dot at the root") << "/../a" << "/a";
        QTest::newRow("root") << "/" << "/";
        QTest::newRow("root's parent") << "/.." << "/";
        QTest::newRow("relative") << "a/./b/../c" << "a/c";
        QTest::newRow("relative above its start") << "../a/../../b" << "../../b";
        QTest::newRow("empty") << "" << ".";
        QTest::newRow("all gone") << "a/.." << ".";
        QTest::newRow("dots in names") << "/a/..b/.c./..." << "/a/..b/.c./...";
    }
    void cleanPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, cleaned);
        QCOMPARE(QString::fromStdString(tw::filetree::cleanPath(path.toStdString())), cleaned);
    }

    void listingShowsWhatADefaultListingShows()
    {
        const QString root = m_dir.filePath("list");
        for (const char *f : {"b.txt", "A.txt", "c/x", ".hidden", ".dir/y", "a.txt"})
            QVERIFY(touch(root + "/" + f));
        QVERIFY(::mkfifo(QFile::encodeName(root + "/fifo").constData(), 0600) == 0);
        QVERIFY(QFile::link(root + "/nowhere", root + "/dangling"));
        QVERIFY(QFile::link(root + "/c", root + "/dirlink"));
        QVERIFY(QFile::link(root + "/fifo", root + "/fifolink"));
        const Fd folder = openFolder(QFile::encodeName(root).toStdString(), true);
        QVERIFY(folder.valid());
        auto byName = [](const std::string &a, const std::string &b) { return a < b; };
        QCOMPARE(names(list(folder.get(), Listing::Shown, byName)),
                 QStringList({"A.txt", "a.txt", "b.txt", "c", "dirlink", "fifolink"}));
        QCOMPARE(names(list(folder.get(), Listing::Everything, byName)),
                 QStringList({".dir", ".hidden", "A.txt", "a.txt", "b.txt", "c", "dangling", "dirlink", "fifo", "fifolink"}));
        std::vector<Entry> entries = list(folder.get(), Listing::Everything, byName);
        QCOMPARE(int(entries.at(5).kind), int(Kind::Folder));
        QCOMPARE(int(entries.at(7).kind), int(Kind::Link));
        QCOMPARE(int(entries.at(8).kind), int(Kind::Other));
    }

    void openFolderFollowsLinksOnTheWay()
    {
        const QString root = m_dir.filePath("open");
        QVERIFY(touch(root + "/real/inner/file"));
        QVERIFY(QFile::link(root + "/real", root + "/link"));
        const Fd folder = openFolder(QFile::encodeName(root + "/link/inner").toStdString(), true);
        QVERIFY(folder.valid());
        QCOMPARE(names(list(folder.get(), Listing::Shown)), QStringList({"file"}));
        std::string name;
        const Fd parent = openParent(QFile::encodeName(root + "/link").toStdString(), name);
        QVERIFY(parent.valid());
        QCOMPARE(QString::fromStdString(name), QStringLiteral("link"));
        QCOMPARE(int(removeTree(parent.get(), name, Listing::Everything)), int(Outcome::LinkRemoved));
        QVERIFY(QFileInfo::exists(root + "/real/inner/file"));
        QVERIFY(!openFolder(QFile::encodeName(root + "/missing/x").toStdString(), false).valid());
        QCOMPARE(errno, ENOENT);
    }

    void folderMovedOutFromUnderTheWalkEndsIt()
    {
        // top/d1/.../d40/{m1, m2}: while d40 is listed (its order is asked), d40 moves out of
        // d39. Its ".." then is not the folder the walk came from: the walk ends there, and
        // nothing above it, now not below d40, is touched.
        const QString root = m_dir.filePath("moved");
        QString deep = root + "/top";
        QVERIFY(touch(deep + "/z-above.txt"));
        for (int i = 1; i <= 40; ++i)
            deep += QStringLiteral("/d%1").arg(i);
        QVERIFY(touch(deep + "/m1"));
        QVERIFY(touch(deep + "/m2"));
        const QByteArray from = QFile::encodeName(deep);
        const QByteArray to = QFile::encodeName(root + "/escaped");
        bool moved = false;
        const Order order = [&](const std::string &a, const std::string &b) {
            if (!moved && (a == "m1" || a == "m2"))
                moved = ::rename(from.constData(), to.constData()) == 0;
            return a < b;
        };
        std::string name;
        const Fd parent = openParent(QFile::encodeName(root + "/top").toStdString(), name);
        QCOMPARE(int(removeTree(parent.get(), name, Listing::Everything, order)), int(Outcome::NotRemoved));
        QVERIFY(moved);
        QVERIFY2(QDir(root + "/escaped").isEmpty(), "the moved folder was emptied through its descriptor");
        QVERIFY2(QFileInfo::exists(root + "/top/z-above.txt"), "the walk ended: what came after stays");
        QVERIFY(QFileInfo::exists(root + "/top/d1/d2/d3"));
    }

    void relativePathsStartAtTheWorkingFolderItself()
    {
        // "." and ".." are named in the folder above them; a removed working folder is in none,
        // while a plain name is still looked up in it (and found nowhere else).
        const QString root = m_dir.filePath("relative");
        QVERIFY(QDir().mkpath(root + "/a/b"));
        QVERIFY(touch(root + "/a/b/x"));
        const QByteArray back = QFile::encodeName(QDir::currentPath());
        QVERIFY(::chdir(QFile::encodeName(root + "/a/b").constData()) == 0);
        struct Back
        {
            QByteArray path;
            ~Back()
            {
                if (::chdir(path.constData()) != 0)
                    qWarning("cannot return to the working folder");
            }
        } restore{back};
        std::string name;
        std::vector<Step> way;
        Fd parent = openParent(".", name, &way);
        QVERIFY(parent.valid());
        QCOMPARE(QString::fromStdString(name), QStringLiteral("b"));
        QCOMPARE(int(way.size()), 1);
        parent = openParent("..", name);
        QCOMPARE(QString::fromStdString(name), QStringLiteral("a"));
        parent = openParent("../b/x", name, &way);
        QCOMPARE(QString::fromStdString(name), QStringLiteral("x"));
        QCOMPARE(int(way.size()), 3); // the working folder, its parent, b
        QVERIFY(::unlink("x") == 0 && ::rmdir(QFile::encodeName(root + "/a/b").constData()) == 0);
        QVERIFY(!openParent(".", name).valid());
        QCOMPARE(errno, ESTALE);
        parent = openParent("x", name);
        QVERIFY(parent.valid());
        struct stat st {};
        QCOMPARE(::fstatat(parent.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW), -1);
        QCOMPARE(errno, ENOENT);
    }

    void emptyFoldersGoUpwardWhileTheWayHolds()
    {
        // top/g/p/leaf: once leaf has gone, p and g are left empty. g is moved away and a link to
        // a folder holding an empty p put in its place: the real p goes (its own ".." is the g the
        // way came through), the link stops the removal, and the other p stays.
        const QString root = m_dir.filePath("upward");
        QVERIFY(QDir().mkpath(root + "/top/g/p/leaf"));
        QVERIFY(QDir().mkpath(root + "/other/p"));
        std::string name;
        std::vector<Step> way;
        const Fd parent = openParent(QFile::encodeName(root + "/top/g/p/leaf").toStdString(), name, &way);
        QVERIFY(parent.valid());
        QCOMPARE(int(removeTree(parent.get(), name, Listing::Everything)), int(Outcome::Removed));
        QVERIFY(QDir().rename(root + "/top/g", root + "/moved"));
        QVERIFY(QFile::link(root + "/other", root + "/top/g"));
        removeEmptyFolders(parent.get(), way);
        QVERIFY2(!QFileInfo::exists(root + "/moved/p"), "the folder the walk came down through went");
        QVERIFY2(QFileInfo(root + "/other/p").isDir(), "the link's p stays");
        QVERIFY(QFileInfo(root + "/top/g").isSymLink());
        QVERIFY(QFileInfo(root + "/moved").isDir());
    }

    void theRootIsKnownHoweverReached()
    {
        // Only looked at here: emptying is tried in a jail by Hostkit's deletion tests.
        QVERIFY(isRoot(openFolder("/", false).get()));
        QVERIFY(isRoot(openFolder("/tmp/..", false).get()));
        std::string name;
        QVERIFY(openParent("/..", name).valid() && name.empty());
        QVERIFY(!isRoot(openFolder(QFile::encodeName(m_dir.path()).toStdString(), false).get()));
    }
};

QTEST_GUILESS_MAIN(TestFiletree)
#include "tst_filetree.moc"
