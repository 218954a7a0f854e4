// Repeated log lines: the first written, then a count at most once a second or every
// hundredth; and texts from outside cut for the log.

#include <tw/repeatlog.h>

#include <QtTest>

using tw::log::RepeatedLine;

class TestRepeatLog : public QObject
{
    Q_OBJECT
private slots:
    // Each *_data slot fills a table of named rows, and QtTest runs the slot of the same name once
    // per row; that slot reads the row's columns with QFETCH.
    void linesWritten_data();
    void linesWritten();
    void countsFromManyThreads();
    void cutText_data();
    void cutText();
    void escapeText_data();
    void escapeText();
};

void TestRepeatLog::linesWritten_data()
{
    QTest::addColumn<QList<qint64>>("times");            // ms of each occurrence
    QTest::addColumn<QList<quint64>>("written");         // occurrences whose line is written

    // 3,000 "getLesson" requests from distinct senders in 3 s, each dropping a send: one line
    // each was 25 MB of log.
    QList<qint64> flood;
    // The first occurrence is always written. With 1 ms between occurrences, each hundredth comes
    // 100 ms after the last written line, so the one-second rule never fires and 31 lines are
    // expected: 1, 100, 200 … 3000.
    QList<quint64> floodLines{1};
    for (int i = 0; i < 3000; ++i)
        flood << i;
    for (quint64 n = 100; n <= 3000; n += 100)
        floodLines << n;
    QTest::newRow("3000 drops in 3 s") << flood << floodLines;

    QList<qint64> burst;
    for (int i = 0; i < 250; ++i)
        burst << 5;
    // All 250 share one time, so only the first and each hundredth are written; 250 is no
    // hundredth, so the last 50 stay unwritten.
    QTest::newRow("250 at once") << burst << QList<quint64>{1, 100, 200};
    QTest::newRow("one") << QList<qint64>{7} << QList<quint64>{1};
    // Exactly 1000 ms after the last written line is enough; 999 ms is not.
    QTest::newRow("a second later: written") << QList<qint64>{0, 1000} << QList<quint64>{1, 2};
    QTest::newRow("just under a second: not") << QList<qint64>{0, 999} << QList<quint64>{1};
    // The second is measured from the last written line, not from the last occurrence. 10 comes 10
    // ms after 0 and is skipped, and 1500 comes 1500 ms after 0 and is written. 1600 comes 100 ms
    // after 1500 and is skipped, 2600 comes 1100 ms after 1500 and is written, and 2700 comes only
    // 100 ms after that and is skipped.
    QTest::newRow("spread out") << QList<qint64>{0, 10, 1500, 1600, 2600, 2700}
                                << QList<quint64>{1, 3, 5};
}

void TestRepeatLog::linesWritten()
{
    QFETCH(QList<qint64>, times);
    QFETCH(QList<quint64>, written);
    qint64 now = 0;
    // The clock reads now through the reference, so setting now before each occur moves the line's
    // time.
    RepeatedLine line([&now] { return std::int64_t(now); });
    QList<quint64> got;
    for (const qint64 t : times) {
        now = t;
        // n is reset for each occurrence and kept only when occur reports the line is to be
        // written; it then holds that occurrence's running number.
        std::uint64_t n = 0;
        if (line.occur(&n))
            got << n;
    }
    QCOMPARE(got, written);
    // count() includes the skipped occurrences, so it equals the number of times.
    QCOMPARE(line.count(), quint64(times.size()));
}

void TestRepeatLog::countsFromManyThreads()
{
    // With time fixed at 0 the one-second rule never fires, which leaves only the first occurrence
    // and each hundredth.
    RepeatedLine line([] { return std::int64_t(0); });
    std::atomic<int> nWritten{0};
    QList<QThread *> threads;
    // Four threads of 2500 occurrences make 10000. A lost increment would change count(), and a
    // racing decision would change the 101 written lines, which are the first plus 10000 / 100.
    for (int t = 0; t < 4; ++t) {
        threads << QThread::create([&] {
            for (int i = 0; i < 2500; ++i)
                nWritten += line.occur() ? 1 : 0;
        });
        threads.last()->start();
    }
    // Each thread is waited for before it is deleted and before the totals are compared.
    for (QThread *t : threads) {
        t->wait();
        delete t;
    }
    QCOMPARE(line.count(), quint64(10000));
    QCOMPARE(nWritten.load(), 1 + 100);
}

