#include "IotCoreService.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <malloc.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace iotc = tw::iotcore;

namespace {
// A connection carries one request; one that says nothing for this long is dropped.
constexpr int ConnectionTimeoutMs = 10000;
// Longest data text the journal keeps of one send.
constexpr int JournalDataLimit = 4096;

bool validClientName(const std::string &name)
{
    return !name.empty() && name.size() <= 200 && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// A name as the trace shows it: cut like every text from outside that a log line holds.
QString printable(const std::string &s)
{
    return QString::fromStdString(tw::log::cutText(s, 2000));
}

// When the process started (clock ticks after boot, /proc/<pid>/stat's 22nd field); 0 when
// there is no such process. A later process given the same id has another start time.
quint64 processStartTime(qint64 pid)
{
    if (pid <= 0)
        return 0;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    // The command name (2nd field) may hold spaces and parentheses: count from its end.
    const std::size_t end = stat.rfind(')');
    if (end == std::string::npos)
        return 0;
    std::size_t pos = end + 1;
    for (int field = 3; field < 22 && pos != std::string::npos; ++field)
        pos = stat.find(' ', pos + 1);
    if (pos == std::string::npos)
        return 0;
    return std::strtoull(stat.c_str() + pos + 1, nullptr, 10);
}

bool processAlive(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// The process at the other end of a connection (the socket's peer credentials); -1 unknown.
qint64 peerProcess(qintptr fd)
{
    ucred cred{};
    socklen_t n = sizeof(cred);
    if (::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &n) != 0)
        return -1;
    return qint64(cred.pid);
}
} // namespace

IotCoreService::IotCoreService(const IotCoreOptions &options, QObject *parent)
    : QObject(parent), m_options(options)
{
}

IotCoreService::~IotCoreService()
{
    if (m_pServer)
        m_pServer->close();
    // Clients killed while we ran cannot remove their semaphores themselves.
    iotc::liveClients(m_options.strSocket.toStdString());
}

bool IotCoreService::start(QString *pError)
{
    {
        // Someone already serving this address keeps it.
        QLocalSocket probe;
        probe.connectToServer(m_options.strSocket);
        if (probe.waitForConnected(500)) {
            *pError = QStringLiteral("an IoT core service already listens on %1").arg(m_options.strSocket);
            return false;
        }
    }
    QLocalServer::removeServer(m_options.strSocket);
    m_pServer = new QLocalServer(this);
    m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_pServer->listen(m_options.strSocket)) {
        *pError = QStringLiteral("cannot listen on %1: %2").arg(m_options.strSocket, m_pServer->errorString());
        return false;
    }
    connect(m_pServer, &QLocalServer::newConnection, this, &IotCoreService::sltNewConnection);
    struct stat st{};
    if (::stat(QFile::encodeName(m_options.strSocket).constData(), &st) == 0)
        m_nSocketInode = quint64(st.st_ino);
    // Nobody can reach a service whose socket file was removed or taken over: it ends then.
    auto *pWatch = new QTimer(this);
    connect(pWatch, &QTimer::timeout, this, &IotCoreService::checkSocketFile);
    pWatch->start(1000);
    // Each call is a connection of its own, so a disconnect says nothing: a client has ended
    // when its semaphore is gone.
    auto *pSweep = new QTimer(this);
    connect(pSweep, &QTimer::timeout, this, &IotCoreService::forgetEndedClients);
    pSweep->start(m_options.nSweepMs);

    if (!m_options.strJournal.isEmpty()) {
        if (!openJournal(false))
            std::fprintf(stderr, "iotcored: cannot open the journal %s\n", qPrintable(m_options.strJournal));
    }
    std::printf("ready %s\n", qPrintable(m_options.strSocket));
    std::fflush(stdout);
    wakeKnownClients();
    return true;
}

void IotCoreService::checkSocketFile()
{
    struct stat st{};
    if (::stat(QFile::encodeName(m_options.strSocket).constData(), &st) != 0 || quint64(st.st_ino) != m_nSocketInode) {
        std::fprintf(stderr, "iotcored: %s is gone, ending\n", qPrintable(m_options.strSocket));
        QCoreApplication::quit();
    }
}

void IotCoreService::wakeKnownClients()
{
    // Clients that were there before us: one wake-up each, so that their fetch learns that
    // this service does not know them and they subscribe again.
    int nWoken = 0;
    for (const std::string &name : iotc::liveClients(m_options.strSocket.toStdString())) {
        if (auto sem = iotc::NamedSemaphore::open(name, unsigned(m_options.nQueueLimit))) {
            sem->release(1);
            ++nWoken;
        }
    }
    trace(QStringLiteral("woke %1").arg(nWoken));
}

