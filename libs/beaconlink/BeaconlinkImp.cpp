/*
 * Implements the IoT client on top of tw::iotcore. Each BeaconlinkImp makes a unique name, creates
 * a named semaphore under it, announces the name at the service socket and starts a pump thread.
 * The pump sleeps on the semaphore or for the poll period, fetches one reply per pass and hands
 * messages to the stored callback. A reply with the unknown-client code makes it subscribe again
 * to every remembered channel. Service calls share one lazily made Binding guarded by m_mutex, and
 * Beaconlink2Imp forwards every call to one contained BeaconlinkImp.
 */
#include "BeaconlinkImp.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <vector>

namespace iotc = tw::iotcore;

namespace {
constexpr unsigned SemaphoreMaximum = 1000;
// The pump polls the service this often even without a wake-up.
constexpr int PumpPollMs = 60000;

// Stands in for the debugger output.
void debugOutput(const std::string &text)
{
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

// High nibble first, two characters per byte: 0xA7 becomes "a7".
std::string hexBytes(const unsigned char *bytes, std::size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0xf]);
    }
    return out;
}

// The name is "Global\" (7 characters), then 32 hex digits for the 16 UUID bytes, then 16 for the
// counter: 55 characters, as the tests expect.
std::string newClientName()
{
    const std::array<unsigned char, 16> uuid = iotc::sequentialUuid();
    const std::uint64_t counter = iotc::performanceCounter();
    unsigned char counterBytes[8];
    // The counter bytes go least significant first: 0x0102 becomes "0201000000000000".
    for (int i = 0; i < 8; ++i)
        counterBytes[i] = static_cast<unsigned char>(counter >> (8 * i));
    return std::string("Global\\") + hexBytes(uuid.data(), uuid.size()) + hexBytes(counterBytes, 8);
}

QJsonObject parseObject(const std::string &text)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}
} // namespace

namespace iot {
Beaconlink::~Beaconlink() = default;
Beaconlink2::~Beaconlink2() = default;

std::shared_ptr<Beaconlink> Beaconlink::newInstance()
{
    return std::make_shared<BeaconlinkImp>();
}

std::shared_ptr<Beaconlink2> Beaconlink2::newInstance()
{
    return std::make_shared<Beaconlink2Imp>();
}
} // namespace iot

BeaconlinkImp::BeaconlinkImp() : m_strName(newClientName())
{
    // The count starts at 0, so the pump sleeps until something is released. When creation fails,
    // the name is not announced and the pump loop ends at once.
    m_pSemaphore = iotc::NamedSemaphore::create(m_strName, 0, SemaphoreMaximum);
    // A service that starts after us finds our name here and wakes us. Clients that were
    // killed before closing have left theirs: their semaphores go now.
    if (m_pSemaphore) {
        iotc::liveClients(iotc::socketPath());
        iotc::announceClient(iotc::socketPath(), m_strName);
    }
    // The thread starts last, because pump reads the name and the semaphore, and both are set by
    // now.
    m_thread = std::thread(&BeaconlinkImp::pump, this);
}

BeaconlinkImp::~BeaconlinkImp()
{
    m_bStop = true;
    // Wakes the pump out of a wait of up to PumpPollMs, so the join below returns promptly.
    if (m_pSemaphore)
        m_pSemaphore->release(10);
    if (m_thread.joinable())
        m_thread.join();
    // Dropped only after the join, so the pump cannot call binding() and make a new one.
    m_pBinding.reset();
    if (m_pSemaphore) {
        iotc::withdrawClient(iotc::socketPath(), m_strName);
        // Removes the semaphore's name as well, after the name has been withdrawn from the clients
        // list.
        m_pSemaphore->unlinkName();
        m_pSemaphore.reset();
    }
}

std::shared_ptr<const iotc::Binding> BeaconlinkImp::binding()
{
    // The lock makes the caller threads and the pump share a single Binding.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_pBinding)
        m_pBinding = std::make_shared<const iotc::Binding>(iotc::socketPath());
    return m_pBinding;
}

bool BeaconlinkImp::subscribe(const std::string &channel, const iot::MessageCallback &callback)
{
    std::shared_ptr<const iotc::Binding> pBinding;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_callback = callback;
        if (!m_pBinding)
            m_pBinding = std::make_shared<const iotc::Binding>(iotc::socketPath());
        pBinding = m_pBinding;
        if (!pBinding)
            return false;
        // The channel is remembered even when the call below fails, so resubscribe sends it once
        // the service reports it does not know this client.
        m_setChannel.insert(channel);
    }
    // The call is made outside the lock, through the local copy of the binding.
    return pBinding->callBool(iotc::ProcSubscribe, {m_strName, channel});
}

bool BeaconlinkImp::sendMessage(const std::string &target, const std::string &data)
{
    const auto pBinding = binding();
    return pBinding && pBinding->callBool(iotc::ProcSendMessage, {target, data});
}

bool BeaconlinkImp::sendEvent(const std::string &target, const std::string &data)
{
    const auto pBinding = binding();
    return pBinding && pBinding->callBool(iotc::ProcSendEvent, {target, data});
}

bool BeaconlinkImp::isConnected()
{
    const auto pBinding = binding();
    return pBinding && pBinding->callBool(iotc::ProcIsConnected, {});
}

