// The model handles each event on a short-lived thread: the database connection is set up by
// whichever thread comes first and must keep serving every later thread after that one ended.
#include "KDBOperator.h"

#include <QThread>
#include <QtTest>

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
