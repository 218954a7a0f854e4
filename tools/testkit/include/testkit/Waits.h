#pragma once
// Waits on conditions with bounds that grow with the machine's load. A bound is what a quiet
// machine needs with a wide margin; TW_TEST_WAIT_SCALE (1 when unset, 4 in the sanitizer run)
// stretches every bound of a run at once, so a slow build or a busy machine does not fail a test.
//
//   TW_TRY_VERIFY(spy.count() == 1, 5000);
//   TW_TRY_COMPARE(rows(), 24, 10000);
//   QVERIFY(tw::testkit::waitFor([&] { return done; }, 5000));
//
// A wait for something a program of the suite should do also watches that program: it fails as
// soon as the program ended, naming how, rather than running out its bound.
//
//   const tw::testkit::Watch corvane(m_corvane, "Corvane");   // or Watch(pid, "Corvane")
//   TW_TRY_VERIFY_WATCHING(answered(), corvane, 30000);      // "Corvane ended: signal 11 (SIGSEGV)"
//   QString why;
//   if (!tw::testkit::waitFor([&] { return ready; }, 20000, corvane, &why)) qWarning() << why;
//
// Unlike QTRY_*_WITH_TIMEOUT, which waits twice its bound again before it reports a failure,
// these fail once the scaled bound has passed, so a bound times the scale is what a failing check
// costs, and it stays within Qt's limit for one test function (which testenv scales the same way).
#include <QtCore/QByteArray>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtTest/QTest>

#include <string.h>
#include <sys/wait.h>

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

// Programs a wait watches: a QProcess of the test, or a process another program started, by pid.
class Watch
{
public:
    Watch() = default;
    Watch(QProcess &process, const QString &strName) { add(process, strName); }
    Watch(qint64 nPid, const QString &strName) { add(nPid, strName); }

    Watch &add(QProcess &process, const QString &strName)
    {
        m_lstWatched.append({&process, 0, QByteArray(), strName});
        return *this;
    }
    // Its start time tells it from a later process that gets the same pid.
    Watch &add(qint64 nPid, const QString &strName)
    {
        m_lstWatched.append({nullptr, nPid, procStat(nPid).value(kStartTime), strName});
        return *this;
    }

    // How the first watched program that no longer runs ended ("Corvane ended: exit status 3",
    // "Corvane ended: signal 11 (SIGSEGV)"); empty while every one of them runs.
    QString ended() const
    {
        for (const Watched &w : m_lstWatched) {
            const QString how = w.bPid ? endedPid(w) : endedProcess(w);
            if (!how.isEmpty())
                return w.strName + QLatin1Char(' ') + how;
        }
        return QString();
    }

    // "exit status N" or "signal S (SIGNAME)" for a status as waitpid() gives it.
    static QString describeWaitStatus(int nStatus)
    {
        return WIFSIGNALED(nStatus) ? describeSignal(WTERMSIG(nStatus)) : describeExit(WEXITSTATUS(nStatus));
    }
    static QString describeExit(int nCode) { return QStringLiteral("exit status %1").arg(nCode); }
    static QString describeSignal(int nSignal)
    {
        const char *abbrev = ::sigabbrev_np(nSignal);
        return abbrev ? QStringLiteral("signal %1 (SIG%2)").arg(nSignal).arg(QLatin1String(abbrev))
                      : QStringLiteral("signal %1").arg(nSignal);
    }

private:
    // Fields of /proc/<pid>/stat, counted from the state (field 3) on.
    enum { kState = 0, kStartTime = 19, kExitCode = 49 };

    struct Watched {
        QPointer<QProcess> pProcess;
        qint64 nPid;
        QByteArray start;
        QString strName;
        bool bPid = pProcess.isNull() && nPid > 0;
    };

