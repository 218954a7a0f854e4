#pragma once
// Test helper: a real iotcored as a child process on the test's own socket
// ($TARNWELL_IOTCORE_SOCKET, which the test environment points into its runtime folder).

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <testkit/Waits.h>

class IotcoredProcess
{
public:
    explicit IotcoredProcess(const QStringList &extraArgs = {}) : m_extraArgs(extraArgs) {}
    ~IotcoredProcess() { stop(); }

    static QString socketPath() { return qEnvironmentVariable("TARNWELL_IOTCORE_SOCKET"); }
    static QString journalPath() { return socketPath() + QStringLiteral(".journal"); }
    static QString basicInfoPath() { return socketPath() + QStringLiteral(".basicinfo.json"); }
    // The service's trace goes to a file: a pipe that the test does not drain while it is
    // busy would stall the service.
    static QString tracePath() { return socketPath() + QStringLiteral(".trace"); }

    // A connection to the service with the bytes given sent on it, held open by the caller;
    // -1 when it could not connect.
    static int openRaw(const QByteArray &bytes = QByteArray())
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        qstrncpy(addr.sun_path, QFile::encodeName(socketPath()).constData(), sizeof(addr.sun_path));
        if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0) {
            ::close(fd);
            return -1;
        }
        if (!bytes.isEmpty())
            [[maybe_unused]] ssize_t w = ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
        return fd;
    }

    // Starts the service and waits until it listens.
    bool start()
    {
        stop();
        m_lines.clear();
        m_partial.clear();
        m_nTraceRead = 0;
        m_process.setProgram(QStringLiteral(TW_BIN_DIR "/iotcored"));
        m_process.setArguments(QStringList{QStringLiteral("--verbose")} + m_extraArgs);
        m_process.setStandardOutputFile(tracePath(), QIODevice::Truncate);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(tw::testkit::scaledMs(5000)))
            return false;
        return waitForLine(QStringLiteral("^ready "), 5000);
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(tw::testkit::scaledMs(3000))) {
            m_process.kill();
            m_process.waitForFinished(tw::testkit::scaledMs(3000));
        }
        collect();
    }

    QProcess &process() { return m_process; }

    // Every line the service printed so far.
    QStringList lines()
    {
        collect();
        return m_lines;
    }

    // Lines matching the pattern, in order.
    QStringList linesMatching(const QString &pattern)
    {
        const QRegularExpression re(pattern);
        QStringList out;
        for (const QString &l : lines())
            if (re.match(l).hasMatch())
                out << l;
        return out;
    }

    // The bound grows with the test kit's wait scale. Fails at once when the service, or a program
    // of `also` (Corvane, say), ended, and says why. Each line is matched once: the trace of a
    // long test has thousands, and matching all of them every poll took a processor from the
    // programs the test waits for.
    bool waitForLine(const QString &pattern, int timeoutMs, int nWanted = 1,
                     const tw::testkit::Watch &also = tw::testkit::Watch())
    {
        tw::testkit::Watch watch = also;
        watch.add(m_process, QStringLiteral("iotcored"));
        const QRegularExpression re(pattern);
        int nFound = 0;
        int nScanned = 0;
        auto enough = [&] {
            collect();
            for (; nScanned < m_lines.size(); ++nScanned)
                nFound += re.match(m_lines.at(nScanned)).hasMatch() ? 1 : 0;
            return nFound >= nWanted;
        };
        QString why;
        if (tw::testkit::waitFor(enough, timeoutMs, watch, &why))
            return true;
        qWarning("no line \"%s\" from iotcored: %s", qPrintable(pattern), qPrintable(why));
        return false;
    }

    // The journal's lines as objects.
    static QList<QJsonObject> journal()
    {
        QList<QJsonObject> out;
        QFile f(journalPath());
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                out << QJsonDocument::fromJson(line).object();
        return out;
    }

private:
    void collect()
    {
        QFile trace(tracePath());
        if (trace.open(QIODevice::ReadOnly) && trace.size() > m_nTraceRead) {
            trace.seek(m_nTraceRead);
            const QByteArray more = trace.readAll();
            m_nTraceRead += more.size();
            m_partial += more;
        }
        int nl;
        while ((nl = m_partial.indexOf('\n')) >= 0) {
            m_lines << QString::fromUtf8(m_partial.left(nl));
            m_partial.remove(0, nl + 1);
        }
    }

    QStringList m_extraArgs;
    QProcess m_process;
    QStringList m_lines;
    QByteArray m_partial;
    qint64 m_nTraceRead = 0;
};
