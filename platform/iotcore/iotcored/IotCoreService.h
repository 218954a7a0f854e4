#pragma once
// The stand-in IoT core service: clients subscribe to channels, every send to a target is
// queued for each subscriber of that channel, and the client's named semaphore is released
// once per queued message so that its pump fetches it.

#include <QFile>
#include <QObject>
#include <QString>

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tw/iotcore.h"
#include "tw/repeatlog.h"

class QLocalServer;
class QLocalSocket;

struct IotCoreOptions
{
    QString strSocket;        // where to listen
    QString strJournal;       // one JSON line per send; empty: no journal
    QString strBasicInfo;     // {"target": text, "basicInfo": object}
    bool bVerbose = false;    // one line per call on standard output
    int nQueueLimit = 1000;   // messages waiting per client (the semaphore's maximum)
    qint64 nQueueBytes = qint64(64) << 20;     // bytes of the messages waiting per client
    int nMaxConnections = 256;                 // connections open at once
    int nConnectionsPerProcess = 64;           // of those, held by one client process
    qint64 nPendingBytes = qint64(64) << 20;   // bytes of unfinished requests, all together
    int nChannelsPerClient = 64;               // channels one client name subscribes to
    int nSweepMs = 5000;                       // how often ended clients are looked for
    qint64 nJournalBytes = qint64(16) << 20;   // journal size before it rolls
};

class IotCoreService : public QObject
{
    Q_OBJECT
public:
    explicit IotCoreService(const IotCoreOptions &options, QObject *parent = nullptr);
    ~IotCoreService() override;

    bool start(QString *pError);

private slots:
    void sltNewConnection();

private:
public:
    // Longest channel or target name (bytes): longer ones are refused, never cut.
    static constexpr std::size_t NameLimit = 256;
    // Journals kept besides the current one when it rolls.
    static constexpr int JournalBackups = 5;

private:
    struct Client
    {
        std::set<std::string> setChannel;
        std::deque<std::pair<std::string, std::string>> queMessage;
        qint64 nQueuedBytes = 0;
    };

    void readRequest(QLocalSocket *pSocket);
    // Bytes held for the connection's unfinished request (0: none).
    void setPending(QLocalSocket *pSocket, const QByteArray &buffer);
    std::string handle(std::uint8_t procedure, const std::vector<std::string> &args);
    bool subscribe(const std::string &client, const std::string &channel);
    std::string fetch(const std::string &client);
    bool deliver(int procedure, const std::string &target, const std::string &data);
    std::string basicInfo();
    void journal(int procedure, const std::string &target, const std::string &data, int nDelivered, int nDropped);
    void rollJournal();
    // Forgets the clients whose semaphore is gone: they have ended.
    void forgetEndedClients();
    void trace(const QString &line);
    void wakeKnownClients();
    void checkSocketFile();

    IotCoreOptions m_options;
    QLocalServer *m_pServer = nullptr;
    quint64 m_nSocketInode = 0;
    QFile m_journal;
    std::map<std::string, Client> m_mapClient;
    int m_nConnections = 0;
    std::map<qint64, int> m_mapConnectionsOf;   // client process id -> connections open
    tw::log::RepeatedLine m_logProcessRefused;
    quint64 m_nDroppedMessages = 0;
    std::map<QLocalSocket *, QByteArray> m_mapPending;   // unfinished requests
    qint64 m_nPendingBytes = 0;
};
