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
#include <tuple>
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
    int nNamesPerProcess = 64;                 // client names one process holds
    qint64 nQueueBytesPerProcess = qint64(64) << 20;   // bytes waiting for all names of one process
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
    // A sent message, stored once however many queues hold it; never changed once stored.
    struct Message
    {
        std::string strTarget;
        std::string strData;
    };
    using MessagePtr = std::shared_ptr<const Message>;

    // A client process: its id and its start time, which tells it from a later process that
    // was given the same id.
    struct Process
    {
        qint64 nPid = -1;
        quint64 nStartTime = 0;
        bool operator<(const Process &o) const { return std::tie(nPid, nStartTime) < std::tie(o.nPid, o.nStartTime); }
        bool operator==(const Process &o) const { return nPid == o.nPid && nStartTime == o.nStartTime; }
        bool operator!=(const Process &o) const { return !(*this == o); }
    };

    struct Client
    {
        Process process;   // the process of the last subscribe
        std::set<std::string> setChannel;
        std::deque<MessagePtr> queMessage;
        qint64 nQueuedBytes = 0;
    };

    struct ProcessUse
    {
        int nNames = 0;
        qint64 nQueuedBytes = 0;
    };

    void readRequest(QLocalSocket *pSocket);
    // Bytes held for the connection's unfinished request (0: none).
    void setPending(QLocalSocket *pSocket, const QByteArray &buffer);
    std::string handle(std::uint8_t procedure, const std::vector<std::string> &args, qint64 nPeerPid);
    bool subscribe(const std::string &client, const std::string &channel, qint64 nPeerPid);
    std::string fetch(const std::string &client);
    bool deliver(int procedure, const std::string &target, const std::string &data);
    std::string basicInfo();
    void journal(int procedure, const std::string &target, const std::string &data, int nDelivered, int nDropped);
    void rollJournal();
    bool openJournal(bool bTruncate);
    // Forgets the clients whose semaphore is gone or whose process has ended; gives the freed
    // memory back when it forgot any.
    void forgetEndedClients();
    // Drops the client's record, its subscriptions and its queue.
    std::map<std::string, Client>::iterator forget(std::map<std::string, Client>::iterator it);
    // Removes the semaphore (and the announcement) a client of an ended process left, unless
    // a live process has announced the name since.
    void removeLeftSemaphore(const std::string &client, const Process &ended);
    void countQueued(Client &c, qint64 nBytes);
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
    std::map<Process, ProcessUse> m_mapProcessUse;   // names and queued bytes of each client process
    tw::log::RepeatedLine m_logNamesRefused;
    quint64 m_nDroppedMessages = 0;
    std::map<QLocalSocket *, QByteArray> m_mapPending;   // unfinished requests
    qint64 m_nPendingBytes = 0;
};
