/*
 * Implements KSysPubinfo with an ordered map and a single mutex. Each of the four operations holds
 * the mutex while it touches the map.
 */
#pragma once

#include "KSysPubinfo.h"

#include <map>
#include <mutex>
#include <string>

class KSysPubinfoImp : public KSysPubinfo
{
public:
    void setInfo(std::string key, std::string value) override;
    std::string getInfo(std::string key) override;
    bool hasInfo(std::string key) override;
    void removeInfo(std::string key) override;

private:
    std::mutex m_mutex;
    // std::string compares byte-wise, a prefix first.
    std::map<std::string, std::string> m_mapInfo;
};
