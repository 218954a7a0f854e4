// Corvane killed with SIGKILL at random moments while stickers are being added: after a
// restart, the file of every stored row is a whole picture.
#include "CorvaneRun.h"
#include "KDBOperator.h"
#include "NotestoreClassroom.h"

#include <QImageReader>
#include <QRandomGenerator>
#include <QtTest>

#ifndef KILL_ROUNDS
#define KILL_ROUNDS 3
#endif

namespace {

// A full-screen picture that compresses well as PNG (small events) but takes the model a
// while to encode as JPEG, so kills land in the middle of writes.
QByteArray screenPicture(int seed, const char *format)
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = 0xff000000u | quint32(((x ^ y) + seed) & 0xff) << 16 | quint32((x * 3 + seed) & 0xff) << 8
                | quint32((y * 5) & 0xff);
    }
    return classroom::encoded(image, format);
}

QJsonObject addStickerEvent(const QByteArray &picture)
{
    return QJsonObject{{"Category", "Sticker"},
                       {"Action", "addSticker"},
                       {"Type", "QImage"},
                       {"Data", QString::fromLatin1(picture.toBase64())},
                       {"Extra", QJsonObject{{"lessonId", 4}, {"lessonName", "其他"}}}};
}

} // namespace

class TestModuleKill : public QObject
{
    Q_OBJECT
private slots:
    void everyRowsFileIsWholeAfterKills();
};

void TestModuleKill::everyRowsFileIsWholeAfterKills()
{
    classroom::seedDevice("");   // no uploads: only files and rows matter here
    QRandomGenerator random(quint32(QDateTime::currentMSecsSinceEpoch()));
    const QList<QByteArray> pictures = {screenPicture(1, "PNG"), screenPicture(2, "PNG"), screenPicture(3, "JPG"),
                                        screenPicture(4, "PNG")};
    CorvaneRun corvane;
    int killedWithRows = 0;
    for (int round = 0; round < KILL_ROUNDS; ++round) {
        QVERIFY2(corvane.start(), qPrintable(QString("round %1").arg(round)));
        for (int i = 0; i < 16; ++i)
            corvane.send(addStickerEvent(pictures.at(i % pictures.size())));
        // While the pictures are being decoded and written.
        QTest::qWait(30 + int(random.bounded(400)));
        corvane.kill();
        ++killedWithRows;
    }

    // Restart: the model opens the same store again.
    QVERIFY(corvane.start());
    corvane.send(QJsonObject{{"Category", "Sticker"}, {"Action", "getLesson"}, {"Extra", QJsonObject()}});
    QVERIFY(!corvane.take("getLessonResult").json.isEmpty());
    corvane.stop();

    QList<KSticker> rows;
    QVERIFY(KDBOperator::getInstance()->getStickerByDate(QString(), false, 0, rows));
    QVERIFY2(!rows.isEmpty(), "no sticker was stored before the kills");
    for (const KSticker &row : rows) {
        QFile file(row.stickerPath());
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(row.stickerPath()));
        const QByteArray bytes = file.readAll();
        QVERIFY2(bytes.startsWith("\xff\xd8") && bytes.endsWith("\xff\xd9"), qPrintable(row.stickerPath()));
        QImageReader reader(row.stickerPath());
        QImage image;
        QVERIFY2(reader.read(&image), qPrintable(row.stickerPath()));
        QCOMPARE(image.size(), QSize(1920, 1080));
    }
    // No picture under its final name is ever cut short, with a row or without.
    int files = 0;
    for (const QFileInfo &day : QDir(classroom::storageDir()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const QFileInfo &info : QDir(day.filePath()).entryInfoList({"*.jpg"}, QDir::Files)) {
            QFile file(info.filePath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(file.readAll().endsWith("\xff\xd9"), qPrintable(info.filePath()));
            ++files;
        }
    }
    qInfo("%d rows and %d files checked after %d kills", int(rows.size()), files, killedWithRows);
}

QTEST_GUILESS_MAIN(TestModuleKill)
#include "tst_module_kill.moc"
