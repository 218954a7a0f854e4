// The viewer data: the settings file, the lesson and sticker answers, the subject list with
// the combined "全部", and the selection rules after a first show, a new sticker and deletions.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "DoclensFixture.h"
#include "JsonIntHelpers.h"
#include "KFileViewerData.h"
#include "Screenmetrics.h"

using namespace fixture;

// Qt Test calls init() before every slot below, and all slots share the one KFileViewerData
// instance, so each case starts with no settings file and a reset instance.
class TestFileViewerData : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void settingsFile_data();
    void settingsFile();
    void jsonIntLeavesMissingSectionAsNull();

    void lessonList_data();
    void lessonList();
    void stickerAnswers();
    void subjectListWithCombinedSubject();
    void homeworkNamesMatchAsSpecified();
    void onlyDutyAndNoticeHasNoCombinedSubject();

    void newStickerSelectsItsLesson_data();
    void newStickerSelectsItsLesson();
    void deleteRules();
    void geometryTables();

private:
    // Tests write the viewer's settings JSON to this path under the config directory from
    // Screenmetrics, and init() deletes it.
    QString settingsPath() const
    {
        return Screenmetrics::getConfigPath("/Veyra/Tarnwell/config") + "/KFileviewParas.json";
    }
    // Every call returns the same process-wide instance, so lessons, stickers and the current
    // selection carry over between calls within a test.
    KFileViewerData *data() { return KFileViewerData::getInstance(); }
    // Holds the picture files that makeStickers creates; each test passes its path, so the
    // pictures live no longer than this test object.
    QTemporaryDir m_dir;
};

// Removing the file before resetForTest() makes sure a later reloadParas() sees no leftover
// settings from an earlier row.
void TestFileViewerData::init()
{
    QFile::remove(settingsPath());
    data()->resetForTest();
}

// The defaults are 300 and 0. Slip times below 50 fall back to 300: row "49" gives 300 while row
// "50" gives 50. Leading digits are taken from the text: "120ms" gives 120 and "  70" gives 70. A
// JSON number in place of the string, text with no digits, and unparseable JSON all give the
// default.
void TestFileViewerData::settingsFile_data()
{
    // An empty value in this column means the test writes no file, which is how the "no file" row
    // differs from the rest.
    QTest::addColumn<QByteArray>("text");   // empty: no file
    QTest::addColumn<int>("slipTime");
    QTest::addColumn<int>("closeType");
    // The fragments are spliced into the JSON unquoted, so each row supplies its own quotes; that
    // is how the number-versus-text rows are built.
    auto doc = [](const char *slip, const char *close) {
        return QByteArray("{\"rolllabel\":{\"chekslipetime\":") + slip + "},\"zoomlabel\":{\"zoompictureCloseType\":"
            + close + "}}";
    };
    QTest::newRow("no file") << QByteArray() << 300 << 0;
    QTest::newRow("800") << doc("\"800\"", "0") << 800 << 0;
    QTest::newRow("49") << doc("\"49\"", "0") << 300 << 0;
    QTest::newRow("50") << doc("\"50\"", "0") << 50 << 0;
    QTest::newRow("-5") << doc("\"-5\"", "0") << 300 << 0;
    QTest::newRow("abc") << doc("\"abc\"", "0") << 300 << 0;
    QTest::newRow("empty text") << doc("\"\"", "0") << 300 << 0;
    QTest::newRow("120ms") << doc("\"120ms\"", "0") << 120 << 0;
    QTest::newRow("leading blanks") << doc("\"  70\"", "0") << 70 << 0;
    QTest::newRow("number, not text") << doc("800", "0") << 300 << 0;
    QTest::newRow("close type 1") << doc("\"300\"", "1") << 300 << 1;
    // The close type is read as a JSON integer, so the text "1" does not count and the value stays
    // 0.
    QTest::newRow("close type as text") << doc("\"300\"", "\"1\"") << 300 << 0;
    QTest::newRow("not JSON") << QByteArray("{rolllabel") << 300 << 0;
    QTest::newRow("sections missing") << QByteArray("{}") << 300 << 0;
}

