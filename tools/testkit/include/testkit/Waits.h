#pragma once
// Waits on conditions with bounds that grow with the machine's load. A bound is what a quiet
// machine needs with a wide margin; TW_TEST_WAIT_SCALE (1 when unset, 4 in the sanitizer run)
// stretches every bound of a run at once, so a slow build or a busy machine does not fail a test.
//
//   TW_TRY_VERIFY(spy.count() == 1, 5000);
//   TW_TRY_COMPARE(rows(), 24, 10000);
//   QVERIFY(tw::testkit::waitFor([&] { return done; }, 5000));
//
// Unlike QTRY_*_WITH_TIMEOUT, which waits twice its bound again before it reports a failure,
// these fail once the scaled bound has passed, so a bound times the scale is what a failing check
// costs, and it stays within Qt's limit for one test function (which testenv scales the same way).
#include <QtCore/QByteArray>
#include <QtCore/QDeadlineTimer>
#include <QtTest/QTest>

namespace tw {
namespace testkit {

inline int waitScale()
{
    bool ok = false;
    const int scale = qEnvironmentVariableIntValue("TW_TEST_WAIT_SCALE", &ok);
    return ok && scale > 0 ? scale : 1;
}

inline int scaledMs(int ms)
{
    return ms * waitScale();
}

// True once pred() is, false when the scaled bound passes first. Events are processed meanwhile.
template <typename Pred>
[[nodiscard]] bool waitFor(Pred pred, int ms)
{
    return QTest::qWaitFor(pred, scaledMs(ms));
}

} // namespace testkit
} // namespace tw

#define TW_TRY_VERIFY(expr, ms)                                                                   \
    do {                                                                                          \
        if (!tw::testkit::waitFor([&]() { return bool(expr); }, (ms)))                            \
            QVERIFY2(expr, QByteArray("still false after " + QByteArray::number(                  \
                                          tw::testkit::scaledMs(ms)) + " ms").constData());        \
    } while (false)

#define TW_TRY_VERIFY2(expr, message, ms)                                                         \
    do {                                                                                          \
        if (!tw::testkit::waitFor([&]() { return bool(expr); }, (ms)))                            \
            QVERIFY2(expr, message);                                                              \
    } while (false)

#define TW_TRY_COMPARE(actual, expected, ms)                                                      \
    do {                                                                                          \
        static_cast<void>(                                                                        \
            tw::testkit::waitFor([&]() { return (actual) == (expected); }, (ms)));                \
        QCOMPARE(actual, expected);                                                               \
    } while (false)
