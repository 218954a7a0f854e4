// The sticker database: every statement operation over a small fixture, names that carry quotes
// and SQL, a broken database file, the tables and indexes of a fresh file, and a reader and a
// writer on two threads.
#include "KDBOperator.h"
#include "KStickerUtils.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>

namespace {

// Builds an unsaved sticker whose path comes from the first ten characters of createDate: name
// "b3" with "2021-03-01 12:30:00" gives "/data/2021-03-01/b3.jpg", and an empty date gives
// "/data//b3.jpg". Lesson 3 gets one lesson name and every other id the other.
KSticker makeSticker(const QString &name, int lessonId, const QString &createDate, int state = 0)
{
    KSticker sticker;
    sticker.setStickerName(name);
    sticker.setStickerPath("/data/" + createDate.left(10) + "/" + name + ".jpg");
    sticker.setExtension("jpg");
    sticker.setLessonName(lessonId == 3 ? QStringLiteral("外语") : QStringLiteral("语文"));
    sticker.setLessonId(lessonId);
    sticker.setState(state);
    sticker.setCreateDate(createDate);
    return sticker;
}

// Keeps the list's order, so comparisons also check the order in which the database returned the
// rows.
QStringList names(const QList<KSticker> &stickers)
{
    QStringList list;
    for (const KSticker &sticker : stickers)
        list << sticker.stickerName();
    return list;
}

// Hostile names: each must be stored, found and removed as plain text.
const QStringList kHostileNames = {
    QStringLiteral("O'Brien"),
    QStringLiteral("x' or '1'='1"),
    QStringLiteral("a'); delete from t_sticker; --"),
    QStringLiteral("\"; drop table t_sticker; --"),
    QStringLiteral("%_*?"),
};

} // namespace

// All test functions share the one KDBOperator instance and its "Tarnwell" connection. init()
// empties both tables before each function and each data row, so every case starts from an empty
// database.
class TestDBOperator : public QObject
{
    Q_OBJECT

private:
    KDBOperator *m_pDb = KDBOperator::getInstance();
    // The tests assume the operator keeps its database file at this path below XDG_DATA_HOME; the
    // broken-file test overwrites and removes it there.
    QString dbFile() const { return qEnvironmentVariable("XDG_DATA_HOME") + "/Veyra/Tarnwell/config/Tarnwell.db"; }

    // Six rows over two lessons and four days, inserted in this order.
    void insertFixture()
    {
        // Insertion order differs from date order. d3 has the earliest date but the highest id,
        // and a1 lies one second before 2021-03-01. The states are 0, 0, 0, 2, 5 and 3.
        QVERIFY(m_pDb->insertSticker(makeSticker("a1", 1, "2021-02-28 23:59:59")));
        QVERIFY(m_pDb->insertSticker(makeSticker("a3", 3, "2021-03-01 00:00:00")));
        QVERIFY(m_pDb->insertSticker(makeSticker("b3", 3, "2021-03-01 12:30:00")));
        QVERIFY(m_pDb->insertSticker(makeSticker("b1", 1, "2021-03-02 08:00:00", 2)));
        QVERIFY(m_pDb->insertSticker(makeSticker("c3", 3, "2021-03-03 09:00:00", 5)));
        QVERIFY(m_pDb->insertSticker(makeSticker("d3", 3, "2021-02-01 10:00:00", 3)));
    }

    // A failed read returns "<failed>" instead of an empty list, so it fails the comparison rather
    // than looking like "no rows".
    QStringList allNames()
    {
        QList<KSticker> all;
        if (!m_pDb->getStickerByDate(QString(), false, 0, all))
            return {"<failed>"};
        return names(all);
    }

private slots:
    void init()
    {
        // Both deletions are run without bound values.
        QVERIFY(m_pDb->deleteRecords("Tarnwell", "delete from t_sticker", {}));
        QVERIFY(m_pDb->deleteRecords("Tarnwell", "delete from t_lesson", {}));
    }