void TestFileViewerData::settingsFile()
{
    QFETCH(QByteArray, text);
    QFETCH(int, slipTime);
    QFETCH(int, closeType);
    // The file is written only for non-empty rows, and it is closed when `file` leaves this block,
    // so its contents are flushed before reloadParas() reads them.
    if (!text.isEmpty()) {
        // The config directory may not exist yet on a fresh machine, and QFile::open would fail
        // without it.
        QDir().mkpath(QFileInfo(settingsPath()).path());
        QFile file(settingsPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // Settings are re-read only on this call, so it must come after the file is written.
    data()->reloadParas();
    QCOMPARE(data()->getParas().nSlipTime, slipTime);
    QCOMPARE(data()->getParas().nZoomPictureCloseType, closeType);
}

// getJsonInt returns 0 for a missing section. As a side effect it leaves a null entry under the
// missing section's name in the object it is given, and the last two checks pin that behaviour.
void TestFileViewerData::jsonIntLeavesMissingSectionAsNull()
{
    QJsonObject json{{"zoomlabel", QJsonObject{{"zoompictureCloseType", 1}}}};
    QCOMPARE(getJsonInt(json, "zoomlabel", "zoompictureCloseType"), 1);
    QCOMPARE(getJsonInt(json, "missing", "key"), 0);
    QVERIFY(json.contains("missing"));
    QVERIFY(json.value("missing").isNull());
}

// A rejected answer keeps the previous list. The test first loads two lessons, so every rejected
// row expects 2. An accepted answer with an empty lessonList clears the list to 0.
void TestFileViewerData::lessonList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("count");
    // A null string, non-JSON text, a top-level array and an object without lessonList are all
    // rejected.
    QTest::newRow("empty text") << QString() << false << 2;
    QTest::newRow("not JSON") << QString("lessonList") << false << 2;
    QTest::newRow("array") << QString("[1,2]") << false << 2;
    QTest::newRow("empty object") << QString("{}") << false << 2;
    QTest::newRow("three lessons") << lessonsText({"语文", "数学", "值日"}) << true << 3;
    QTest::newRow("no lessons") << QString("{\"lessonList\":[]}") << true << 0;
}

void TestFileViewerData::lessonList()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(int, count);
    // Pre-loading two lessons lets the rejected rows show that the old list survives a bad answer.
    QVERIFY(data()->handleLessons(lessonsText({"A", "B"})));
    QCOMPARE(data()->handleLessons(text), accepted);
    const QList<LessonInfo> lessons = data()->getLstLessons();
    QCOMPARE(lessons.size(), count);
    // Only the three-lesson row has a third entry whose id and name can be checked.
    if (count == 3) {
        QCOMPARE(lessons.at(2).id, 3);
        QCOMPARE(QString::fromStdString(lessons.at(2).lesson), QString("值日"));
    }
}

// handleSubjectInfo answers -1 for text it cannot use, 1 for an accepted list (even an empty one),
// and -2 when the same list arrives again; in that last case the stored subject count does not
// change.
void TestFileViewerData::stickerAnswers()
{
    const QList<Sticker> chinese = makeStickers(m_dir.path(), 1, "语文", 2);
    QCOMPARE(data()->handleSubjectInfo("not json"), -1);
    QCOMPARE(data()->handleSubjectInfo("{}"), -1);
    QCOMPARE(data()->handleSubjectInfo(stickersText({})), 1);
    QCOMPARE(data()->getFvSubjectInfoCounts(), 0);
    QCOMPARE(data()->handleSubjectInfo(stickersText(chinese)), 1);
    QCOMPARE(data()->getFvSubjectInfoCounts(), 1);
    // The same sticker list a second time is reported as -2 rather than reprocessed.
    QCOMPARE(data()->handleSubjectInfo(stickersText(chinese)), -2);
    QCOMPARE(data()->getFvSubjectInfoCounts(), 1);

    FvStickerInfo sticker;
    // Here subject 0, sticker 1 maps to the second sticker made by makeStickers. Any index past
    // the end or below zero, for either the subject or the sticker, makes the call return false.
    QVERIFY(data()->getFvSubjectInfo(0, 1, sticker));
    QCOMPARE(QString::fromStdString(sticker.stickerName), chinese.at(1).name);
    QCOMPARE(QString::fromStdString(sticker.createDate), chinese.at(1).createDate);
    QVERIFY(!data()->getFvSubjectInfo(0, 2, sticker));
    QVERIFY(!data()->getFvSubjectInfo(1, 0, sticker));
    QVERIFY(!data()->getFvSubjectInfo(-1, 0, sticker));
    QVERIFY(!data()->getFvSubjectInfo(0, -1, sticker));
}

