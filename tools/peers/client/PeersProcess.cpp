/*
 * Runs tw-peers as a child process, reads one line of "name=port" pairs from its standard output,
 * and keeps the five ports it announces. The URL accessors and the control helpers all depend on
 * those ports, so start() must have succeeded first; before that, or after stop(), every port is 0
 * and control() cannot connect. control() performs one HTTP/1.1 exchange with the control port,
 * and setMode, script, requests, statsEvents, clear and setConfigDocument are thin wrappers around
 * it. The data folder is a temporary directory owned by this object and passed to the child with
 * --data.
 */
#include "tw/peers.h"

#include <testkit/Waits.h>

#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QUrl>

namespace tw::peers {

PeersProcess::PeersProcess() = default;

PeersProcess::~PeersProcess()
{
    stop();
}

QString PeersProcess::program()
{
    // An empty TW_PEERS_PROGRAM counts as unset and falls back to the path compiled in.
    const QString fromEnv = qEnvironmentVariable("TW_PEERS_PROGRAM");
    return fromEnv.isEmpty() ? QStringLiteral(TW_PEERS_PROGRAM) : fromEnv;
}

bool PeersProcess::start(const QStringList &extraArgs, int timeoutMs)
{
    // Starting again first ends any earlier child and zeroes its ports.
    stop();
    m_pProcess = std::make_unique<QProcess>();
    // The child's standard error goes straight to this process's stderr, leaving standard output
    // for the ports line alone.
    m_pProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_pProcess->start(program(), QStringList{"--exit-with-parent", "--data", m_dataDir.path()} + extraArgs);
    if (!m_pProcess->waitForStarted(timeoutMs))
        return false;
    QElapsedTimer clock;
    clock.start();
    QByteArray line;
    // Reads until a newline arrives or the timeout runs out; each wait gets only the time left, at
    // least 1 ms. With a 10000 ms timeout and 9999 ms elapsed, the last wait is 1 ms.
    while (!line.contains('\n') && clock.elapsed() < timeoutMs) {
        if (!m_pProcess->waitForReadyRead(int(qMax<qint64>(1, timeoutMs - clock.elapsed()))))
            break;
        line += m_pProcess->readAllStandardOutput();
    }
    // The line looks like "storage=1 device=2 stats=3 config=4 control=5"; unrecognised names are
    // ignored and a value that is not a number reads as port 0.
    for (const QByteArray &pair : line.trimmed().split(' ')) {
        const QByteArray name = pair.left(pair.indexOf('='));
        const quint16 port = quint16(pair.mid(pair.indexOf('=') + 1).toUInt());
        if (name == "storage") m_nStorage = port;
        else if (name == "device") m_nDevice = port;
        else if (name == "stats") m_nStats = port;
        else if (name == "config") m_nConfig = port;
        else if (name == "control") m_nControl = port;
    }
    // All five ports must be nonzero; otherwise the child is reported with whatever testkit's
    // Watch says about its end, or a "none within N ms" note, and then stopped.
    if (!m_nStorage || !m_nDevice || !m_nStats || !m_nConfig || !m_nControl) {
        const QString ended = tw::testkit::Watch(*m_pProcess, QStringLiteral("tw-peers")).ended();
        qWarning("tw-peers gave no ports: %s", qPrintable(ended.isEmpty() ? QStringLiteral("none within %1 ms").arg(timeoutMs) : ended));
        stop();
        return false;
    }
    return true;
}

void PeersProcess::stop()
{
    if (!m_pProcess)
        return;
    // Terminate first, kill only if it has not finished within 3 seconds, then wait up to 3
    // seconds more.
    if (m_pProcess->state() != QProcess::NotRunning) {
        m_pProcess->terminate();
        if (!m_pProcess->waitForFinished(3000)) {
            m_pProcess->kill();
            m_pProcess->waitForFinished(3000);
        }
    }
    m_pProcess.reset();
    // Zeroing the ports makes the accessors and control() reflect that no child is running.
    m_nStorage = m_nDevice = m_nStats = m_nConfig = m_nControl = 0;
}

bool PeersProcess::running() const
{
    return m_pProcess && m_pProcess->state() == QProcess::Running;
}

static QString local(quint16 port)
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

QString PeersProcess::storageEndpoint() const { return local(m_nStorage); }
QString PeersProcess::deviceUrl() const { return local(m_nDevice); }
QString PeersProcess::statsUrl() const { return local(m_nStats); }
QString PeersProcess::configUrl() const { return local(m_nConfig); }

// *status stays 0 when the connection fails or no complete header arrives, so callers checking for
// 200 treat both as failure.
QByteArray PeersProcess::control(const QByteArray &method, const QString &target, const QByteArray &body, int *status)
{
    if (status)
        *status = 0;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_nControl);
    if (!socket.waitForConnected(3000))
        return {};
    // A Content-Length is always sent, even for an empty body, and "Connection: close" makes the
    // server hang up after its reply, which ends the read loop below.
    socket.write(method + " " + QUrl(target).toEncoded() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Length: "
                 + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    QByteArray reply;
    QElapsedTimer clock;
    clock.start();
    // Polls in 200 ms steps until the server closes the connection or 5 seconds pass.
    while (socket.state() == QAbstractSocket::ConnectedState && clock.elapsed() < 5000) {
        if (socket.waitForReadyRead(200))
            reply += socket.readAll();
    }
    // Collects any bytes that arrived together with the disconnect.
    reply += socket.readAll();
    const int end = reply.indexOf("\r\n\r\n");
    if (end < 0)
        return {};
    if (status)
        *status = reply.mid(9, 3).toInt();
    // The body is everything after the blank line; it is not compared with the Content-Length
    // header.
    return reply.mid(end + 4);
}

bool PeersProcess::setMode(const QString &peer, const QString &mode)
{
    int status = 0;
    // Only the status counts; the JSON body of the answer is ignored.
    control("POST", QStringLiteral("/mode?peer=%1&mode=%2").arg(peer, mode), {}, &status);
    return status == 200;
}

bool PeersProcess::script(const QString &cmdOp, const QString &answer, const QByteArray &body, int delayMs)
{
    QString target = QStringLiteral("/script?cmd_op=%1&answer=%2").arg(cmdOp, answer);
    // delayMs is added only when 0 or more, so the default -1 leaves the delay to the server.
    if (delayMs >= 0)
        target += QStringLiteral("&delayMs=%1").arg(delayMs);
    int status = 0;
    control("POST", target, body, &status);
    return status == 200;
}

QJsonArray PeersProcess::requests(const QString &peer)
{
    // A failed exchange yields an empty body, which parses to an empty array, so an empty result
    // does not tell "no requests" from "no answer".
    return QJsonDocument::fromJson(control("GET", "/requests?peer=" + peer)).array();
}

QJsonArray PeersProcess::statsEvents()
{
    return QJsonDocument::fromJson(control("GET", "/events")).array();
}

bool PeersProcess::clear(const QString &peer)
{
    int status = 0;
    // An empty peer name clears every peer.
    control("POST", peer.isEmpty() ? QStringLiteral("/clear") : "/clear?peer=" + peer, {}, &status);
    return status == 200;
}

bool PeersProcess::setConfigDocument(const QByteArray &bytes)
{
    int status = 0;
    control("POST", "/config", bytes, &status);
    return status == 200;
}

} // namespace tw::peers
