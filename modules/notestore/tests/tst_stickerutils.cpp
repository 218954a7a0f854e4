// File helpers of the sticker model: folders, whole-file I/O, deletion, the day-folder clean-up
// and the retention cut-off under an injected clock.
#include "KStickerUtils.h"
#include "Undeletable.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Creates any missing parent folders first, so a path several levels deep can be written in one
// call. A failed open records the failure in QtTest and leaves the helper without writing.
void touch(const QString &path, const QByteArray &bytes = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Lists one folder level, with hidden names but without "." and "..". The names are sorted so that
// comparisons do not depend on the order the file system returns them in.
QStringList entries(const QString &dir)
{
    QStringList names = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

} // namespace

class TestStickerUtils : public QObject
{
    Q_OBJECT

private:
    // The shared instance, so a clock set through the static setClockSource stays in force across
    // tests until cleanup resets it.
    KStickerUtils *m_pUtils = KStickerUtils::getInstance();
    // The folder delFilesBeforeDate works on, taken from XDG_DATA_HOME; the retention tests build
    // their day folders here.
    QString storageDir() const { return qEnvironmentVariable("XDG_DATA_HOME") + "/Veyra/Tarnwell/FileStorage/"; }

private slots:
    // QtTest runs this after every test function and every data row. It clears the injected clock
    // and removes the storage folder, so each delFilesBeforeDate row starts from an empty store
    // and the test without a storage folder really finds none.
    void cleanup()
    {
        KStickerUtils::setClockSource({});
        QDir(storageDir()).removeRecursively();
    }

    // Backslashes in the suffix come out as forward slashes appended to the data home, and forward
    // slashes stay as they are. A trailing separator appears only when the suffix has one, and an
    // empty suffix gives the data home itself.
    void appDataDirFollowsDataHome_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("expected");
        const QString home = qEnvironmentVariable("XDG_DATA_HOME");
        QTest::newRow("config") << "\\Veyra\\Tarnwell\\config\\" << home + "/Veyra/Tarnwell/config/";
        QTest::newRow("storage") << "\\Veyra\\Tarnwell\\FileStorage\\" << home + "/Veyra/Tarnwell/FileStorage/";
        QTest::newRow("forward slashes") << "/Veyra/Tarnwell/config" << home + "/Veyra/Tarnwell/config";
        QTest::newRow("empty suffix") << "" << home;
    }
    void appDataDirFollowsDataHome()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, expected);
        QCOMPARE(m_pUtils->getAppDataDir(suffix), expected);
    }

    // The second text is shorter than the first: "first text, longer" is 18 bytes, while "语文" is 6
    // bytes of UTF-8. Any tail left over from an in-place overwrite would fail the compare, so
    // this checks that the file is replaced and that the text is stored as UTF-8.
    void saveFileCreatesFolderAndReplacesContent()
    {
        QTemporaryDir tmp;
        const QString dir = tmp.path() + "/a/b/";
        QVERIFY(m_pUtils->saveFile(dir, "cache.dat", QStringLiteral("first text, longer")));
        QVERIFY(m_pUtils->saveFile(dir, "cache.dat", QStringLiteral("语文")));
        QByteArray bytes;
        QVERIFY(m_pUtils->readFile(dir + "cache.dat", bytes));
        QCOMPARE(bytes, QStringLiteral("语文").toUtf8());
    }

    void saveFileFailures()
    {
        QTemporaryDir tmp;
        touch(tmp.path() + "/plainfile");
        // The folder cannot be made below a file, and a folder cannot be opened as a file.
        QVERIFY(!m_pUtils->saveFile(tmp.path() + "/plainfile/sub/", "x.txt", "t"));
        QDir().mkpath(tmp.path() + "/dir/taken");
        QVERIFY(!m_pUtils->saveFile(tmp.path() + "/dir/", "taken", "t"));
    }

    // A failed read must also clear the output, so a caller cannot mistake stale bytes for file
    // content.
    void readFileMissingEmptiesOut()
    {
        QByteArray bytes("stale");
        QVERIFY(!m_pUtils->readFile("/nonexistent/tarnwell.dat", bytes));
        QVERIFY(bytes.isEmpty());
    }

    // makeDir succeeds for a folder that already exists as well as for a new nested chain. It
    // fails where a path component is a plain file, and for an empty path.
    void makeDir()
    {
        QTemporaryDir tmp;
        QVERIFY(m_pUtils->makeDir(tmp.path()));
        QVERIFY(m_pUtils->makeDir(tmp.path() + "/x/y/z"));
        QVERIFY(QFileInfo(tmp.path() + "/x/y/z").isDir());
        touch(tmp.path() + "/file");
        QVERIFY(!m_pUtils->makeDir(tmp.path() + "/file/sub"));
        QVERIFY(!m_pUtils->makeDir(QString()));
    }

    // A missing path or an empty string gives false and creates nothing. A single file is deleted,
    // and a folder is removed as a whole tree, hidden entries and empty subfolders included.
    void delFile()
    {
        QTemporaryDir tmp;
        QVERIFY(!m_pUtils->delFile(tmp.path() + "/missing"));
        QVERIFY(!m_pUtils->delFile(QString()));
        QCOMPARE(entries(tmp.path()), QStringList());

        touch(tmp.path() + "/one.jpg");
        QVERIFY(m_pUtils->delFile(tmp.path() + "/one.jpg"));
        QVERIFY(!QFile::exists(tmp.path() + "/one.jpg"));

        touch(tmp.path() + "/tree/a.jpg");
        touch(tmp.path() + "/tree/.hidden");
        touch(tmp.path() + "/tree/sub/deeper/b.jpg");
        QDir().mkpath(tmp.path() + "/tree/empty");
        QVERIFY(m_pUtils->delFile(tmp.path() + "/tree"));
        QVERIFY(!QFileInfo::exists(tmp.path() + "/tree"));
    }

    // The link inside the tree is removed as a link: the folder it points to, and the file in it,
    // survive.
    void delFileDoesNotFollowLinks()
    {
        QTemporaryDir tmp;
        touch(tmp.path() + "/outside/keep.jpg");
        touch(tmp.path() + "/tree/a.jpg");
        QVERIFY(QFile::link(tmp.path() + "/outside", tmp.path() + "/tree/link"));
        QVERIFY(m_pUtils->delFile(tmp.path() + "/tree"));
        QVERIFY(!QFileInfo::exists(tmp.path() + "/tree"));
        QVERIFY(QFile::exists(tmp.path() + "/outside/keep.jpg"));
    }

    // A removal that fails is reported; everything else is still removed.
    void delFileReportsWhatStayed_data()
    {
        QTest::addColumn<QString>("target");   // what delFile is asked to delete
        QTest::addColumn<QString>("stuck");    // the file that cannot be removed
        QTest::addColumn<QStringList>("left"); // what remains of the temporary folder
        QTest::newRow("the file itself") << "day/a.jpg" << "day/a.jpg" << QStringList{"day", "day/a.jpg", "day/b.jpg", "day/sub", "day/sub/.hidden", "day/sub/c.jpg"};
        QTest::newRow("a file deep in the tree") << "day" << "day/sub/deeper/a.jpg"
                                                 << QStringList{"day", "day/sub", "day/sub/deeper", "day/sub/deeper/a.jpg"};
    }
    // Undeletable holds the stuck file in place, and the test is skipped where that cannot be
    // done. Releasing it afterwards lets QTemporaryDir remove everything. In the first row only
    // the named file was targeted, so the rest of the tree stays. In the second row only the stuck
    // file and its chain of parents remain. That shows deletion goes on past a failure and still
    // removes the siblings and folders it could.
    void delFileReportsWhatStayed()
    {
        QFETCH(QString, target);
        QFETCH(QString, stuck);
        QFETCH(QStringList, left);
        QTemporaryDir tmp;
        touch(tmp.filePath(stuck));
        for (const char *other : {"day/b.jpg", "day/sub/c.jpg", "day/sub/.hidden"})
            touch(tmp.filePath(other));
        Undeletable keep(tmp.filePath(stuck));
        if (!keep.ok())
            QSKIP("no way to make a file undeletable here");
        QVERIFY(!m_pUtils->delFile(tmp.filePath(target)));
        keep.release();
        QStringList found;
        QDirIterator it(tmp.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << QDir(tmp.path()).relativeFilePath(it.next());
        found.sort();
        QCOMPARE(found, left);
    }

    // Today minus the retention period, negative periods counting as 0.
    void retentionCutOff_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("cutOff");
        const QDateTime march31(QDate(2021, 3, 31), QTime(10, 0));
        QTest::newRow("30 days") << march31 << 30 << "2021-03-01";
        QTest::newRow("1 day") << march31 << 1 << "2021-03-30";
        QTest::newRow("0 days") << march31 << 0 << "2021-03-31";
        QTest::newRow("negative counts as 0") << march31 << -5 << "2021-03-31";
        QTest::newRow("across a year") << QDateTime(QDate(2021, 1, 2), QTime(0, 0)) << 3 << "2020-12-30";
        QTest::newRow("leap day") << QDateTime(QDate(2024, 3, 1), QTime(23, 59, 59)) << 1 << "2024-02-29";
    }
    // The injected clock returns the row's fixed moment, so the cut-off does not depend on the
    // real date. The time of day does not matter: 2024-03-01 23:59:59 with 1 day gives 2024-02-29.
    void retentionCutOff()
    {
        QFETCH(QDateTime, now);
        QFETCH(int, days);
        QFETCH(QString, cutOff);
        KStickerUtils::setClockSource([now] { return now; });
        QCOMPARE(KStickerUtils::retentionCutOffDay(days), cutOff);
    }

    // Exactly the day folders whose names sort before the cut-off go; the cut-off day, later
    // days, names that sort after digits and anything that is not a day folder the store made
    // (a user's file, "2019-notes", a day that does not exist) stay.
    void delFilesBeforeDate_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QStringList>("kept");
        const QStringList others{"2019-notes", "2021-01-01.jpg", "2021-02-30", "Thumbs", "loose.jpg"};
        QTest::newRow("30 days") << 30 << QStringList{"2021-03-01", "2021-03-30", "2021-03-31", "2021-04-01"} + others;
        QTest::newRow("1 day") << 1 << QStringList{"2021-03-30", "2021-03-31", "2021-04-01"} + others;
        QTest::newRow("0 days") << 0 << QStringList{"2021-03-31", "2021-04-01"} + others;
        QTest::newRow("negative days keep today") << -3 << QStringList{"2021-03-31", "2021-04-01"} + others;
        QTest::newRow("long period keeps all")
            << 3650 << QStringList{"2021-02-27", "2021-02-28", "2021-03-01", "2021-03-30", "2021-03-31", "2021-04-01"} + others;
    }
    // With the clock at 2021-03-31 and 30 days, the cut-off is 2021-03-01, so only 2021-02-27 and
    // 2021-02-28 go. The nested file in 2021-02-27 forces a recursive removal. "2021-02-30" and
    // "2019-notes" sort before the cut-off but stay, because they are not real days.
    // "2021-01-01.jpg" is a file and also stays.
    void delFilesBeforeDate()
    {
        QFETCH(int, days);
        QFETCH(QStringList, kept);
        const QString base = storageDir();
        for (const char *day : {"2021-02-27", "2021-02-28", "2021-03-01", "2021-03-30", "2021-03-31", "2021-04-01"})
            touch(base + day + "/0123456789abcdef0123456789abcdef.jpg");
        touch(base + "2021-02-27/nested/more.jpg");
        touch(base + "Thumbs/t.jpg");
        touch(base + "loose.jpg");
        touch(base + "2021-01-01.jpg");
        touch(base + "2019-notes/lesson plan.txt");
        touch(base + "2021-02-30/0123456789abcdef0123456789abcdef.jpg");

        KStickerUtils::setClockSource([] { return QDateTime(QDate(2021, 3, 31), QTime(8, 30)); });
        QVERIFY(m_pUtils->delFilesBeforeDate(KStickerUtils::retentionCutOffDay(days)));
        QStringList expected = kept;
        expected.sort();
        QCOMPARE(entries(base), expected);
        // Every kept day folder must still hold its file, so "kept" means the contents are
        // untouched, not just that the folder name survived.
        for (const QString &name : kept) {
            if (name.startsWith("2021-0") && !name.endsWith(".jpg"))
                QVERIFY(QFile::exists(base + name + "/0123456789abcdef0123456789abcdef.jpg"));
        }
        QVERIFY(QFile::exists(base + "2019-notes/lesson plan.txt"));
        QVERIFY(QFile::exists(base + "loose.jpg"));
    }

    // Relies on cleanup having removed the folder. A missing storage folder counts as success,
    // even with a cut-off far in the future.
    void delFilesBeforeDateWithoutStorageFolder()
    {
        QVERIFY(!QFileInfo::exists(storageDir()));
        QVERIFY(m_pUtils->delFilesBeforeDate("2099-01-01"));
    }
};

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestStickerUtils)
#include "tst_stickerutils.moc"