// The combined subject "全部" is appended after the real subjects. It gathers only the homework
// subject's stickers, so the 值日 sticker is left out and index 2 lists the two 语文 stickers.
void TestFileViewerData::subjectListWithCombinedSubject()
{
    const QList<Sticker> chinese = makeStickers(m_dir.path(), 1, "语文", 2);
    const QList<Sticker> duty = makeStickers(m_dir.path(), 2, "值日", 1);
    load(data(), {"语文", "值日"}, {chinese, duty});
    QCOMPARE(subjectNames(data()), QStringList({"语文", "值日", "全部"}));
    // Newest first.
    QCOMPARE(stickerNames(data(), 0), QStringList({chinese.at(1).name, chinese.at(0).name}));
    // Index 2 is "全部", and it lists the same stickers in the same order as 语文 because 语文 is its
    // only contributor here.
    QCOMPARE(stickerNames(data(), 2), QStringList({chinese.at(1).name, chinese.at(0).name}));
    // Category 0 maps to page 2 ("全部"), category 1 maps to page 1 (值日), and category 2 has no
    // subject, so it gives -1.
    QCOMPARE(data()->getPageIdByCategory(0), 2);
    QCOMPARE(data()->getPageIdByCategory(1), 1);
    QCOMPARE(data()->getPageIdByCategory(2), -1);
    QVERIFY(data()->checkExistHomeWork());
    QVERIFY(data()->checkExistDuty());
    QVERIFY(!data()->checkExistInform());

    // The first show opens on the last subject, "全部", at its first sticker.
    const CurrentFvSubjectInfo first = data()->getCurrentFvSubjectInfo();
    // Before any selection is made, the first read places the page on the last subject (index 2
    // here), at sticker 0 with numOfPage 0.
    QCOMPARE(first.pageId, 2);
    QCOMPARE(first.noteId, 0);
    QCOMPARE(first.numOfPage, 0);
    QCOMPARE(first.subId, QString("全部"));
}

// Subjects without stickers, such as 外语 here, are dropped from the list. Name lookup by "语文" still
// finds "语文阅读" at index 0.
void TestFileViewerData::homeworkNamesMatchAsSpecified()
{
    const QList<Sticker> other = makeStickers(m_dir.path(), 4, "课外其他", 1);
    const QList<Sticker> chineseX = makeStickers(m_dir.path(), 1, "语文阅读", 1);
    const QList<Sticker> maths = makeStickers(m_dir.path(), 2, "数学", 1);
    load(data(), {"语文阅读", "数学", "外语", "课外其他"}, {chineseX, maths, {}, other});
    QCOMPARE(subjectNames(data()), QStringList({"语文阅读", "数学", "课外其他", "全部"}));
    // getPageIdBySubject matches "语文阅读" for the name "语文", so a subject whose name only starts
    // with 语文 is found.
    QCOMPARE(data()->getPageIdBySubject("语文"), 0);
    // "语文阅读" is found as 语文 but only exact names 1 to 3 and names containing 其他 go into 全部.
    QCOMPARE(stickerNames(data(), 3), QStringList({maths.at(0).name, other.at(0).name}));
}

// When no homework subject has stickers, "全部" is not added, and the first show falls on the last
// remaining subject, index 1 (通知).
void TestFileViewerData::onlyDutyAndNoticeHasNoCombinedSubject()
{
    load(data(), {"值日", "通知"},
         {makeStickers(m_dir.path(), 5, "值日", 1), makeStickers(m_dir.path(), 6, "通知", 2)});
    QCOMPARE(subjectNames(data()), QStringList({"值日", "通知"}));
    QVERIFY(!data()->checkExistHomeWork());
    QCOMPARE(data()->getCurrentFvSubjectInfo().pageId, 1);
}

// The loaded subject list is 语文, 数学, 值日, 通知, 全部 (pages 0 to 4). Lesson 2 selects page 1, "数学".
// Lesson 5 selects page 2 with noteId 1. Lesson 6 selects page 3 with noteId 2. Unknown lesson 9
// falls back to page 0 with subId "全部".
void TestFileViewerData::newStickerSelectsItsLesson_data()
{
    QTest::addColumn<int>("lessonId");
    QTest::addColumn<int>("pageId");
    QTest::addColumn<int>("noteId");
    QTest::addColumn<QString>("subId");
    QTest::newRow("maths") << 2 << 1 << 0 << "数学";
    QTest::newRow("duty") << 5 << 2 << 1 << "全部";
    QTest::newRow("notice") << 6 << 3 << 2 << "全部";
    QTest::newRow("unknown lesson") << 9 << 0 << 0 << "全部";
}

void TestFileViewerData::newStickerSelectsItsLesson()
{
    QFETCH(int, lessonId);
    QFETCH(int, pageId);
    QFETCH(int, noteId);
    QFETCH(QString, subId);
    // 外语 and 其他 get no stickers, so both are left out, which shifts 值日 and 通知 to pages 2 and 3.
    load(data(), {"语文", "数学", "外语", "其他", "值日", "通知"},
         {makeStickers(m_dir.path(), 1, "语文", 3), makeStickers(m_dir.path(), 2, "数学", 2), {}, {},
          makeStickers(m_dir.path(), 5, "值日", 2), makeStickers(m_dir.path(), 6, "通知", 1)});
    QCOMPARE(subjectNames(data()), QStringList({"语文", "数学", "值日", "通知", "全部"}));
    // numOfPage is set to 1 first, so the check at 0 below shows that selecting a lesson resets
    // the position to the first sticker.
    data()->setCurrentFvSubjectNumOfPage(1);
    data()->setCurrentFvSubjectLessonId(lessonId);
    const CurrentFvSubjectInfo current = data()->getCurrentFvSubjectInfo();
    QCOMPARE(current.pageId, pageId);
    QCOMPARE(current.noteId, noteId);
    QCOMPARE(current.subId, subId);
    QCOMPARE(current.numOfPage, 0);
    // The rule applies once; the first show is gone as well.
    data()->setCurrentFvSubjectNumOfPage(1);
    // After one read, the lesson rule no longer overrides the position, so the 1 set just before
    // is kept.
    QCOMPARE(data()->getCurrentFvSubjectInfo().numOfPage, 1);
}