void TestRepeatLog::cutText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("empty") << QByteArray() << 4 << QByteArray();
    // A text no longer than limit comes back unchanged. One byte more cuts it to limit bytes,
    // followed by its full original size.
    QTest::newRow("at the limit: whole") << QByteArray("abcd") << 4 << QByteArray("abcd");
    QTest::newRow("one over: cut") << QByteArray("abcde") << 4 << QByteArray("abcd... (5 bytes)");
    // A 12 MB sender id, as a device sent it.
    QTest::newRow("12 MB id") << QByteArray(12 << 20, 'x') << 256
                              << QByteArray(256, 'x') + "... (12582912 bytes)";
    // 语 is three bytes: a cut inside it backs off to the character's start.
    QTest::newRow("inside a character") << QString::fromUtf8("a语语").toUtf8() << 5
                                        << QString::fromUtf8("a语... (7 bytes)").toUtf8();
    // a语语 is 7 bytes. A limit of 4 ends exactly after the first 语. The limit-5 row above falls one
    // byte into the second 语 and backs off to the same 4 bytes.
    QTest::newRow("at a character's end") << QString::fromUtf8("a语语").toUtf8() << 4
                                          << QString::fromUtf8("a语... (7 bytes)").toUtf8();
}

void TestRepeatLog::cutText()
{
    QFETCH(QByteArray, text);
    QFETCH(int, limit);
    QFETCH(QByteArray, expected);
    QCOMPARE(QByteArray::fromStdString(tw::log::cutText(text.toStdString(), std::size_t(limit))), expected);
}

void TestRepeatLog::escapeText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("escaped");
    QTest::addColumn<QByteArray>("quoted");
    // Printable text, spaces included, is left as it is; the quoted form is the same text inside
    // double quotes.
    QTest::newRow("plain") << QByteArray("/tmp/a b.txt") << QByteArray("/tmp/a b.txt") << QByteArray("\"/tmp/a b.txt\"");
    // A path that would otherwise write a line of its own.
    QTest::newRow("line feed") << QByteArray("/tmp/x\ndry run: not removing /etc")
                               << QByteArray("/tmp/x\\ndry run: not removing /etc")
                               << QByteArray("\"/tmp/x\\ndry run: not removing /etc\"");
    // Tab and line feed get letter escapes. Carriage return, the escape byte and delete become \x
    // with two lower-case hex digits. The printable characters after the escape byte stay.
    QTest::newRow("tab, return, escape, delete") << QByteArray("a\tb\rc\x1b[2Jd\x7f")
                                                 << QByteArray("a\\tb\\x0dc\\x1b[2Jd\\x7f")
                                                 << QByteArray("\"a\\tb\\x0dc\\x1b[2Jd\\x7f\"");
    // A backslash is doubled in both forms, while a double quote is escaped only in the quoted
    // form.
    QTest::newRow("backslash and quote") << QByteArray("C:\\a\"b") << QByteArray("C:\\\\a\"b")
                                         << QByteArray("\"C:\\\\a\\\"b\"");
    // The size 3 is given so that the zero byte and the b after it stay in the text.
    QTest::newRow("zero byte") << QByteArray("a\0b", 3) << QByteArray("a\\x00b") << QByteArray("\"a\\x00b\"");
    // Well-formed multi-byte UTF-8 is kept as it is.
    QTest::newRow("UTF-8 stays") << QString::fromUtf8("语文/é").toUtf8() << QString::fromUtf8("语文/é").toUtf8()
                                 << QString::fromUtf8("\"语文/é\"").toUtf8();
    // Bytes that do not form valid UTF-8 are hex-escaped one at a time. The valid bytes around
    // them, such as f and (, stay.
    QTest::newRow("not UTF-8") << QByteArray("f\xff\xc3(\xe8\xaf") << QByteArray("f\\xff\\xc3(\\xe8\\xaf")
                               << QByteArray("\"f\\xff\\xc3(\\xe8\\xaf\"");
    // Byte sequences shaped like UTF-8 but not valid are escaped byte by byte as well.
    QTest::newRow("overlong and surrogate") << QByteArray("\xc0\xaf\xed\xa0\x80")
                                            << QByteArray("\\xc0\\xaf\\xed\\xa0\\x80")
                                            << QByteArray("\"\\xc0\\xaf\\xed\\xa0\\x80\"");
    // U+0085 (next line) is a control character as well.
    QTest::newRow("C1 control") << QByteArray("a\xc2\x85" "b\xc2\xa0") << QByteArray("a\\xc2\\x85b\xc2\xa0")
                                << QByteArray("\"a\\xc2\\x85b\xc2\xa0\"");
}

void TestRepeatLog::escapeText()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, escaped);
    QFETCH(QByteArray, quoted);
    // toStdString keeps embedded zero bytes, since the size travels with the bytes.
    QCOMPARE(QByteArray::fromStdString(tw::log::escapeText(text.toStdString())), escaped);
    QCOMPARE(QByteArray::fromStdString(tw::log::quoteText(text.toStdString())), quoted);
}

// Runs the tests without a GUI application object; the moc include supplies the slot metadata
// QtTest uses to find them.
QTEST_GUILESS_MAIN(TestRepeatLog)
#include "tst_repeatlog.moc"
