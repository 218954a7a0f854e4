#pragma once
// IoT client: subscribe to channels of the school's IoT network, receive on a thread of the
// client's own, send texts to a target. Everything goes through the local IoT core service.

#include <functional>
#include <memory>
#include <string>

#if defined(BEACONLINK_LIBRARY)
#define BEACONLINK_EXPORT __attribute__((visibility("default")))
#else
#define BEACONLINK_EXPORT
#endif

namespace iot {

// Called on the client's receive thread with the channel and the data text of one message.
using MessageCallback = std::function<void(const std::string &channel, const std::string &data)>;

class BEACONLINK_EXPORT Beaconlink
{
public:
    // A new, independent client with its own name, semaphore and receive thread. The client
    // ends when the last pointer is released.
    static std::shared_ptr<Beaconlink> newInstance();

    virtual ~Beaconlink();
    // Stores the callback (for every channel, replacing the previous one) and subscribes.
    virtual bool subscribe(const std::string &channel, const MessageCallback &callback) = 0;
    virtual bool sendEvent(const std::string &target, const std::string &data) = 0;
    // Merges the service's basic information into jsonData and sends it as an event of the
    // given type to the target the service names.
    virtual bool getBasicInfo(const std::string &type, const std::string &eventType,
                              const std::string &jsonData) = 0;
    virtual bool sendMessage(const std::string &target, const std::string &data) = 0;
};

// A wider interface over one client; nothing in the suite needs it.
class BEACONLINK_EXPORT Beaconlink2
{
public:
    static std::shared_ptr<Beaconlink2> newInstance();

    virtual ~Beaconlink2();
    virtual bool isConnected() = 0;
    virtual bool subscribe(const std::string &channel, const MessageCallback &callback) = 0;
    // Sends data to the target that the service's basic information names.
    virtual bool queryBasicInfo(const std::string &data) = 0;
    virtual bool sendEvent(const std::string &target, const std::string &data) = 0;
    virtual bool sendEvent(const char *target, const char *data) = 0;
    virtual bool getBasicInfo(const std::string &type, const std::string &eventType,
                              const std::string &jsonData) = 0;
    virtual bool sendMessage(const std::string &target, const std::string &data) = 0;
};

} // namespace iot