    static QList<QByteArray> procStat(qint64 nPid)
    {
        QFile f(QStringLiteral("/proc/%1/stat").arg(nPid));
        if (nPid <= 0 || !f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray stat = f.readAll();
        const int close = stat.lastIndexOf(')'); // the name in parentheses may hold blanks
        return close < 0 ? QList<QByteArray>() : stat.mid(close + 2).trimmed().split(' ');
    }

    // A process that ended and waits to be reaped: its status, from the kernel's record of it.
    static QString zombieStatus(const QList<QByteArray> &stat)
    {
        if (stat.size() <= kExitCode || (stat.at(kState) != "Z" && stat.at(kState) != "X"))
            return QString();
        return QStringLiteral("ended: ") + describeWaitStatus(stat.at(kExitCode).toInt());
    }

    static QString endedProcess(const Watched &w)
    {
        QProcess *p = w.pProcess;
        if (!p)
            return QStringLiteral("ended (its QProcess is gone)");
        if (p->state() == QProcess::NotRunning) {
            if (p->error() == QProcess::FailedToStart)
                return QStringLiteral("did not start: ") + p->errorString();
            return QStringLiteral("ended: ") + (p->exitStatus() == QProcess::CrashExit ? describeSignal(p->exitCode())
                                                                                      : describeExit(p->exitCode()));
        }
        // Ended before the QProcess heard of it (no events processed, e.g. during a blocking wait on
        // another process): its status is the QProcess's once it takes it, else the kernel's record.
        if (p->processId() <= 0)
            return QString();
        const QList<QByteArray> stat = procStat(p->processId());
        if (!stat.isEmpty() && stat.at(kState) != "Z" && stat.at(kState) != "X")
            return QString();
        p->waitForFinished(0); // takes its end, or that it failed to start, if the QProcess can
        if (p->state() == QProcess::NotRunning)
            return endedProcess(w);
        const QString how = zombieStatus(stat);
        return how.isEmpty() ? QStringLiteral("ended") : how;
    }

    static QString endedPid(const Watched &w)
    {
        const QList<QByteArray> stat = procStat(w.nPid);
        if (stat.size() <= kStartTime || stat.at(kStartTime) != w.start)
            return QStringLiteral("(pid %1) ended").arg(w.nPid); // reaped by its parent, which has its status
        const QString how = zombieStatus(stat);
        return how.isEmpty() ? how : QStringLiteral("(pid %1) ").arg(w.nPid) + how;
    }

    QList<Watched> m_lstWatched;
};

// True once pred() is; false when the scaled bound passes first or when a watched program ended
// before pred() held, with the reason in *pWhy. Events are processed meanwhile.
template <typename Pred>
[[nodiscard]] bool waitFor(Pred pred, int ms, const Watch &watch, QString *pWhy = nullptr)
{
    QString why;
    bool bHolds = false;
    static_cast<void>(QTest::qWaitFor([&]() {
        if ((bHolds = bool(pred())))
            return true;
        why = watch.ended();
        // What the program did just before it ended (its last output, read as its end is taken) counts.
        if (!why.isEmpty() && (bHolds = bool(pred())))
            why.clear();
        return bHolds || !why.isEmpty();
    }, scaledMs(ms)));
    if (!bHolds && why.isEmpty())
        why = QStringLiteral("still false after %1 ms").arg(scaledMs(ms));
    if (pWhy)
        *pWhy = bHolds ? QString() : why;
    return bHolds;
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

// As TW_TRY_VERIFY, failing at once when a program of the watch ended, with how it ended.
#define TW_TRY_VERIFY_WATCHING(expr, watch, ms)                                                   \
    do {                                                                                          \
        QString twWhy_;                                                                           \
        if (!tw::testkit::waitFor([&]() { return bool(expr); }, (ms), (watch), &twWhy_))           \
            QVERIFY2(expr, qPrintable(twWhy_));                                                   \
    } while (false)

#define TW_TRY_COMPARE(actual, expected, ms)                                                      \
    do {                                                                                          \
        static_cast<void>(                                                                        \
            tw::testkit::waitFor([&]() { return (actual) == (expected); }, (ms)));                \
        QCOMPARE(actual, expected);                                                               \
    } while (false)
