#pragma once
// Local RPC to the IoT core service, and the pieces of the Windows client runtime the IoT
// client needs (sequential UUID, performance counter, named semaphore), on Linux.
//
// The service listens on a Unix-domain stream socket. Every procedure call is one connection
// carrying one framed request and one framed reply:
//   frame   = u32 payload length (little-endian) + payload
//   request = u8 procedure number, u16 argument count, then each argument as u32 length + bytes
//   reply   = u8 result code, u16 count, then each [out] string as u32 length + bytes
// A boolean result is the code 0 or 1.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tw::iotcore {

// The endpoint name; also the default socket file name.
inline constexpr const char *Endpoint = "com.kvt.rpc.IVeskIotCoreService";

// Procedures of the service interface.
enum Procedure : std::uint8_t {
    ProcIsConnected = 0,   // () -> bool
    ProcSendEvent = 3,     // (target, data) -> bool
    ProcSubscribe = 5,     // (client name, channel) -> bool
    ProcSendMessage = 6,   // (target, data) -> bool
    ProcFetch = 7,         // (client name) -> code, [out] channel, [out] data
    ProcBasicInfo = 8      // () -> bool, [out] target, [out] basic information
};

// Result codes of the fetch.
enum FetchCode : std::uint8_t {
    FetchNothing = 0,       // nothing waiting (also: the service could not be reached)
    FetchMessage = 1,       // a message is returned; the lowest bit marks a delivery
    FetchUnknownClient = 90 // the service does not know the client: subscribe again
};

// Largest frame either side accepts; bigger ones are refused without reading them.
inline constexpr std::uint32_t MaxFrameSize = 16u * 1024u * 1024u;

// How long a client waits for the service to answer one call.
inline constexpr int CallLimitMs = 5000;

// $TARNWELL_IOTCORE_SOCKET, else $XDG_RUNTIME_DIR/<Endpoint>, else /tmp/<Endpoint>.
std::string socketPath();

// Folder beside the socket in which live clients leave their semaphore names, so that a
// service started (or restarted) after them can wake them: <socket>.clients
std::string clientsFolder(const std::string &socket);

// --- framing, shared by the client and the service ---
std::string encodeFrame(std::uint8_t head, const std::vector<std::string> &items);

enum class DecodeResult { Complete, NeedMore, Malformed };
// Decodes one frame from the start of [data, data + size). On Complete, consumed is the
// frame's whole length.
DecodeResult decodeFrame(const char *data, std::size_t size, std::size_t &consumed,
                         std::uint8_t &head, std::vector<std::string> &items);

// --- the client side of a call ---
struct Reply
{
    std::uint8_t code = 0;
    std::vector<std::string> out;
};

// A binding only records the address: like a local RPC binding it needs no running service.
class Binding
{
public:
    explicit Binding(std::string socket);
    const std::string &socket() const { return m_strSocket; }

    // One procedure call. False when the service cannot be reached, does not answer within
    // timeoutMs or answers something that is no reply frame.
    bool call(std::uint8_t procedure, const std::vector<std::string> &args, Reply &reply,
              int timeoutMs = CallLimitMs) const;
    // A boolean procedure: false on any failure.
    bool callBool(std::uint8_t procedure, const std::vector<std::string> &args) const;

private:
    std::string m_strSocket;
};

// --- identity ---
// A new time-based UUID in the byte order a Windows GUID has in memory (the first three
// fields little-endian).
std::array<unsigned char, 16> sequentialUuid();
// A monotonic high-resolution counter (nanoseconds).
std::uint64_t performanceCounter();

// --- named semaphore ---
// "Global\abc" becomes "/Global_abc".
std::string semaphoreName(const std::string &name);

class NamedSemaphore
{
public:
    // Creates (or opens) the semaphore with the initial count. maximumCount caps release().
    static std::unique_ptr<NamedSemaphore> create(const std::string &name, unsigned initialCount,
                                                  unsigned maximumCount);
    // Opens an existing one (the service side); null when it does not exist.
    static std::unique_ptr<NamedSemaphore> open(const std::string &name, unsigned maximumCount);
    ~NamedSemaphore();

    // True when the count was taken within timeoutMs.
    bool wait(int timeoutMs);
    // Raises the count by n, never above the maximum; false when nothing could be added.
    bool release(unsigned n = 1);
    // Removes the name, so that nobody can open it any more (the creator does this on close).
    void unlinkName();
    const std::string &name() const { return m_strName; }

private:
    NamedSemaphore(void *handle, std::string name, unsigned maximumCount);
    void *m_pHandle;
    std::string m_strName;
    unsigned m_nMaximum;
};

// --- live clients, for services that start after them ---
// Leaves the client's name (with this process id) in clientsFolder(socket).
void announceClient(const std::string &socket, const std::string &clientName);
void withdrawClient(const std::string &socket, const std::string &clientName);
// Names of the announced clients whose process is alive. Markers of dead ones are removed,
// and so are their semaphores, which a killed process leaves behind.
std::vector<std::string> liveClients(const std::string &socket);

} // namespace tw::iotcore
