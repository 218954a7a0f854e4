/*
 * Declares the two concrete clients behind the public factories. BeaconlinkImp owns a named
 * semaphore and a receive thread that fetches from the service whenever it is woken.
 * Beaconlink2Imp holds one BeaconlinkImp by value, so it has its own name and thread, and forwards
 * to it.
 */
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "Beaconlink.h"
#include "tw/iotcore.h"

class BeaconlinkImp : public iot::Beaconlink
{
public:
    BeaconlinkImp();
    ~BeaconlinkImp() override;

    bool subscribe(const std::string &channel, const iot::MessageCallback &callback) override;
    bool sendEvent(const std::string &target, const std::string &data) override;
    bool getBasicInfo(const std::string &type, const std::string &eventType,
                      const std::string &jsonData) override;
    bool sendMessage(const std::string &target, const std::string &data) override;

    // Procedure 0 on this client's binding.
    bool isConnected();
    // Procedure 8: the target and the basic-information text.
    bool fetchBasicInfo(std::string &target, std::string &info);

private:
    // Binds when not yet bound; the binding's copy, or null when none.
    std::shared_ptr<const tw::iotcore::Binding> binding();
    void pump();
    void resubscribe(const tw::iotcore::Binding &binding);

    // Made on first use and replaced only by the destructor; read and written under m_mutex.
    std::shared_ptr<const tw::iotcore::Binding> m_pBinding;
    // Guards m_pBinding, m_callback and m_setChannel against the pump thread.
    std::mutex m_mutex;
    // One callback for all channels; each subscribe call replaces it.
    iot::MessageCallback m_callback;
    std::string m_strName;
    std::thread m_thread;
    std::unique_ptr<tw::iotcore::NamedSemaphore> m_pSemaphore;
    std::atomic<bool> m_bStop{false};
    // Ordered and free of duplicates, so resubscribe sends each channel once, in sorted order.
    std::set<std::string> m_setChannel;
};

class Beaconlink2Imp : public iot::Beaconlink2
{
public:
    bool isConnected() override;
    bool subscribe(const std::string &channel, const iot::MessageCallback &callback) override;
    bool queryBasicInfo(const std::string &data) override;
    bool sendEvent(const std::string &target, const std::string &data) override;
    bool sendEvent(const char *target, const char *data) override;
    bool getBasicInfo(const std::string &type, const std::string &eventType,
                      const std::string &jsonData) override;
    bool sendMessage(const std::string &target, const std::string &data) override;

private:
    // Built and destroyed together with the wrapper, so its thread ends when the wrapper does.
    BeaconlinkImp m_client;
};
