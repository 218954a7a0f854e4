#pragma once
// Test helper: Corvane in a folder of its own with the real model (libNotestore.so) and the
// event driver under the UI host's name; events go in on its standard input, the model's
// answers come back on its standard output.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <testkit/ProcessOwner.h>
#include <testkit/Waits.h>

#include <functional>

class CorvaneRun
{
public:
    struct Answer
    {
        bool bMain = false;
        QJsonObject json;
    };

    CorvaneRun()
    {
        m_owner.own(&m_process);
        m_strDir = QDir::current().absoluteFilePath(QStringLiteral("corvane-app"));
        QDir().mkpath(m_strDir);
        QFile::remove(m_strDir + "/Corvane");
        QFile::copy(QStringLiteral(TW_BIN_DIR "/Corvane"), m_strDir + "/Corvane");
        QFile::setPermissions(m_strDir + "/Corvane", QFile::permissions(QStringLiteral(TW_BIN_DIR "/Corvane")));
        QFile::remove(m_strDir + "/libNotestore.so");
        QFile::link(QStringLiteral(TW_BIN_DIR "/libNotestore.so"), m_strDir + "/libNotestore.so");
        QFile::remove(m_strDir + "/libNotedeck.so");
        QFile::link(QStringLiteral(NOTESTORE_DRIVER), m_strDir + "/libNotedeck.so");
    }
    // stop() with whatever Corvane started below itself.
    ~CorvaneRun() { m_owner.endAll(8000); }

    // The IoT bridge joins the model and the driver (it talks to the service at the socket of
    // TARNWELL_IOTCORE_SOCKET).
    void addBridge()
    {
        QFile::remove(m_strDir + "/libNotelink.so");
        QFile::link(QStringLiteral(TW_BIN_DIR "/libNotelink.so"), m_strDir + "/libNotelink.so");
    }

    bool start()
    {
        m_answers.clear();
        m_lines.clear();
        m_out.clear();
        m_bReady = false;
        m_process.setProgram(m_strDir + "/Corvane");
        m_process.setWorkingDirectory(m_strDir);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.setStandardErrorFile(m_strDir + "/stderr.txt", QIODevice::Append);
        m_process.start();
        // A Corvane that ends before it is ready fails the start at once, and none is left running.
        if (waitFor([this] { return m_bReady; }, tw::testkit::scaledMs(20000)))
            return true;
        qWarning("Corvane not ready: %s", qPrintable(m_strWhy));
        m_owner.endAll();
        return false;
    }

    void send(const QJsonObject &event)
    {
        m_process.write(QJsonDocument(event).toJson(QJsonDocument::Compact) + "\n");
        m_process.waitForBytesWritten(tw::testkit::scaledMs(5000));
    }

    // The first answer not yet taken that matches; an empty JSON object when none came in time
    // (timeoutMs times TW_TEST_WAIT_SCALE).
    Answer take(const std::function<bool(const QJsonObject &)> &match, int timeoutMs = 15000)
    {
        Answer found;
        const bool bFound = waitFor([&] {
            for (int i = 0; i < m_answers.size(); ++i) {
                if (match(m_answers.at(i).json)) {
                    found = m_answers.takeAt(i);
                    return true;
                }
            }
            return false;
        }, tw::testkit::scaledMs(timeoutMs));
        if (!bFound && m_process.state() == QProcess::NotRunning)
            qWarning("no answer: %s", qPrintable(m_strWhy));
        return found;
    }
    Answer take(const QString &action, int timeoutMs = 15000)
    {
        return take([action](const QJsonObject &j) { return j.value("Action").toString() == action; }, timeoutMs);
    }
    // Answers that came and were not taken, after waiting ms more (a fixed window: for checking
    // that nothing more came).
    QList<Answer> rest(int ms)
    {
        waitFor([] { return false; }, ms);
        return m_answers;
    }
    // Answers that came and were not taken, once `done` holds for them or timeoutMs (times
    // TW_TEST_WAIT_SCALE) has passed.
    QList<Answer> answersOnce(const std::function<bool(const QList<Answer> &)> &done, int timeoutMs = 15000)
    {
        waitFor([&] { return done(m_answers); }, tw::testkit::scaledMs(timeoutMs));
        return m_answers;
    }

    // True once the driver printed this line (other than its answers), within timeoutMs (times
    // TW_TEST_WAIT_SCALE).
    bool waitForLine(const QByteArray &line, int timeoutMs = 15000)
    {
        if (waitFor([&] { return m_lines.contains(line); }, tw::testkit::scaledMs(timeoutMs)))
            return true;
        qWarning("no line \"%s\": %s", line.constData(), qPrintable(m_strWhy));
        return false;
    }

    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(tw::testkit::scaledMs(5000));
    }
    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(tw::testkit::scaledMs(8000)))
                kill();
        }
    }
    QProcess &process() { return m_process; }
    QString dir() const { return m_strDir; }
    // Why the last wait ended without what it waited for ("Corvane ended: signal 11 (SIGSEGV)").
    QString why() const { return m_strWhy; }

private:
    // Reads Corvane's answers until done() holds; gives up when the bound passes or Corvane ended.
    bool waitFor(const std::function<bool()> &done, int timeoutMs)
    {
        const tw::testkit::Watch corvane(m_process, QStringLiteral("Corvane"));
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            m_out += m_process.readAllStandardOutput();
            int end;
            while ((end = m_out.indexOf('\n')) >= 0) {
                const QByteArray line = m_out.left(end);
                if (line.startsWith("ANSWER main=")) {
                    Answer a;
                    a.bMain = line.at(12) == '1';
                    a.json = QJsonDocument::fromJson(line.mid(14)).object();
                    m_answers.append(a);
                    m_out.remove(0, end + 1);
                } else {
                    if (line == "DRIVER ready")
                        m_bReady = true;
                    else
                        m_lines.append(line);
                    m_out.remove(0, end + 1);
                }
            }
            if (done()) {
                m_strWhy.clear();
                return true;
            }
            const QString ended = corvane.ended();
            if (!ended.isEmpty() && m_process.bytesAvailable() > 0)
                continue; // its last answers count
            if (!ended.isEmpty() || timer.elapsed() >= timeoutMs) {
                m_strWhy = ended.isEmpty() ? QStringLiteral("nothing within %1 ms").arg(timeoutMs) : ended;
                return false;
            }
            m_process.waitForReadyRead(50);
        }
    }

    QString m_strDir;
    QProcess m_process;
    tw::testkit::ProcessOwner m_owner;
    QByteArray m_out;
    QList<Answer> m_answers;
    QList<QByteArray> m_lines;
    bool m_bReady = false;
    QString m_strWhy;
};
