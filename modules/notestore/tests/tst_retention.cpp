// The retention clean-up as the service runs it: the period from "fileConfig.json", the cut-off
// from the injected clock, then the day folders and the rows before it. Files and rows must go
// and stay together.
#include "KDBOperator.h"
#include "KStickerConfig.h"
#include "KStickerUtils.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// Root of the product's data as this test lays it out: "config/fileConfig.json" and the
// "FileStorage" day folders both sit under it, and cleanup() removes the whole tree after each
// row.
QString productDir() { return qEnvironmentVariable("XDG_DATA_HOME") + "/Veyra/Tarnwell/"; }

// The lambda captures the instant by value, so every clock read returns that same instant until
// the next setNow or until cleanup() clears the source with an empty function.
void setNow(const QDateTime &now)
{
    KStickerUtils::setClockSource([now] { return now; });
}

// The clean-up steps in the service's order.
void cleanUp()
{
    // Worked from the rows below, with the clock at 2021-03-31 09:15: 30 days gives 2021-03-01, no
    // file gives 2021-03-30, and 0, a negative value or a missing key all give 2021-03-31; days
    // sorting before the cut-off go.
    const QString cutOff = KStickerUtils::retentionCutOffDay(getRetentionDays());
    // Folders go first, then rows, and both steps must report success for the row to pass.
    QVERIFY(KStickerUtils::getInstance()->delFilesBeforeDate(cutOff));
    QVERIFY(KDBOperator::getInstance()->deleteStickersBefore(cutOff));
}

} // namespace

class TestRetention : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every data row, so each row starts with the real clock, no product folders and no
    // open "Tarnwell" connection.
    void cleanup()
    {
        KStickerUtils::setClockSource({});
        QDir(productDir()).removeRecursively();
        KDBOperator::getInstance()->closeConnection("Tarnwell");
    }

    void filesAndRowsGoTogether_data()
    {
        QTest::addColumn<QByteArray>("fileConfig"); // empty: no file
        QTest::addColumn<QStringList>("keptDays");
        // Each row keeps a tail of this sorted list, so mid(n) names the expected survivors; "no
        // file" keeping mid(3) means the last two days.
        const QStringList days = {"2021-02-28", "2021-03-01", "2021-03-29", "2021-03-30", "2021-03-31"};
        // Without the file the period is one day, so 2021-03-30 and 2021-03-31 stay.
        QTest::newRow("no file: 1 day") << QByteArray() << QStringList(days.mid(3));
        QTest::newRow("30 days") << QByteArray(R"({"fileConfig":{"retentionDays":30}})") << QStringList(days.mid(1));
        // 0, negative and missing-key rows all expect the same result: only the clock's own day
        // survives.
        QTest::newRow("0 days: today only") << QByteArray(R"({"fileConfig":{"retentionDays":0}})") << QStringList(days.mid(4));
        QTest::newRow("negative: today only") << QByteArray(R"({"fileConfig":{"retentionDays":-10}})") << QStringList(days.mid(4));
        QTest::newRow("key missing: today only") << QByteArray(R"({"fileConfig":{}})") << QStringList(days.mid(4));
        QTest::newRow("a year keeps all") << QByteArray(R"({"fileConfig":{"retentionDays":365}})") << days;
    }
    void filesAndRowsGoTogether()
    {
        QFETCH(QByteArray, fileConfig);
        QFETCH(QStringList, keptDays);
        QDir().mkpath(productDir() + "config");
        // An empty value means no file is written, so the default period applies.
        if (!fileConfig.isEmpty()) {
            QFile file(productDir() + "config/fileConfig.json");
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(fileConfig);
        }

        // Two stickers per day, the second late in the evening, each with its file and row.
        const KLesson lesson(1, QStringLiteral("语文"), "chinese", "am");
        QList<KSticker> stickers;
        for (const char *day : {"2021-02-28", "2021-03-01", "2021-03-29", "2021-03-30", "2021-03-31"}) {
            // Deletion is by calendar day: in the 30-day row, 2021-03-01 07:30 stays although it
            // is more than 30×24 hours before 2021-03-31 09:15, and 2021-02-28 23:59:59 goes.
            for (const QTime &time : {QTime(7, 30), QTime(23, 59, 59)}) {
                // The clock is set before each KSticker is built, so its creation date, file path
                // and day folder follow the fake time.
                setNow(QDateTime(QDate::fromString(day, "yyyy-MM-dd"), time));
                const KSticker sticker(lesson);
                QFile file(sticker.stickerPath());
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write("jpeg");
                QVERIFY(KDBOperator::getInstance()->insertSticker(sticker));
                stickers << sticker;
            }
        }

        // A user's own things in the storage folder, older by name than any cut-off.
        for (const QString &own : {QString("2019-notes/plan.txt"), QString("0-mine.txt")}) {
            // These names sort before any date string, so a plain string comparison against the
            // cut-off would also take them; the checks below require both to survive.
            QDir().mkpath(QFileInfo(productDir() + "FileStorage/" + own).path());
            QFile file(productDir() + "FileStorage/" + own);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("mine");
        }

        setNow(QDateTime(QDate(2021, 3, 31), QTime(9, 15)));
        cleanUp();
        QVERIFY(QFile::exists(productDir() + "FileStorage/2019-notes/plan.txt"));
        QVERIFY(QFile::exists(productDir() + "FileStorage/0-mine.txt"));

        for (const KSticker &sticker : stickers) {
            // The first ten characters of the creation date are its yyyy-MM-dd day, compared
            // against the kept list.
            const bool bKept = keptDays.contains(sticker.createDate().left(10));
            KSticker stored;
            // The lookup must succeed for deleted stickers too; a missing row shows only as a name
            // that does not match.
            QVERIFY(KDBOperator::getInstance()->getStickerByName(sticker.stickerName(), stored));
            QCOMPARE(stored.stickerName() == sticker.stickerName(), bKept);
            QCOMPARE(QFile::exists(sticker.stickerPath()), bKept);
        }
        QStringList folders = QDir(productDir() + "FileStorage").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        // The user's own folder is dropped from the list, so what remains must be exactly the kept
        // day folders, in sorted order.
        folders.removeOne("2019-notes");
        folders.sort();
        QCOMPARE(folders, keptDays);
        // Two stickers were made per day, so the row count is twice the number of kept days.
        QCOMPARE(KDBOperator::getInstance()->getStickerCountByID(QString(), false, 0), keptDays.size() * 2);
        // Every stored date sorts before "9999", so this empties the table for the next row;
        // cleanup() only closes the connection.
        QVERIFY(KDBOperator::getInstance()->deleteStickersBefore("9999"));
    }
};

QTEST_GUILESS_MAIN(TestRetention)
#include "tst_retention.moc"