void IotCoreService::sltNewConnection()
{
    while (QLocalSocket *pSocket = m_pServer->nextPendingConnection()) {
        if (m_nConnections >= m_options.nMaxConnections) {
            trace(QStringLiteral("connection refused: %1 open").arg(m_nConnections));
            pSocket->abort();
            pSocket->deleteLater();
            continue;
        }
        // One client process (a buggy device program) must not take every place.
        const qint64 pid = peerProcess(pSocket->socketDescriptor());
        int &nOfProcess = m_mapConnectionsOf[pid];
        if (nOfProcess >= m_options.nConnectionsPerProcess) {
            std::uint64_t n = 0;
            if (m_logProcessRefused.occur(&n))
                trace(QStringLiteral("connection refused: process %1 holds %2 (%3 refused so far)")
                          .arg(QString::number(pid), QString::number(nOfProcess), QString::number(n)));
            pSocket->abort();
            pSocket->deleteLater();
            continue;
        }
        ++nOfProcess;
        ++m_nConnections;
        connect(pSocket, &QObject::destroyed, this, [this, pSocket, pid] {
            --m_nConnections;
            auto it = m_mapConnectionsOf.find(pid);
            if (it != m_mapConnectionsOf.end() && --it->second <= 0)
                m_mapConnectionsOf.erase(it);
            setPending(pSocket, QByteArray());
        });
        connect(pSocket, &QLocalSocket::readyRead, this, [this, pSocket] { readRequest(pSocket); });
        connect(pSocket, &QLocalSocket::disconnected, pSocket, &QObject::deleteLater);
        QPointer<QLocalSocket> guard(pSocket);
        QTimer::singleShot(ConnectionTimeoutMs, this, [guard] {
            if (guard)
                guard->abort();
        });
        if (pSocket->bytesAvailable() > 0)
            readRequest(pSocket);
    }
}

void IotCoreService::setPending(QLocalSocket *pSocket, const QByteArray &buffer)
{
    auto it = m_mapPending.find(pSocket);
    if (it != m_mapPending.end()) {
        m_nPendingBytes -= it->second.size();
        m_mapPending.erase(it);
    }
    if (!buffer.isEmpty()) {
        m_mapPending.emplace(pSocket, buffer);
        m_nPendingBytes += buffer.size();
    }
}

void IotCoreService::readRequest(QLocalSocket *pSocket)
{
    // The held bytes leave the map while they grow: a copy shared with the map would copy the
    // whole request again for each piece that arrives, which made a large one take seconds.
    QByteArray buffer;
    auto it = m_mapPending.find(pSocket);
    if (it != m_mapPending.end()) {
        m_nPendingBytes -= it->second.size();
        buffer.swap(it->second);
        m_mapPending.erase(it);
    }
    buffer += pSocket->readAll();
    std::size_t consumed = 0;
    std::uint8_t procedure = 0;
    std::vector<std::string> args;
    const iotc::DecodeResult r = iotc::decodeFrame(buffer.constData(), std::size_t(buffer.size()),
                                                   consumed, procedure, args);
    if (r == iotc::DecodeResult::NeedMore) {
        if (m_nPendingBytes + buffer.size() > m_options.nPendingBytes) {
            // Unfinished requests together may hold so much; this one goes.
            trace(QStringLiteral("request refused: %1 bytes of unfinished requests").arg(m_nPendingBytes + buffer.size()));
            pSocket->abort();
            return;
        }
        setPending(pSocket, buffer);
        trace(QStringLiteral("unfinished request: %1 bytes held").arg(buffer.size()));
        return;
    }
    setPending(pSocket, QByteArray());
    if (r == iotc::DecodeResult::Malformed) {
        trace(QStringLiteral("malformed request (%1 bytes)").arg(buffer.size()));
        pSocket->abort();
        return;
    }
    const std::string reply = handle(procedure, args, peerProcess(pSocket->socketDescriptor()));
    pSocket->write(reply.data(), qint64(reply.size()));
    pSocket->disconnectFromServer();
}