    void freshFileHasTablesAndIndexes()
    {
        // Indexes are found through sqlite_master with "index" bound as a value.
        QVERIFY(QFile::exists(dbFile()));
        QList<QVariantMap> rows;
        QVERIFY(m_pDb->select("Tarnwell", "select name from sqlite_master where type = ? order by name",
                              {{QStringLiteral("index")}}, rows));
        QStringList indexes;
        for (const QVariantMap &row : rows)
            indexes << row.value("name").toString();
        QVERIFY(indexes.contains("idx_sticker_lesson_date"));
        QVERIFY(indexes.contains("idx_sticker_name"));

        // The listing and name lookups are answered from an index, not by reading every row.
        const QList<QPair<QString, QString>> plans = {
            {"select * from t_sticker where createDate >= '2021-01-01' and lessonId = 3 order by id", "idx_sticker_lesson_date"},
            {"select count(*) from t_sticker where createDate >= '2021-01-01' and lessonId = 3", "idx_sticker_lesson_date"},
            {"select * from t_sticker where name = 'x'", "idx_sticker_name"},
            {"delete from t_sticker where (createDate < '2021-01-01')", "idx_sticker_date"},
        };
        // EXPLAIN QUERY PLAN returns one row per plan step. Their details are joined with "; " and
        // must name the expected index; the joined text is shown when the check fails.
        for (const auto &plan : plans) {
            rows.clear();
            QVERIFY(m_pDb->select("Tarnwell", "explain query plan " + plan.first, {}, rows));
            QString detail;
            for (const QVariantMap &row : rows)
                detail += row.value("detail").toString() + "; ";
            QVERIFY2(detail.contains(plan.second), qPrintable(plan.first + " -> " + detail));
        }
    }

    void insertAndReadBack_data()
    {
        QTest::addColumn<QString>("name");
        // A 32-character hex name, a Chinese name and each hostile name, each of which must come
        // back unchanged.
        QTest::newRow("uuid") << "0123456789abcdef0123456789abcdef";
        QTest::newRow("chinese") << QStringLiteral("语文作业");
        for (const QString &name : kHostileNames)
            QTest::newRow(qPrintable("hostile " + name)) << name;
    }
    void insertAndReadBack()
    {
        QFETCH(QString, name);
        insertFixture();
        KSticker stored = makeSticker(name, 3, "2021-03-04 10:11:12", 4);
        stored.setOssUrl("storage/pictures/tarnwell/2021-03-04/" + name + ".jpg");
        stored.setOssPoint("http://bucket.example.test/");
        // lessonType is not stored, so the value read back must be the "kept" that byName already
        // held.
        stored.setLessonType("ignored");
        QVERIFY(m_pDb->insertSticker(stored));

        KSticker byName;
        byName.setLessonType("kept");
        QVERIFY(m_pDb->getStickerByName(name, byName));
        QVERIFY(byName.id() > 0);
        QCOMPARE(byName.stickerName(), name);
        QCOMPARE(byName.stickerPath(), stored.stickerPath());
        QCOMPARE(byName.extension(), QStringLiteral("jpg"));
        QCOMPARE(byName.lessonName(), stored.lessonName());
        QCOMPARE(byName.lessonId(), 3);
        QCOMPARE(byName.state(), 4);
        QCOMPARE(byName.createDate(), stored.createDate());
        QCOMPARE(byName.ossUrl(), stored.ossUrl());
        QCOMPARE(byName.ossPoint(), stored.ossPoint());
        QCOMPARE(byName.lessonType(), QStringLiteral("kept")); // not stored, left as it was

        // The row read by id must equal the one read by name once lessonType, which only byName
        // carried, is cleared.
        KSticker byId;
        QVERIFY(m_pDb->getStickerByID(byName.id(), byId));
        KSticker expected = byName;
        expected.setLessonType(QString());
        QCOMPARE(byId, expected);
    }

