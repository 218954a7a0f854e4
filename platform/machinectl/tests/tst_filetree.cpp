// Removing trees from open folders: paths cleaned as text, what a listing shows, deep trees with
// few descriptors, and a folder moved out from under the walk ending it.
#include <tw/filetree.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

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
};

QTEST_GUILESS_MAIN(TestFiletree)
#include "tst_filetree.moc"