std::string IotCoreService::handle(std::uint8_t procedure, const std::vector<std::string> &args, qint64 nPeerPid)
{
    auto boolean = [](bool b) { return iotc::encodeFrame(b ? 1 : 0, {}); };
    switch (procedure) {
    case iotc::ProcIsConnected:
        return boolean(true);
    case iotc::ProcSubscribe:
        return boolean(args.size() == 2 && subscribe(args[0], args[1], nPeerPid));
    case iotc::ProcFetch:
        if (args.size() != 1)
            return iotc::encodeFrame(iotc::FetchNothing, {std::string(), std::string()});
        return fetch(args[0]);
    case iotc::ProcSendEvent:
    case iotc::ProcSendMessage:
        return boolean(args.size() == 2 && deliver(procedure, args[0], args[1]));
    case iotc::ProcBasicInfo:
        return basicInfo();
    default:
        trace(QStringLiteral("unknown procedure %1").arg(procedure));
        return boolean(false);
    }
}

bool IotCoreService::subscribe(const std::string &client, const std::string &channel, qint64 nPeerPid)
{
    if (!validClientName(client) || channel.empty() || channel.size() > NameLimit) {
        trace(QStringLiteral("subscribe refused"));
        return false;
    }
    // Only a live client can be woken: one whose semaphore is gone has ended.
    if (!iotc::NamedSemaphore::open(client, unsigned(m_options.nQueueLimit))) {
        trace(QStringLiteral("subscribe refused: %1 has no semaphore").arg(printable(client)));
        auto it = m_mapClient.find(client);
        if (it != m_mapClient.end()) {
            trace(QStringLiteral("forget %1").arg(printable(client)));
            forget(it);
        }
        return false;
    }
    // The name belongs to the process that subscribes it: it is forgotten when that one ends.
    const Process peer{nPeerPid, processStartTime(nPeerPid)};
    if (peer.nStartTime == 0) {
        trace(QStringLiteral("subscribe refused: process %1 of %2 unknown").arg(QString::number(nPeerPid), printable(client)));
        return false;
    }
    auto it = m_mapClient.find(client);
    if (it != m_mapClient.end() && it->second.process != peer && processStartTime(it->second.process.nPid) != it->second.process.nStartTime) {
        // A name left by a process that has ended: the new one starts afresh.
        trace(QStringLiteral("forget %1 (process %2 ended)").arg(printable(client), QString::number(it->second.process.nPid)));
        forget(it);
        it = m_mapClient.end();
    }
    if (it != m_mapClient.end() && !it->second.setChannel.count(channel)
        && int(it->second.setChannel.size()) >= m_options.nChannelsPerClient) {
        trace(QStringLiteral("subscribe refused: %1 holds %2 channels").arg(printable(client), QString::number(it->second.setChannel.size())));
        return false;
    }
    if (it == m_mapClient.end() || it->second.process != peer) {
        // One more name for this process: one process (a buggy device program) must not
        // hold names, and their queues, without end.
        auto use = m_mapProcessUse.find(peer);
        const int nNames = use == m_mapProcessUse.end() ? 0 : use->second.nNames;
        if (nNames >= m_options.nNamesPerProcess) {
            std::uint64_t n = 0;
            if (m_logNamesRefused.occur(&n))
                trace(QStringLiteral("subscribe refused: process %1 holds %2 names (%3 refused so far)")
                          .arg(QString::number(peer.nPid), QString::number(nNames), QString::number(n)));
            return false;
        }
        ProcessUse &to = m_mapProcessUse[peer];
        ++to.nNames;
        if (it == m_mapClient.end()) {
            it = m_mapClient.emplace(client, Client()).first;
        } else {
            // Subscribed again from another live process: the name and its queue go with it.
            auto from = m_mapProcessUse.find(it->second.process);
            if (from != m_mapProcessUse.end()) {
                from->second.nQueuedBytes -= it->second.nQueuedBytes;
                if (--from->second.nNames <= 0)
                    m_mapProcessUse.erase(from);
            }
            to.nQueuedBytes += it->second.nQueuedBytes;
        }
        it->second.process = peer;
    }
    it->second.setChannel.insert(channel);
    trace(QStringLiteral("subscribe %1 %2").arg(printable(client), printable(channel)));
    return true;
}

std::string IotCoreService::fetch(const std::string &client)
{
    auto it = m_mapClient.find(client);
    if (it == m_mapClient.end()) {
        trace(QStringLiteral("fetch %1 %2").arg(printable(client), QString::number(int(iotc::FetchUnknownClient))));
        return iotc::encodeFrame(iotc::FetchUnknownClient, {std::string(), std::string()});
    }
    Client &c = it->second;
    if (c.queMessage.empty()) {
        trace(QStringLiteral("fetch %1 %2").arg(printable(client), QString::number(int(iotc::FetchNothing))));
        return iotc::encodeFrame(iotc::FetchNothing, {std::string(), std::string()});
    }
    const MessagePtr message = std::move(c.queMessage.front());
    c.queMessage.pop_front();
    countQueued(c, -qint64(message->strData.size()));
    trace(QStringLiteral("fetch %1 %2").arg(printable(client), QString::number(int(iotc::FetchMessage))));
    return iotc::encodeFrame(iotc::FetchMessage, {message->strTarget, message->strData});
}

