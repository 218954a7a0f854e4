#include "IotCoreService.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <sys/socket.h>
#include <sys/stat.h>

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

QString printable(const std::string &s)
{
    return QString::fromUtf8(s.data(), int(qMin<std::size_t>(s.size(), 200)));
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
        m_journal.setFileName(m_options.strJournal);
        if (!m_journal.open(QIODevice::Append | QIODevice::Text))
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
    auto it = m_mapPending.find(pSocket);
    QByteArray buffer = it == m_mapPending.end() ? QByteArray() : it->second;
    buffer += pSocket->readAll();
    std::size_t consumed = 0;
    std::uint8_t procedure = 0;
    std::vector<std::string> args;
    const iotc::DecodeResult r = iotc::decodeFrame(buffer.constData(), std::size_t(buffer.size()),
                                                   consumed, procedure, args);
    if (r == iotc::DecodeResult::NeedMore) {
        const qint64 nHeld = it == m_mapPending.end() ? 0 : it->second.size();
        if (m_nPendingBytes - nHeld + buffer.size() > m_options.nPendingBytes) {
            // Unfinished requests together may hold so much; this one goes.
            trace(QStringLiteral("request refused: %1 bytes of unfinished requests").arg(m_nPendingBytes - nHeld + buffer.size()));
            setPending(pSocket, QByteArray());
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
    const std::string reply = handle(procedure, args);
    pSocket->write(reply.data(), qint64(reply.size()));
    pSocket->disconnectFromServer();
}

std::string IotCoreService::handle(std::uint8_t procedure, const std::vector<std::string> &args)
{
    auto boolean = [](bool b) { return iotc::encodeFrame(b ? 1 : 0, {}); };
    switch (procedure) {
    case iotc::ProcIsConnected:
        return boolean(true);
    case iotc::ProcSubscribe:
        return boolean(args.size() == 2 && subscribe(args[0], args[1]));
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

bool IotCoreService::subscribe(const std::string &client, const std::string &channel)
{
    if (!validClientName(client) || channel.empty() || channel.size() > NameLimit) {
        trace(QStringLiteral("subscribe refused"));
        return false;
    }
    // Only a live client can be woken: one whose semaphore is gone has ended.
    if (!iotc::NamedSemaphore::open(client, unsigned(m_options.nQueueLimit))) {
        trace(QStringLiteral("subscribe refused: %1 has no semaphore").arg(printable(client)));
        if (m_mapClient.erase(client))
            trace(QStringLiteral("forget %1").arg(printable(client)));
        return false;
    }
    Client &c = m_mapClient[client];
    if (!c.setChannel.count(channel) && int(c.setChannel.size()) >= m_options.nChannelsPerClient) {
        trace(QStringLiteral("subscribe refused: %1 holds %2 channels").arg(printable(client), QString::number(c.setChannel.size())));
        return false;
    }
    c.setChannel.insert(channel);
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
    std::pair<std::string, std::string> message = std::move(c.queMessage.front());
    c.queMessage.pop_front();
    c.nQueuedBytes -= qint64(message.second.size());
    trace(QStringLiteral("fetch %1 %2").arg(printable(client), QString::number(int(iotc::FetchMessage))));
    return iotc::encodeFrame(iotc::FetchMessage, {message.first, message.second});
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
            it = m_mapClient.erase(it);
            continue;
        }
        if (int(c.queMessage.size()) >= m_options.nQueueLimit
            || c.nQueuedBytes + qint64(data.size()) > m_options.nQueueBytes) {
            ++nDropped;
            ++m_nDroppedMessages;
            trace(QStringLiteral("queue full %1 (%2 dropped so far)").arg(printable(it->first), QString::number(m_nDroppedMessages)));
        } else {
            c.queMessage.emplace_back(target, data);
            c.nQueuedBytes += qint64(data.size());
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
    const QString name = m_journal.fileName();
    m_journal.close();
    QFile::remove(name + QStringLiteral(".%1").arg(JournalBackups));
    for (int i = JournalBackups - 1; i >= 1; --i)
        QFile::rename(name + QStringLiteral(".%1").arg(i), name + QStringLiteral(".%1").arg(i + 1));
    QFile::rename(name, name + QStringLiteral(".1"));
    if (!m_journal.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        std::fprintf(stderr, "iotcored: cannot open the journal %s\n", qPrintable(name));
}

void IotCoreService::forgetEndedClients()
{
    for (auto it = m_mapClient.begin(); it != m_mapClient.end();) {
        if (iotc::NamedSemaphore::open(it->first, unsigned(m_options.nQueueLimit))) {
            ++it;
            continue;
        }
        trace(QStringLiteral("forget %1").arg(printable(it->first)));
        it = m_mapClient.erase(it);
    }
}

void IotCoreService::trace(const QString &line)
{
    if (!m_options.bVerbose)
        return;
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}