void TestFileViewerData::deleteRules()
{
    const QList<Sticker> chinese = makeStickers(m_dir.path(), 1, "语文", 3);
    const QList<Sticker> maths = makeStickers(m_dir.path(), 2, "数学", 1);
    load(data(), {"语文", "数学"}, {chinese, maths});
    // This first read uses up the first-show rule; otherwise the next read would jump to the last
    // subject and ignore the selection set below.
    data()->getCurrentFvSubjectInfo();   // the first show is over
    // Page 0 is 语文, and index 2 is its third and last sticker.
    data()->setCurrentFvSubjectPage(0);
    data()->setCurrentFvSubjectNumOfPage(2);   // the last of three

    // The last sticker of 语文 is deleted: two remain, the index moves back by one.
    load(data(), {"语文", "数学"}, {chinese.mid(0, 2), maths});
    // setDeleteStatus is called after the reload with the shorter list. The next read clamps the
    // old index 2 to 1, the last of the two stickers left.
    data()->setDeleteStatus();
    CurrentFvSubjectInfo current = data()->getCurrentFvSubjectInfo();
    QCOMPARE(current.lessonId, 1);
    QCOMPARE(current.numOfPage, 1);

    // The only sticker of 数学 is deleted: no subject is selected.
    data()->setCurrentFvSubjectPage(1);
    // With 数学 now empty it drops out of the list, so the selected page 1 no longer exists, and the
    // read reports -1 for both page and lesson.
    load(data(), {"语文", "数学"}, {chinese.mid(0, 2), {}});
    data()->setDeleteStatus();
    current = data()->getCurrentFvSubjectInfo();
    QCOMPARE(current.pageId, -1);
    QCOMPARE(current.lessonId, -1);
    QCOMPARE(current.numOfPage, 0);

    // An index beyond the list counts as none.
    data()->setCurrentFvSubjectPage(7);
    // getCurrentFvSubjectInfoFixed reports no page and no lesson for an index past the end, here 7
    // with only one subject.
    QCOMPARE(data()->getCurrentFvSubjectInfoFixed().pageId, -1);
    QCOMPARE(data()->getCurrentFvSubjectInfoFixed().lessonId, -1);
}

void TestFileViewerData::geometryTables()
{
    // Home sizes are the 826 and 540 base values scaled by Screenmetrics::getRatioValue, so the
    // check holds at any screen size.
    const FvHomeInfo home = data()->getFvHomeInfo();
    QCOMPARE(home.nWidth, Screenmetrics::getRatioValue(826));
    QCOMPARE(home.nHeight, Screenmetrics::getRatioValue(540));
    QVERIFY(home.shadowImage.endsWith("/resources/images3840_2160/FileViewer/hid_shadow_bk.png"));
    const FvPageInfo page = data()->getPageInfo(false);
    // n[9] is half the difference between n[0] and n[7], which places that element centred
    // horizontally.
    QCOMPARE(page.n[9], (page.n[0] - page.n[7]) / 2);
    // Slot 13 of the path table is empty for the normal page and holds the large-image background
    // in zoom mode.
    QVERIFY(page.path[13].isEmpty());
    const FvPageInfo zoom = data()->getPageInfo(true);
    QCOMPARE(zoom.n[0], Screenmetrics::getScreenWidth());
    QCOMPARE(zoom.n[1], Screenmetrics::getScreenHeight());
    QVERIFY(zoom.path[13].endsWith("FileViewer/hid_largeimage_bk.png"));
    // In zoom mode the picture height is the screen height minus a scaled 65, and the close button
    // is a scaled 72 square.
    const FvRollingSize rolling = data()->getRollingSize(true);
    QCOMPARE(rolling.nPictureHeight, Screenmetrics::getScreenHeight() - Screenmetrics::getRatioValue(65));
    QCOMPARE(rolling.closeButtonSize, QSize(Screenmetrics::getRatioValue(72), Screenmetrics::getRatioValue(72)));
    // The subject map keys lessons by id, and id 5 is 值日.
    QCOMPARE(data()->getSubjectMap().value(5), QString("值日"));
}

QTEST_MAIN(TestFileViewerData)
#include "tst_fileviewer_data.moc"