    // A name with quotes and SQL is a value like any other: the update and the deletion touch
    // only its own row, and the table survives.
    void hostileNameTouchesOnlyItsRow_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString &name : kHostileNames)
            QTest::newRow(qPrintable(name)) << name;
    }
    void hostileNameTouchesOnlyItsRow()
    {
        QFETCH(QString, name);
        insertFixture();
        // The hostile name becomes the seventh row, lesson 1, dated 2021-03-02.
        QVERIFY(m_pDb->insertSticker(makeSticker(name, 1, "2021-03-02 09:00:00")));
        const QStringList before = allNames();

        // The update carries only the name to find the row by, plus the new state and OSS fields;
        // its empty createDate must not matter.
        KSticker update = makeSticker(name, 1, "");
        update.setState(2);
        update.setOssUrl("url");
        update.setOssPoint("point");
        QVERIFY(m_pDb->updateStickerState(update));
        QList<KSticker> all;
        QVERIFY(m_pDb->getStickerByDate(QString(), false, 0, all));
        for (const KSticker &sticker : all) {
            const bool bMine = sticker.stickerName() == name;
            // The fixture never sets an ossUrl, so every other row must still read back empty.
            QCOMPARE(sticker.ossUrl(), bMine ? QStringLiteral("url") : QString());
            if (bMine)
                QCOMPARE(sticker.state(), 2);
        }
        QCOMPARE(all.size(), 7);

        QVERIFY(m_pDb->deleteStickerByName(name));
        // Deleting the row must leave the other six in their earlier order.
        QStringList expected = before;
        expected.removeAll(name);
        QCOMPARE(allNames(), expected);
        QCOMPARE(allNames().size(), 6);
    }

    // A lookup without a match still returns true and leaves the output sticker exactly as it was
    // passed in. The return value reports the statement, not whether a row was found.
    void getStickerByNameOrIdWithoutMatch()
    {
        insertFixture();
        KSticker untouched = makeSticker("keep", 9, "2000-01-01 00:00:00");
        KSticker out = untouched;
        QVERIFY(m_pDb->getStickerByName("missing", out));
        QCOMPARE(out, untouched);
        QVERIFY(m_pDb->getStickerByID(999999, out));
        QCOMPARE(out, untouched);
    }

    void listAndCount_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("before");
        QTest::addColumn<int>("lessonId");
        QTest::addColumn<QStringList>("expected");
        // Lesson 0 means every lesson and an empty date means no date filter. Dates compare as
        // text, so "2021-03-01 00:00:00" (a3) counts as on or after "2021-03-01". Expected names
        // follow insertion order.
        QTest::newRow("everything") << "" << false << 0 << QStringList{"a1", "a3", "b3", "b1", "c3", "d3"};
        QTest::newRow("lesson 3, no date") << "" << false << 3 << QStringList{"a3", "b3", "c3", "d3"};
        QTest::newRow("lesson 3 on or after the day") << "2021-03-01" << false << 3 << QStringList{"a3", "b3", "c3"};
        QTest::newRow("all lessons on or after the day") << "2021-03-01" << false << 0 << QStringList{"a3", "b3", "b1", "c3"};
        QTest::newRow("lesson 3 before the day") << "2021-03-01" << true << 3 << QStringList{"d3"};
        QTest::newRow("all before the day") << "2021-03-01" << true << 0 << QStringList{"a1", "d3"};
        QTest::newRow("lesson without rows") << "" << false << 7 << QStringList{};
        QTest::newRow("future day") << "2022-01-01" << false << 0 << QStringList{};
        // Compared as text, position 10 of the date is "'" and sorts after the space in
        // "2021-03-01 12:30:00". a3 and b3 therefore fall before it, while b1 and c3, whose "2"
        // sorts after "1" at position 9, come after it.
        QTest::newRow("quote in the date") << "2021-03-01' or '1'='1" << false << 0 << QStringList{"b1", "c3"};
    }
    // The count must agree with the listing for every filter, and listed rows carry an id but
    // never a lessonType.
    void listAndCount()
    {
        QFETCH(QString, date);
        QFETCH(bool, before);
        QFETCH(int, lessonId);
        QFETCH(QStringList, expected);
        insertFixture();
        QList<KSticker> stickers;
        QVERIFY(m_pDb->getStickerByDate(date, before, lessonId, stickers));
        QCOMPARE(names(stickers), expected);
        QCOMPARE(m_pDb->getStickerCountByID(date, before, lessonId), expected.size());
        for (const KSticker &sticker : stickers) {
            QVERIFY(sticker.id() > 0);
            QVERIFY(sticker.lessonType().isEmpty());
        }
    }

    // The listing appends to the list it is given instead of clearing it. Of the fixture, only c3
    // is on or after 2021-03-03.
    void listingAppends()
    {
        insertFixture();
        QList<KSticker> stickers{makeSticker("already", 1, "x")};
        QVERIFY(m_pDb->getStickerByDate("2021-03-03", false, 0, stickers));
        QCOMPARE(names(stickers), (QStringList{"already", "c3"}));
    }

    // Rows before the day go; a createDate on the day itself sorts after the bare day and stays.
    void deleteStickersBefore_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("2021-03-01") << "2021-03-01" << QStringList{"a3", "b3", "b1", "c3"};
        QTest::newRow("2021-03-02") << "2021-03-02" << QStringList{"b1", "c3"};
        QTest::newRow("before everything") << "2020-01-01" << QStringList{"a1", "a3", "b3", "b1", "c3", "d3"};
        // Deleting every row must leave an empty listing rather than "<failed>".
        QTest::newRow("after everything") << "2099-01-01" << QStringList{};
        // Compared as text: "2021-03-02 08:00:00" sorts before "2021-03-02'...", so only c3 stays.
        QTest::newRow("quote in the date") << "2021-03-02' or '1'='1" << QStringList{"c3"};
    }
    void deleteStickersBefore()
    {
        QFETCH(QString, date);
        QFETCH(QStringList, kept);
        insertFixture();
        QVERIFY(m_pDb->deleteStickersBefore(date));
        QCOMPARE(allNames(), kept);
    }

    // With an injected clock the cut-off of the retention clean-up selects the same rows as it
    // does folders: the cut-off day itself stays.
    void retentionCutOffOnRows_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QStringList>("kept");
        // The clock is fixed at 2021-03-03 09:00, so the cut-off day is that date minus days. For
        // 2 that is 2021-03-01, for 0 or less it is 2021-03-03, for 1 it is 2021-03-02, for 30 it
        // is 2021-02-01 and keeps d3 (10:00 that day), and for 29 it is 2021-02-02 and drops d3.
        QTest::newRow("2 days") << 2 << QStringList{"a3", "b3", "b1", "c3"};
        QTest::newRow("0 days") << 0 << QStringList{"c3"};
        QTest::newRow("negative counts as 0") << -4 << QStringList{"c3"};
        QTest::newRow("1 day") << 1 << QStringList{"b1", "c3"};
        QTest::newRow("30 days: rows of the cut-off day stay") << 30 << QStringList{"a1", "a3", "b3", "b1", "c3", "d3"};
        QTest::newRow("31 days") << 31 << QStringList{"a1", "a3", "b3", "b1", "c3", "d3"};
        QTest::newRow("29 days") << 29 << QStringList{"a1", "a3", "b3", "b1", "c3"};
    }
    void retentionCutOffOnRows()
    {
        QFETCH(int, days);
        QFETCH(QStringList, kept);
        insertFixture();
        // The clock is reset to the default right after the cut-off is computed and before any
        // check can fail, so no later test sees the fixed time.
        KStickerUtils::setClockSource([] { return QDateTime(QDate(2021, 3, 3), QTime(9, 0)); });
        const QString cutOff = KStickerUtils::retentionCutOffDay(days);
        KStickerUtils::setClockSource({});
        QVERIFY(m_pDb->deleteStickersBefore(cutOff));
        QCOMPARE(allNames(), kept);
    }

    void replaceLessons()
    {
        const QList<KLesson> first = {KLesson(1, QStringLiteral("语文"), "chinese", "p1"),
                                      KLesson(2, QStringLiteral("数学"), "math", "p2"),
                                      KLesson(3, QStringLiteral("外语"), "foreign", "p3", 1)};
        // The third lesson also carries a fifth constructor argument, which must survive the round
        // trip.
        QVERIFY(m_pDb->replaceLessons(first));
        QList<KLesson> lessons;
        QVERIFY(m_pDb->getLessons(lessons));
        QCOMPARE(lessons, first);

        // An existing id replaces its row; a new id is added; quotes are plain text.
        QVERIFY(m_pDb->replaceLessons({KLesson(2, QStringLiteral("数学'); drop table t_lesson; --"), "m", "q"),
                                       KLesson(9, QStringLiteral("其他"), "other", "p9")}));
        lessons.clear();
        QVERIFY(m_pDb->getLessons(lessons));
        QCOMPARE(lessons.size(), 4);
        // The replaced id 2 stays second in the read-back list and the new id 9 comes last.
        QCOMPARE(lessons.at(1), KLesson(2, QStringLiteral("数学'); drop table t_lesson; --"), "m", "q"));
        QCOMPARE(lessons.at(3).name(), QStringLiteral("其他"));

        // An empty list changes nothing.
        QVERIFY(m_pDb->replaceLessons({}));
        lessons.clear();
        QVERIFY(m_pDb->getLessons(lessons));
        QCOMPARE(lessons.size(), 4);
    }

    // A file that is not a database: every operation fails with a debug line and false or 0;
    // once the file is gone, a new one is made with the tables.
    void brokenDatabaseFile()
    {
        insertFixture();
        // The connection is closed before the file is overwritten, and the -wal and -shm files are
        // removed so none of the old data sits beside it.
        QVERIFY(m_pDb->closeConnection("Tarnwell"));
        QFile::remove(dbFile() + "-wal");
        QFile::remove(dbFile() + "-shm");
        {
            QFile file(dbFile());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray(4096, 'Z'));
        }
        // Each operation is wrapped as a bool. A count of 0 reads as failure, because the count
        // method has no other way to report one.
        const QList<QPair<const char *, std::function<bool()>>> operations = {
            {"insertSticker", [&] { return m_pDb->insertSticker(makeSticker("n", 1, "2021-03-01")); }},
            {"deleteStickerByName", [&] { return m_pDb->deleteStickerByName("a1"); }},
            {"deleteStickersBefore", [&] { return m_pDb->deleteStickersBefore("2099-01-01"); }},
            {"updateStickerState", [&] { return m_pDb->updateStickerState(makeSticker("a1", 1, "")); }},
            {"getStickerByID", [&] { KSticker s; return m_pDb->getStickerByID(1, s); }},
            {"getStickerByName", [&] { KSticker s; return m_pDb->getStickerByName("a1", s); }},
            {"getStickerByDate", [&] { QList<KSticker> l; return m_pDb->getStickerByDate("", false, 0, l); }},
            {"getStickerCountByID", [&] { return m_pDb->getStickerCountByID("", false, 0) != 0; }},
            {"replaceLessons", [&] { return m_pDb->replaceLessons({KLesson(1, "a", "b", "c")}); }},
            {"getLessons", [&] { QList<KLesson> l; return m_pDb->getLessons(l); }},
        };
        for (const auto &operation : operations) {
            // Set before each call, so every operation must write one matching debug line or the
            // test fails.
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(
                "^\\d+->KDBOperator::\\w+\\(\\) --- Database (query )?operate error :\\[(code)?\\d+\\] .+$"));
            QVERIFY2(!operation.second(), operation.first);
        }
        // Still 4096 bytes: no failing operation rewrote or replaced the broken file.
        QCOMPARE(QFile(dbFile()).size(), qint64(4096));

        // Once the file is gone, the next insert makes a new database with its tables, holding
        // only "again".
        QVERIFY(m_pDb->closeConnection("Tarnwell"));
        QVERIFY(QFile::remove(dbFile()));
        QVERIFY(m_pDb->insertSticker(makeSticker("again", 1, "2021-03-01")));
        QCOMPARE(allNames(), QStringList{"again"});
    }

    // A failed statement names the operation in its debug line.
    void failedStatementIsWritten()
    {
        // insertRecords fails inside executeSQL, which is the name its debug line carries.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(
            "^\\d+->KDBOperator::executeSQL\\(\\) --- Database query operate error :\\[code\\d+\\] .*no such table.*$"));
        QVERIFY(!m_pDb->insertRecords("Tarnwell", "insert into t_missing (a) values (?)", {{1}}));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(
            "^\\d+->KDBOperator::select\\(\\) --- Database query operate error :\\[code\\d+\\] .+$"));
        QList<QVariantMap> rows;
        QVERIFY(!m_pDb->select("Tarnwell", "select nothing from nowhere", {}, rows));
    }

    // A writer and a reader on two threads: every statement succeeds, the reader never sees a
    // half-written row and its counts only grow.
    void concurrentReaderAndWriter()
    {
        // 400 rows spread over lessons 1, 2 and 3 by i % 3, all dated 2021-03-05.
        const int nRows = 400;
        std::atomic<bool> bWriterDone{false};
        std::atomic<int> nWriteFailures{0};
        std::atomic<int> nReadFailures{0};
        std::atomic<int> nReads{0};

        QThread *writer = QThread::create([&] {
            for (int i = 0; i < nRows; ++i) {
                if (!m_pDb->insertSticker(makeSticker(QStringLiteral("w%1").arg(i), 1 + i % 3, "2021-03-05 10:00:00")))
                    ++nWriteFailures;
            }
            bWriterDone = true;
        });
        QThread *reader = QThread::create([&] {
            int nLast = 0;
            // The reader continues until the writer is done and it has made at least five reads,
            // so it checks the table even when the writer finishes first.
            while (!bWriterDone || nReads < 5) {
                QList<KSticker> stickers;
                if (!m_pDb->getStickerByDate("2021-03-05", false, 0, stickers))
                    ++nReadFailures;
                for (const KSticker &sticker : stickers) {
                    // A row without an id, its "w" name or its extension would be one read while
                    // only half written.
                    if (sticker.id() <= 0 || !sticker.stickerName().startsWith('w') || sticker.extension() != "jpg")
                        ++nReadFailures;
                }
                const int nCount = m_pDb->getStickerCountByID("2021-03-05", false, 0);
                // Both the listing and the new count are compared with the previous count. Rows
                // are only ever added, so neither may shrink.
                if (nCount < nLast || stickers.size() < nLast)
                    ++nReadFailures;
                nLast = nCount;
                ++nReads;
            }
        });
        writer->start();
        reader->start();
        // Each thread gets up to 60 s before it is deleted.
        QVERIFY(writer->wait(60000));
        QVERIFY(reader->wait(60000));
        delete writer;
        delete reader;
        QCOMPARE(nWriteFailures.load(), 0);
        QCOMPARE(nReadFailures.load(), 0);
        QVERIFY(nReads >= 5);
        QCOMPARE(m_pDb->getStickerCountByID("", false, 0), nRows);
        int nLesson2 = 0;
        // Lesson 2 takes every i with i % 3 == 1, that is 1, 4 up to 397: 133 of the 400 rows.
        for (int i = 0; i < nRows; ++i)
            nLesson2 += (1 + i % 3 == 2) ? 1 : 0;
        QCOMPARE(m_pDb->getStickerCountByID("", false, 2), nLesson2);
    }
};

// Runs the tests in a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestDBOperator)
#include "tst_dboperator.moc"