bool BeaconlinkImp::fetchBasicInfo(std::string &target, std::string &info)
{
    const auto pBinding = binding();
    iotc::Reply reply;
    // A reply code of 0 counts as failure; missing reply entries become empty strings.
    if (!pBinding || !pBinding->call(iotc::ProcBasicInfo, {}, reply) || reply.code == 0)
        return false;
    target = reply.out.size() > 0 ? reply.out[0] : std::string();
    info = reply.out.size() > 1 ? reply.out[1] : std::string();
    return true;
}

bool BeaconlinkImp::getBasicInfo(const std::string &type, const std::string &eventType,
                                 const std::string &jsonData)
{
    if (!binding())
        return false;
    std::string target;
    std::string info;
    if (!fetchBasicInfo(target, info)) {
        debugOutput("kvt_app_getBasicInfo error\n");
        return false;
    }
    // Text that is not a JSON object parses to an empty object, so it fails here just as "{}"
    // does.
    const QJsonObject basic = parseObject(info);
    if (basic.isEmpty()) {
        debugOutput("basicInfo is empty\n");
        return false;
    }
    QJsonObject merged = parseObject(jsonData);
    if (merged.isEmpty()) {
        debugOutput("jsondata is empty\n");
        return false;
    }
    // Basic information overwrites keys of the same name: {"schoolCode":"mine","x":1} merged with
    // {"schoolCode":"S1","deviceCode":"D9"} keeps x and takes S1 and D9.
    for (auto it = basic.begin(); it != basic.end(); ++it)
        merged.insert(it.key(), it.value());

    QJsonObject value;
    // eventContext carries the merged object as indented JSON text, not as a nested object.
    value.insert(QStringLiteral("eventContext"), QString::fromUtf8(QJsonDocument(merged).toJson(QJsonDocument::Indented)));
    value.insert(QStringLiteral("eventType"), QString::fromStdString(eventType));
    QJsonObject message;
    message.insert(QStringLiteral("type"), QString::fromStdString(type));
    message.insert(QStringLiteral("value"), value);
    const std::string text = QJsonDocument(message).toJson(QJsonDocument::Indented).toStdString();
    debugOutput(target + "\n" + text + "\n");
    return sendEvent(target, text);
}

void BeaconlinkImp::resubscribe(const iotc::Binding &binding)
{
    std::vector<std::string> channels;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The channels are copied under the lock and the calls made outside it; the set gives them
        // sorted, each only once.
        channels.assign(m_setChannel.begin(), m_setChannel.end());
    }
    for (const std::string &channel : channels)
        binding.callBool(iotc::ProcSubscribe, {m_strName, channel});
}

void BeaconlinkImp::pump()
{
    while (!m_bStop && m_pSemaphore) {
        // Returns when the semaphore is released or after PumpPollMs, whichever comes first.
        m_pSemaphore->wait(PumpPollMs);
        // Checked again, so the destructor's release ends the loop without a fetch.
        if (m_bStop)
            break;
        const auto pBinding = binding();
        if (!pBinding)
            continue;
        iotc::Reply reply;
        // A failed call is treated like a FetchNothing reply.
        if (!pBinding->call(iotc::ProcFetch, {m_strName}, reply))
            reply.code = iotc::FetchNothing;
        const std::string channel = reply.out.size() > 0 ? reply.out[0] : std::string();
        const std::string data = reply.out.size() > 1 ? reply.out[1] : std::string();

        if (reply.code == iotc::FetchUnknownClient)
            resubscribe(*pBinding);   // the service has forgotten us
        // Only codes with the low bit set carry a message to deliver.
        if (reply.code & 1) {
            iot::MessageCallback callback;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                callback = m_callback;
            }
            // Called outside the lock, so that the callback may use this client.
            if (callback)
                callback(channel, data);
        }
    }
}

// --- Beaconlink2 over one contained client ---

bool Beaconlink2Imp::isConnected()
{
    if (m_client.isConnected())
        return true;
    debugOutput("kvt_is_connected false\n");
    return false;
}

bool Beaconlink2Imp::subscribe(const std::string &channel, const iot::MessageCallback &callback)
{
    return m_client.subscribe(channel, callback);
}

// The information text is fetched but ignored: data goes out unchanged to the target the service
// names.
bool Beaconlink2Imp::queryBasicInfo(const std::string &data)
{
    std::string target;
    std::string info;
    if (!m_client.fetchBasicInfo(target, info)) {
        debugOutput("kvt_app_getBasicInfo error\n");
        return false;
    }
    return m_client.sendEvent(target, data);
}

bool Beaconlink2Imp::sendEvent(const std::string &target, const std::string &data)
{
    return m_client.sendEvent(target, data);
}

bool Beaconlink2Imp::sendEvent(const char *target, const char *data)
{
    // A std::string cannot be built from a null pointer, so null arguments are refused before the
    // conversion.
    if (!target || !data)
        return false;
    return m_client.sendEvent(target, data);
}

bool Beaconlink2Imp::getBasicInfo(const std::string &type, const std::string &eventType,
                                  const std::string &jsonData)
{
    return m_client.getBasicInfo(type, eventType, jsonData);
}

bool Beaconlink2Imp::sendMessage(const std::string &target, const std::string &data)
{
    return m_client.sendMessage(target, data);
}
