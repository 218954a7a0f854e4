#pragma once
// The programs a test starts, ended on every way out of it, a failed check included: a program
// left running can hold a single-instance lock or a socket for every test after it. Whatever an
// owned process started below itself goes with it.
//
//   tw::testkit::ProcessOwner owner;         // declared after the QProcess objects it watches
//   QProcess *p = owner.process();           // a new process, owned; set it up and start it
//   owner.own(&m_corvane);                   // an existing one, watched
//   owner.adopt(pid);                        // one that a launcher started
//   owner.ownProgramsIn(root);               // whatever runs a program file from this folder
//
// The owner ends them when it goes, or at endAll() (e.g. from a test's cleanup()).
//
//   QString why;                              // a wait that watches programs (see Waits.h) and,
//   if (!owner.waitFor(ready, 20000, Watch(*p, "Corvane"), &why))   // when it fails, ends all
#include <testkit/Waits.h>
#include <tw/process.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QStringList>

#include <memory>
#include <set>
#include <vector>

#include <signal.h>
#include <unistd.h>

namespace tw {
namespace testkit {

class ProcessOwner
{
public:
    ProcessOwner() = default;
    ProcessOwner(const ProcessOwner &) = delete;
    ProcessOwner &operator=(const ProcessOwner &) = delete;
    ~ProcessOwner() { endAll(); }

    // A new process, not started yet; it lives as long as the owner.
    QProcess *process()
    {
        m_lstOwned.push_back(std::make_unique<QProcess>());
        QProcess *p = m_lstOwned.back().get();
        m_lstWatched.append(p);
        return p;
    }

    // A process the test keeps itself: declare the owner after it, so the owner ends it (and what
    // it started) before its destructor kills it alone.
    void own(QProcess *pProcess)
    {
        if (pProcess && !m_lstWatched.contains(pProcess))
            m_lstWatched.append(pProcess);
    }

    // A process started on the test's behalf by another program. Its start time tells it from a
    // later process that gets the same pid.
    void adopt(qint64 nPid)
    {
        if (nPid > 0)
            m_lstAdopted.push_back({pid_t(nPid), startTime(pid_t(nPid))});
    }

    // Every process whose program file lies in this folder or below it (also once the folder
    // has been deleted).
    void ownProgramsIn(const QString &strFolder)
    {
        m_lstFolders << QDir::cleanPath(QFileInfo(strFolder).absoluteFilePath()) + QLatin1Char('/');
    }

    // The owned processes that still run, with every process below them.
    QList<qint64> running() const
    {
        std::set<pid_t> found;
        auto withTree = [&found](pid_t pid) {
            if (!tw::process::isAlive(pid))
                return;
            found.insert(pid);
            for (pid_t d : tw::process::descendants(pid))
                found.insert(d);
        };
        for (const QPointer<QProcess> &p : m_lstWatched)
            if (p && p->state() != QProcess::NotRunning)
                withTree(pid_t(p->processId()));
        for (const Adopted &a : m_lstAdopted)
            if (startTime(a.pid) == a.start)
                withTree(a.pid);
        if (!m_lstFolders.isEmpty())
            for (pid_t pid : tw::process::processes())
                if (inFolders(QString::fromStdString(tw::process::programFile(pid))))
                    withTree(pid);
        found.erase(::getpid());
        return QList<qint64>(found.begin(), found.end());
    }

    // testkit::waitFor() watching the programs of the watch; a failed wait ends every owned
    // program, so none is left for the next test function.
    template <typename Pred>
    [[nodiscard]] bool waitFor(Pred pred, int ms, const Watch &watch, QString *pWhy = nullptr)
    {
        if (testkit::waitFor(pred, ms, watch, pWhy))
            return true;
        endAll();
        return false;
    }

    // Ends everything running() gives: SIGTERM, and SIGKILL for what still runs after
    // nGraceMs. Returns the pids it ended.
    QList<qint64> endAll(int nGraceMs = 3000)
    {
        const QList<qint64> pids = running();
        for (qint64 pid : pids) {
            ::kill(pid_t(pid), SIGTERM);
            ::kill(pid_t(pid), SIGCONT); // a stopped process takes the signal only when it goes on
        }
        if (!waitGone(pids, nGraceMs)) {
            for (qint64 pid : pids)
                if (tw::process::isAlive(pid_t(pid)))
                    ::kill(pid_t(pid), SIGKILL);
            waitGone(pids, 10000);
        }
        // Reaps the owned ones, so their QProcess knows they ended.
        for (const QPointer<QProcess> &p : m_lstWatched)
            if (p && p->state() != QProcess::NotRunning)
                p->waitForFinished(1000);
        m_lstAdopted.clear();
        return pids;
    }

private:
    struct Adopted {
        pid_t pid;
        QByteArray start;
    };

    static QByteArray readProc(pid_t pid, const char *entry)
    {
        QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(entry)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Field 22 of /proc/<pid>/stat, counted after the name in parentheses (which may hold blanks).
    static QByteArray startTime(pid_t pid)
    {
        const QByteArray stat = readProc(pid, "stat");
        const int close = stat.lastIndexOf(')');
        if (close < 0)
            return QByteArray();
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        return fields.size() > 19 ? fields.at(19) : QByteArray();
    }

    bool inFolders(const QString &strFile) const
    {
        if (strFile.isEmpty())
            return false;
        for (const QString &folder : m_lstFolders)
            if (strFile.startsWith(folder))
                return true;
        return false;
    }

    bool waitGone(const QList<qint64> &pids, int nMs) const
    {
        QElapsedTimer t;
        t.start();
        for (;;) {
            // An owned process is a child of this one: it is gone once reaped.
            for (const QPointer<QProcess> &p : m_lstWatched)
                if (p && p->state() != QProcess::NotRunning)
                    p->waitForFinished(0);
            bool any = false;
            for (qint64 pid : pids)
                any = any || tw::process::isAlive(pid_t(pid));
            if (!any)
                return true;
            if (t.elapsed() >= nMs)
                return false;
            ::usleep(20000);
        }
    }

    std::vector<std::unique_ptr<QProcess>> m_lstOwned;
    QList<QPointer<QProcess>> m_lstWatched;
    std::vector<Adopted> m_lstAdopted;
    QStringList m_lstFolders;
};

} // namespace testkit
} // namespace tw
