#pragma once
// Test side of the stand-in program (stub_recorder.cpp): install copies of it, read what
// each start recorded, and let staying copies end.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QList>
#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

struct StubStart {
    qint64 pid = 0;
    qint64 ppid = 0; // its parent when it started
    qint64 sid = 0;  // its session
    qint64 pgid = 0; // its process group
    QString cwd;
    QStringList args;
    QStringList env;

    QString envValue(const QString &name, bool *found = nullptr) const
    {
        for (const QString &e : env) {
            if (e.startsWith(name + QLatin1Char('='))) {
                if (found)
                    *found = true;
                return e.mid(name.size() + 1);
            }
        }
        if (found)
            *found = false;
        return QString();
    }
};

inline QList<StubStart> readStubStarts(const QString &stubPath)
{
    QList<StubStart> starts;
    QFile f(stubPath + QStringLiteral(".record"));
    if (!f.open(QIODevice::ReadOnly))
        return starts;
    const QList<QByteArray> fields = f.readAll().split('\0');
    StubStart cur;
    for (int i = 0; i < fields.size(); ++i) {
        const QByteArray &k = fields.at(i);
        const QString next = i + 1 < fields.size() ? QString::fromUtf8(fields.at(i + 1)) : QString();
        if (k == "BEGIN") {
            cur = StubStart();
        } else if (k == "END") {
            starts.append(cur);
        } else if (k == "pid") {
            cur.pid = next.toLongLong();
            ++i;
        } else if (k == "ppid") {
            cur.ppid = next.toLongLong();
            ++i;
        } else if (k == "sid") {
            cur.sid = next.toLongLong();
            ++i;
        } else if (k == "pgid") {
            cur.pgid = next.toLongLong();
            ++i;
        } else if (k == "cwd") {
            cur.cwd = next;
            ++i;
        } else if (k == "arg") {
            cur.args.append(next);
            ++i;
        } else if (k == "env") {
            cur.env.append(next);
            ++i;
        }
    }
    return starts;
}

// The pids of the copies at `stubPath` that ended on their own, in the order they ended; one
// ended by a signal is not there.
inline QList<qint64> readStubEnds(const QString &stubPath)
{
    QList<qint64> pids;
    QFile f(stubPath + QStringLiteral(".ends"));
    if (!f.open(QIODevice::ReadOnly))
        return pids;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (!line.isEmpty())
            pids.append(line.toLongLong());
    return pids;
}

// Copies a built program to `path` (folders created), so that it finds its neighbours there.
inline bool installProgram(const QString &source, const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    if (!QFile::copy(source, path))
        return false;
    return QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
}

struct ProgramRun {
    int exitCode = -1;
    bool finished = false;
    QByteArray standardOutput;
    QByteArray standardError;
};

// Runs a program to its end with the given environment and working folder.
inline ProgramRun runProgram(const QString &program, const QStringList &args,
                             const QProcessEnvironment &env, const QString &workDir)
{
    // Files rather than pipes: children that outlive the program keep writing to them, and a
    // pipe closed under them would end them with SIGPIPE.
    ProgramRun run;
    QTemporaryDir out;
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(workDir);
    p.setStandardOutputFile(out.filePath("out"));
    p.setStandardErrorFile(out.filePath("err"));
    p.start(program, args);
    run.finished = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit;
    run.exitCode = p.exitCode();
    QFile o(out.filePath("out")), e(out.filePath("err"));
    if (o.open(QIODevice::ReadOnly))
        run.standardOutput = o.readAll();
    if (e.open(QIODevice::ReadOnly))
        run.standardError = e.readAll();
    return run;
}

// Keeps track of the stub copies of one test and lets staying ones end when it goes.
class StubFarm
{
public:
    ~StubFarm() { releaseAll(); }

    // Copies the stand-in program to `path` (folders created); with `stay` it keeps running.
    bool install(const QString &path, bool stay)
    {
        if (!installProgram(QStringLiteral(TW_STUB_RECORDER), path))
            return false;
        if (stay) {
            QFile marker(path + QStringLiteral(".stay"));
            if (!marker.open(QIODevice::WriteOnly))
                return false;
            m_lstStaying.append(marker.fileName());
        }
        return true;
    }

    void releaseAll()
    {
        for (const QString &m : qAsConst(m_lstStaying))
            QFile::remove(m);
        m_lstStaying.clear();
    }

private:
    QStringList m_lstStaying;
};