bool IotCoreService::deliver(int procedure, const std::string &target, const std::string &data)
{
    if (target.empty()) {
        // Nobody can subscribe to an empty address.
        trace(QStringLiteral("send %1 refused: empty target").arg(procedure));
        journal(procedure, target, data, 0, 0);
        return false;
    }
    if (target.size() > NameLimit) {
        // Nobody can subscribe to it either; cutting it could name somebody else.
        trace(QStringLiteral("send %1 refused: target of %2 bytes").arg(QString::number(procedure), QString::number(target.size())));
        journal(procedure, target, data, 0, 0);
        return false;
    }
    int nDelivered = 0;
    int nDropped = 0;
    const qint64 nBytes = qint64(data.size());
    MessagePtr message;   // made for the first subscriber, shared by the others
    for (auto it = m_mapClient.begin(); it != m_mapClient.end();) {
        Client &c = it->second;
        if (!c.setChannel.count(target)) {
            ++it;
            continue;
        }
        // Opened for each delivery: a client that has ended has removed its semaphore's name.
        const auto pSemaphore = iotc::NamedSemaphore::open(it->first, unsigned(m_options.nQueueLimit));
        if (!pSemaphore) {
            // The client closed its semaphore: it is gone.
            trace(QStringLiteral("forget %1").arg(printable(it->first)));
            it = forget(it);
            continue;
        }
        const auto use = m_mapProcessUse.find(c.process);
        const qint64 nProcessBytes = use == m_mapProcessUse.end() ? 0 : use->second.nQueuedBytes;
        if (int(c.queMessage.size()) >= m_options.nQueueLimit || c.nQueuedBytes + nBytes > m_options.nQueueBytes) {
            ++nDropped;
            ++m_nDroppedMessages;
            trace(QStringLiteral("queue full %1 (%2 dropped so far)").arg(printable(it->first), QString::number(m_nDroppedMessages)));
        } else if (nProcessBytes + nBytes > m_options.nQueueBytesPerProcess) {
            ++nDropped;
            ++m_nDroppedMessages;
            trace(QStringLiteral("queue full %1: process %2 holds %3 bytes (%4 dropped so far)")
                      .arg(printable(it->first), QString::number(c.process.nPid), QString::number(nProcessBytes),
                           QString::number(m_nDroppedMessages)));
        } else {
            if (!message)
                message = std::make_shared<const Message>(Message{target, data});
            c.queMessage.push_back(message);
            countQueued(c, nBytes);
            pSemaphore->release(1);
            ++nDelivered;
        }
        ++it;
    }
    trace(QStringLiteral("send %1 %2 %3").arg(QString::number(procedure), printable(target), QString::number(nDelivered)));
    journal(procedure, target, data, nDelivered, nDropped);
    // The sender learns when nobody took it; a target without subscribers is no failure.
    return nDelivered > 0 || nDropped == 0;
}

std::string IotCoreService::basicInfo()
{
    QFile file(m_options.strBasicInfo);
    QJsonObject root;
    if (!m_options.strBasicInfo.isEmpty() && file.open(QIODevice::ReadOnly))
        root = QJsonDocument::fromJson(file.readAll()).object();
    if (root.isEmpty()) {
        trace(QStringLiteral("basicinfo unavailable"));
        return iotc::encodeFrame(0, {std::string(), std::string()});
    }
    const QByteArray info = QJsonDocument(root.value(QStringLiteral("basicInfo")).toObject()).toJson(QJsonDocument::Compact);
    trace(QStringLiteral("basicinfo"));
    return iotc::encodeFrame(1, {root.value(QStringLiteral("target")).toString().toStdString(), info.toStdString()});
}

