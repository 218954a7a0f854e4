// Network addresses of the machine.
#include "Hostkit.h"

#include <QHostInfo>
#include <QNetworkInterface>
#include <QRunnable>
#include <QTcpSocket>
#include <QThread>
#include <QThreadPool>

#include <future>
#include <memory>

namespace {

constexpr int kConnectWaitMs = 3000;

// Connects toward host:port on a worker of the process-wide pool and hands back the local
// address of the connection; "" when it did not connect in time.
class ProbeLocalAddress : public QRunnable
{
public:
    ProbeLocalAddress(const std::string &host, int port) : m_strHost(host), m_nPort(port) {}

    std::future<QString> result() { return m_promise.get_future(); }

    void run() override
    {
        QString local;
        {
            QTcpSocket socket;
            socket.connectToHost(QString::fromUtf8(m_strHost.c_str()), static_cast<quint16>(m_nPort),
                                 QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
            if (socket.waitForConnected(kConnectWaitMs))
                local = socket.localAddress().toString();
            socket.close();
        }
        m_promise.set_value(local);
    }

private:
    std::string m_strHost;
    int m_nPort;
    std::promise<QString> m_promise;
};

bool runningInterface(const QNetworkInterface &iface)
{
    return iface.isValid() && (iface.flags() & QNetworkInterface::IsRunning);
}

bool upNonLoopback(const QNetworkInterface &iface)
{
    return (iface.flags() & QNetworkInterface::IsUp) && !(iface.flags() & QNetworkInterface::IsLoopBack);
}

} // namespace

QStringList Hostkit::getIpByMac(const QString &mac)
{
    QStringList addresses;
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        if (!runningInterface(iface))
            continue;
        const QString hardware = iface.hardwareAddress();
        if (hardware != mac && hardware.toUpper() != mac.toUpper())
            continue;
        // The machine's addresses, not only those of the matching interface.
        for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
            if (address.isLoopback() || address.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            const QString text = address.toString();
            if (!text.startsWith("169"))
                addresses << text;
        }
        break;
    }
    return addresses;
}

std::vector<std::string> Hostkit::getLocalAddress()
{
    std::vector<std::string> addresses;
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        if (!upNonLoopback(iface) || iface.hardwareAddress() == "00:00:00:00:00:00")
            continue;
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            const QString text = entry.ip().toString();
            if (text.contains('.'))
                addresses.push_back(text.toLatin1().toStdString());
        }
    }
    return addresses;
}

std::string Hostkit::getMacAddress()
{
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces())
        // Linux lists loopback first, with an address of zeros: it has no hardware address.
        if (runningInterface(iface) && !(iface.flags() & QNetworkInterface::IsLoopBack))
            return iface.hardwareAddress().toStdString();
    return std::string();
}

bool Hostkit::getNetInfoByConnect(std::string host, int port, std::string &mac, std::string &ip)
{
    auto *probe = new ProbeLocalAddress(host, port); // the pool deletes it after run()
    std::future<QString> local = probe->result();
    if (QThreadPool::globalInstance()->tryStart(probe)) {
        ip = local.get().toStdString();
    } else {
        // Every worker of the shared pool is busy, perhaps with callers of this very method:
        // waiting for one to free up could wait for ever, so the probe gets a thread of its own.
        probe->setAutoDelete(false);
        std::unique_ptr<ProbeLocalAddress> owned(probe);
        std::unique_ptr<QThread> thread(QThread::create([&owned] { owned->run(); }));
        thread->start();
        ip = local.get().toStdString();
        thread->wait();
    }

    if (ip.empty() || ip == "127.0.0.1") {
        const QHostInfo self = QHostInfo::fromName(QHostInfo::localHostName());
        for (const QHostAddress &address : self.addresses())
            if (address.protocol() == QAbstractSocket::IPv4Protocol) {
                ip = address.toString().toStdString();
                break;
            }
    }

    const QString wanted = QString::fromStdString(ip);
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        if (!upNonLoopback(iface))
            continue;
        for (const QNetworkAddressEntry &entry : iface.addressEntries())
            if (entry.ip().toString() == wanted) {
                mac = iface.hardwareAddress().toStdString();
                return true;
            }
    }
    return false;
}
