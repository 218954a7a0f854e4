// The model handles each event on a short-lived thread: the database connection is set up by
// whichever thread comes first and must keep serving every later thread after that one ended.
#include "KDBOperator.h"

#include <QSqlDatabase>
#include <QThread>
#include <QtTest>

#include <thread>
#include <testkit/Waits.h>

namespace {

KSticker makeSticker(const QString &name)
{
    KSticker sticker;
    sticker.setStickerName(name);
    sticker.setExtension("jpg");
    sticker.setLessonId(1);
    sticker.setCreateDate("2021-03-05 10:00:00");
    return sticker;
}

bool onShortLivedThread(const std::function<bool()> &work)
{
    bool bResult = false;
    QThread *thread = QThread::create([&] { bResult = work(); });
    thread->start();
    thread->wait();
    delete thread;
    return bResult;
}

} // namespace

class TestDBThreads : public QObject
{
    Q_OBJECT

private slots:
    void connectionOutlivesTheThreadThatMadeIt()
    {
        KDBOperator *pDb = KDBOperator::getInstance();
        QVERIFY(onShortLivedThread([pDb] { return pDb->insertSticker(makeSticker("first")); }));
        QVERIFY(pDb->insertSticker(makeSticker("main")));
        QVERIFY(onShortLivedThread([pDb] { return pDb->insertSticker(makeSticker("third")); }));
        QList<KSticker> stickers;
        QVERIFY(onShortLivedThread([&] { return pDb->getStickerByDate(QString(), false, 1, stickers); }));
        QCOMPARE(stickers.size(), 3);
        QCOMPARE(pDb->getStickerCountByID("2021-03-05", false, 1), 3);
    }

    // Qt's connections belong to the thread that made them: each thread has its own, and it is
    // closed and removed when the thread ends, for Qt threads and plain ones (the upload thread).
    void connectionPerThreadGoesWithIt_data()
    {
        QTest::addColumn<bool>("qtThread");
        QTest::newRow("QThread") << true;
        QTest::newRow("std::thread") << false;
    }
    void connectionPerThreadGoesWithIt()
    {
        QFETCH(bool, qtThread);
        KDBOperator *pDb = KDBOperator::getInstance();
        QVERIFY(pDb->insertSticker(makeSticker("main-again")));
        const QString mainName = KDBOperator::threadConnectionName("Tarnwell");
        QVERIFY(QSqlDatabase::connectionNames().contains(mainName));

        QString threadName;
        QStringList during;
        bool bInserted = false;
        const auto work = [&] {
            bInserted = pDb->insertSticker(makeSticker("own-connection"));
            threadName = KDBOperator::threadConnectionName("Tarnwell");
            during = QSqlDatabase::connectionNames();
            return bInserted;
        };
        if (qtThread) {
            QVERIFY(onShortLivedThread(work));
        } else {
            std::thread thread(work);
            thread.join();
            QVERIFY(bInserted);
        }
        QVERIFY(threadName != mainName);
        QVERIFY(during.contains(threadName) && during.contains(mainName));
        // A QThread counts as finished a moment before its last clean-up has run.
        TW_TRY_VERIFY(!QSqlDatabase::connectionNames().contains(threadName), 5000);
        QVERIFY(QSqlDatabase::connectionNames().contains(mainName));
        KSticker back;
        QVERIFY(pDb->getStickerByName("own-connection", back));
        QCOMPARE(back.stickerName(), QStringLiteral("own-connection"));
        QVERIFY(pDb->deleteStickerByName("own-connection"));
        QVERIFY(pDb->deleteStickerByName("main-again"));
    }

    // Several event threads at once, writers and readers: every statement succeeds.
    void manyEventThreads()
    {
        KDBOperator *pDb = KDBOperator::getInstance();
        QList<QThread *> threads;
        QAtomicInt nFailures;
        for (int t = 0; t < 8; ++t) {
            threads << QThread::create([pDb, t, &nFailures] {
                for (int i = 0; i < 50; ++i) {
                    const QString name = QStringLiteral("t%1-%2").arg(t).arg(i);
                    KSticker back;
                    if (!pDb->insertSticker(makeSticker(name)) || !pDb->getStickerByName(name, back)
                        || back.stickerName() != name)
                        nFailures.ref();
                }
            });
        }
        for (QThread *thread : threads)
            thread->start();
        for (QThread *thread : threads) {
            QVERIFY(thread->wait(60000));
            delete thread;
        }
        QCOMPARE(nFailures.loadRelaxed(), 0);
        QCOMPARE(pDb->getStickerCountByID(QString(), false, 1), 3 + 8 * 50);
    }
};

QTEST_GUILESS_MAIN(TestDBThreads)
#include "tst_dbthreads.moc"