void IotCoreService::journal(int procedure, const std::string &target, const std::string &data, int nDelivered,
                             int nDropped)
{
    if (!m_journal.isOpen())
        return;
    QJsonObject line;
    line.insert(QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    line.insert(QStringLiteral("procedure"), procedure);
    line.insert(QStringLiteral("target"), QString::fromStdString(tw::log::cutText(target, NameLimit)));
    line.insert(QStringLiteral("size"), double(data.size()));
    line.insert(QStringLiteral("data"), QString::fromUtf8(data.data(), int(qMin<std::size_t>(data.size(), JournalDataLimit))));
    line.insert(QStringLiteral("delivered"), nDelivered);
    line.insert(QStringLiteral("dropped"), nDropped);
    const QByteArray text = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    if (m_journal.size() > 0 && m_journal.size() + text.size() > m_options.nJournalBytes)
        rollJournal();
    m_journal.write(text);
    m_journal.flush();
}

void IotCoreService::rollJournal()
{
    // Like the log: journal.1 is the newest of the old ones, the oldest goes.
    const QString name = m_options.strJournal;
    m_journal.close();
    QFile::remove(name + QStringLiteral(".%1").arg(JournalBackups));
    for (int i = JournalBackups - 1; i >= 1; --i)
        QFile::rename(name + QStringLiteral(".%1").arg(i), name + QStringLiteral(".%1").arg(i + 1));
    QFile::rename(name, name + QStringLiteral(".1"));
    if (!openJournal(true))
        std::fprintf(stderr, "iotcored: cannot open the journal %s\n", qPrintable(name));
}

bool IotCoreService::openJournal(bool bTruncate)
{
    // It holds the start of every message: the owner's only, also when an older run left it
    // readable (rolled copies keep the mode they were made with).
    const QByteArray path = QFile::encodeName(m_options.strJournal);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | (bTruncate ? O_TRUNC : O_APPEND), 0600);
    if (fd < 0)
        return false;
    if (::fchmod(fd, 0600) != 0 || !m_journal.open(fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text,
                                                   QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

void IotCoreService::forgetEndedClients()
{
    int nForgotten = 0;
    std::map<qint64, quint64> mapStartTime;   // read once per process and sweep
    for (auto it = m_mapClient.begin(); it != m_mapClient.end();) {
        const Process process = it->second.process;
        auto known = mapStartTime.find(process.nPid);
        if (known == mapStartTime.end())
            known = mapStartTime.emplace(process.nPid, processStartTime(process.nPid)).first;
        if (known->second != process.nStartTime) {
            // Killed or crashed: its semaphore is left behind and tells nothing.
            const std::string name = it->first;
            trace(QStringLiteral("forget %1 (process %2 ended)").arg(printable(name), QString::number(process.nPid)));
            it = forget(it);
            removeLeftSemaphore(name, process);
            ++nForgotten;
            continue;
        }
        if (iotc::NamedSemaphore::open(it->first, unsigned(m_options.nQueueLimit))) {
            ++it;
            continue;
        }
        trace(QStringLiteral("forget %1").arg(printable(it->first)));
        it = forget(it);
        ++nForgotten;
    }
    if (nForgotten == 0)
        return;
    // Their queues may have held much: the heap keeps freed memory otherwise.
    ::malloc_trim(0);
    qint64 nQueued = 0;
    for (const auto &entry : m_mapProcessUse)
        nQueued += entry.second.nQueuedBytes;
    trace(QStringLiteral("clients %1 names, %2 bytes queued").arg(QString::number(m_mapClient.size()), QString::number(nQueued)));
}

std::map<std::string, IotCoreService::Client>::iterator IotCoreService::forget(std::map<std::string, Client>::iterator it)
{
    auto use = m_mapProcessUse.find(it->second.process);
    if (use != m_mapProcessUse.end()) {
        use->second.nQueuedBytes -= it->second.nQueuedBytes;
        if (--use->second.nNames <= 0)
            m_mapProcessUse.erase(use);
    }
    return m_mapClient.erase(it);
}

void IotCoreService::countQueued(Client &c, qint64 nBytes)
{
    c.nQueuedBytes += nBytes;
    auto use = m_mapProcessUse.find(c.process);
    if (use != m_mapProcessUse.end())
        use->second.nQueuedBytes += nBytes;
}

void IotCoreService::removeLeftSemaphore(const std::string &client, const Process &ended)
{
    // A live process that announced the name since owns its semaphore now.
    const std::string marker = iotc::clientsFolder(m_options.strSocket.toStdString()) + "/"
                               + iotc::semaphoreName(client).substr(1);
    long nPid = 0;
    {
        std::ifstream in(marker);
        in >> nPid;
    }
    if (nPid > 0 && nPid != ended.nPid && processAlive(nPid))
        return;
    if (auto sem = iotc::NamedSemaphore::open(client, unsigned(m_options.nQueueLimit)))
        sem->unlinkName();
    if (nPid == ended.nPid)
        ::unlink(marker.c_str());
}

void IotCoreService::trace(const QString &line)
{
    if (!m_options.bVerbose)
        return;
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}
