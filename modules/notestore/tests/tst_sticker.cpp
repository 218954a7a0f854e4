// Sticker and lesson records: names, creation time and day folder from one clock reading, and
// their JSON forms.
#include "KDBOperator.h"
#include "KSticker.h"
#include "KStickerUtils.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Storage root under XDG_DATA_HOME ends in a slash, so the expectations below can append a day
// folder and a file name to it directly.
QString storageDir() { return qEnvironmentVariable("XDG_DATA_HOME") + "/Veyra/Tarnwell/FileStorage/"; }

// Shared lesson for most tests; stickers made from it are expected to carry its id 2, its name and
// its type.
const KLesson kMath(2, QStringLiteral("数学"), "science", "am");

} // namespace

class TestSticker : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // Passes an empty clock source so a fixed time set by one test is not kept for the next.
        KStickerUtils::setClockSource({});
        // folderThatCannotBeMadeGivesBareName leaves a plain file where the storage folder goes,
        // and removeRecursively only deletes a directory, so both removals are needed whichever
        // form the path took.
        QFile::remove(qEnvironmentVariable("XDG_DATA_HOME") + "/Veyra/Tarnwell/FileStorage");
        QDir(storageDir()).removeRecursively();
    }

    void emptyRecord()
    {
        const KSticker sticker;
        QCOMPARE(sticker.id(), 0);
        QCOMPARE(sticker.state(), 0);
        QCOMPARE(sticker.lessonId(), 0);
        QVERIFY(sticker.stickerName().isEmpty() && sticker.stickerPath().isEmpty() && sticker.createDate().isEmpty());
    }

    void newStickerOfALesson()
    {
        // With a fixed reading of 2021-03-05 14:07:09, the expected folder is "2021-03-05" and
        // createDate is "2021-03-05 14:07:09".
        KStickerUtils::setClockSource([] { return QDateTime(QDate(2021, 3, 5), QTime(14, 7, 9)); });
        const KSticker first(kMath);
        const KSticker second(kMath);
        // Names must be 32 lowercase hex characters, and two stickers made from the same clock
        // reading must still differ, so the name cannot depend on the time alone.
        const QRegularExpression hex32("^[0-9a-f]{32}$");
        QVERIFY(hex32.match(first.stickerName()).hasMatch());
        QVERIFY(hex32.match(second.stickerName()).hasMatch());
        QVERIFY(first.stickerName() != second.stickerName());
        // The path is storage root + day folder + name + ".jpg", and building the sticker must
        // also create the day folder, as checked just below.
        QCOMPARE(first.stickerPath(), storageDir() + "2021-03-05/" + first.stickerName() + ".jpg");
        QCOMPARE(QFileInfo(second.stickerPath()).absolutePath(), QFileInfo(first.stickerPath()).absolutePath());
        QVERIFY(QFileInfo(storageDir() + "2021-03-05").isDir());
        QCOMPARE(first.createDate(), QStringLiteral("2021-03-05 14:07:09"));
        QCOMPARE(first.extension(), QStringLiteral("jpg"));
        QCOMPARE(first.lessonId(), 2);
        QCOMPARE(first.lessonName(), QStringLiteral("数学"));
        QCOMPARE(first.lessonType(), QStringLiteral("science"));
        QCOMPARE(first.state(), 0);
        QCOMPARE(first.id(), 0);
        // A new sticker has no data and no upload fields yet.
        QVERIFY(first.stickerData().isEmpty() && first.ossUrl().isEmpty() && first.ossPoint().isEmpty());
    }

    // One clock reading gives both the time and the folder: a later reading past midnight must
    // not move the file into the next day.
    void justBeforeMidnight()
    {
        // Counts calls to the clock, because the test expects exactly one.
        int nReadings = 0;
        KStickerUtils::setClockSource([&nReadings] {
            ++nReadings;
            // The first reading is 100 ms before midnight and every later one is 100 ms after, so
            // a second read would move the folder to 2021-03-06.
            return nReadings == 1 ? QDateTime(QDate(2021, 3, 5), QTime(23, 59, 59, 900))
                                  : QDateTime(QDate(2021, 3, 6), QTime(0, 0, 0, 100));
        });
        const KSticker sticker(kMath);
        QCOMPARE(nReadings, 1);
        QCOMPARE(sticker.createDate(), QStringLiteral("2021-03-05 23:59:59"));
        QVERIFY(sticker.stickerPath().startsWith(storageDir() + "2021-03-05/"));
    }

    void folderThatCannotBeMadeGivesBareName()
    {
        // Makes the parent directory, then a plain file at the storage folder's own path, so no
        // day folder can be made under it.
        QDir().mkpath(qEnvironmentVariable("XDG_DATA_HOME") + "/Veyra/Tarnwell");
        QFile blocker(qEnvironmentVariable("XDG_DATA_HOME") + "/Veyra/Tarnwell/FileStorage");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const KSticker sticker(kMath);
        // With no folder, the path falls back to the bare name plus extension.
        QCOMPARE(sticker.stickerPath(), sticker.stickerName() + ".jpg");
    }

    void stickerJsonForm()
    {
        KSticker sticker(kMath);
        // Data set here must not appear in the JSON form.
        sticker.setStickerData("dev-1;payload");
        const QJsonObject waiting = sticker.toJson();
        // QJsonObject::keys() returns sorted keys, so this alphabetical list fixes the exact set
        // of 11 keys.
        QCOMPARE(waiting.keys(), (QStringList{"createDate", "extension", "id", "lessonId", "lessonName", "lessonType",
                                              "ossPoint", "ossUrl", "state", "stickerName", "stickerPath"}));
        QVERIFY(!waiting.contains("stickerData"));
        QCOMPARE(waiting.value("state"), QJsonValue(0));
        QCOMPARE(waiting.value("ossUrl"), QJsonValue(""));
        QCOMPARE(waiting.value("ossPoint"), QJsonValue(""));
        QCOMPARE(waiting.value("lessonId"), QJsonValue(2));
        QCOMPARE(waiting.value("id"), QJsonValue(0));
        QCOMPARE(waiting.value("lessonName"), QJsonValue(QStringLiteral("数学")));

        // Read back from the database: an id, and no lesson type (it is not stored).
        QVERIFY(KDBOperator::getInstance()->insertSticker(sticker));
        // Filled from the database by name, not from the sticker made above.
        KSticker stored;
        QVERIFY(KDBOperator::getInstance()->getStickerByName(sticker.stickerName(), stored));
        const QJsonObject json = stored.toJson();
        // The database assigns a positive id, while the inserted sticker itself still has 0.
        QVERIFY(json.value("id").toInt() > 0);
        QCOMPARE(json.value("lessonType"), QJsonValue(""));
        QCOMPARE(json.value("stickerName"), QJsonValue(sticker.stickerName()));
        // Still 11 keys after the round trip, so the lesson type is present as an empty string and
        // not dropped.
        QCOMPARE(json.size(), 11);
    }

    void lessonJsonForm()
    {
        // The fifth constructor argument becomes "state", here 1.
        const QJsonObject json = KLesson(4, QStringLiteral("值日"), "duty", "pm", 1).toJson();
        // A lesson's name is stored under "lesson", with five keys in sorted order.
        QCOMPARE(json.keys(), (QStringList{"id", "lesson", "period", "state", "type"}));
        QCOMPARE(json.value("id"), QJsonValue(4));
        QCOMPARE(json.value("lesson"), QJsonValue(QStringLiteral("值日")));
        QCOMPARE(json.value("type"), QJsonValue("duty"));
        QCOMPARE(json.value("period"), QJsonValue("pm"));
        QCOMPARE(json.value("state"), QJsonValue(1));
        QCOMPARE(KLesson().toJson().value("id"), QJsonValue(0));
    }

    void recordsTravelAsVariants()
    {
        // Setting state to 5 checks that a changed field survives the trip; the comparison needs
        // KSticker usable as a QVariant and comparable with ==.
        KSticker sticker(kMath);
        sticker.setState(5);
        const QVariant value = QVariant::fromValue(sticker);
        QCOMPARE(value.value<KSticker>(), sticker);
    }
};

QTEST_GUILESS_MAIN(TestSticker)
#include "tst_sticker.moc"
