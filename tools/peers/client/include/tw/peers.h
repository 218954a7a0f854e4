#pragma once
// Starts tw-peers as a child process for a test or benchmark, reads its ports and steers it
// through its control port. The child ends with this object (and with the parent process).

#include <QByteArray>
#include <QJsonArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace tw::peers {

class PeersProcess
{
public:
    PeersProcess();
    ~PeersProcess();
    PeersProcess(const PeersProcess &) = delete;
    PeersProcess &operator=(const PeersProcess &) = delete;

    // Extra command-line options (see tools/peers/README.md); objects go to dataDir().
    bool start(const QStringList &extraArgs = {}, int timeoutMs = 10000);
    void stop();
    bool running() const;

    quint16 storagePort() const { return m_nStorage; }
    quint16 devicePort() const { return m_nDevice; }
    quint16 statsPort() const { return m_nStats; }
    quint16 configPort() const { return m_nConfig; }
    quint16 controlPort() const { return m_nControl; }
    // "http://127.0.0.1:<port>" of each peer.
    QString storageEndpoint() const;
    QString deviceUrl() const;
    QString statsUrl() const;
    QString configUrl() const;
    QString dataDir() const { return m_dataDir.path(); }

    // peer: "storage", "device", "stats", "config"; mode: "normal", "refuse", "500", "garbage", "stall".
    bool setMode(const QString &peer, const QString &mode);
    // Answer of the device-management server for one "cmd_op" ("" = any): "code0", "code1",
    // "notjson", "404", "delay" (delayMs, default 6000) or "json" (body is the answer).
    bool script(const QString &cmdOp, const QString &answer, const QByteArray &body = {}, int delayMs = -1);
    QJsonArray requests(const QString &peer);
    QJsonArray statsEvents();
    bool clear(const QString &peer = {});
    bool setConfigDocument(const QByteArray &bytes);

    // The test key pair and statistics secret the peers use unless told otherwise.
    static QByteArray accessKeyId() { return "tw-test-access-id"; }
    static QByteArray accessKeySecret() { return "tw-test-access-secret"; }
    static QByteArray statsSecret() { return "tw-test-stats-secret"; }
    static QString program();

    // One HTTP exchange with the control port; the body of the answer, status in *status.
    QByteArray control(const QByteArray &method, const QString &target, const QByteArray &body = {}, int *status = nullptr);

private:
    std::unique_ptr<QProcess> m_pProcess;
    QTemporaryDir m_dataDir;
    quint16 m_nStorage = 0, m_nDevice = 0, m_nStats = 0, m_nConfig = 0, m_nControl = 0;
};

} // namespace tw::peers
