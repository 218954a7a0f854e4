/*
 * Backs the KSysPubinfo interface with one KSysPubinfoImp object at file scope. getInstance hands
 * out that object's address, and each map operation locks the object's mutex for the whole call.
 */
#include "KSysPubinfoImp.h"

#include <utility>

namespace {
// Built while the library loads, so getInstance() needs no lock of its own.
KSysPubinfoImp g_sysPubinfo;
} // namespace

KSysPubinfo::KSysPubinfo() = default;
// The base class holds no state, so copying and assigning have nothing to carry over.
KSysPubinfo::KSysPubinfo(const KSysPubinfo &) {}
KSysPubinfo::~KSysPubinfo() = default;

KSysPubinfo &KSysPubinfo::operator=(const KSysPubinfo &)
{
    return *this;
}

KSysPubinfo *KSysPubinfo::getInstance()
{
    return &g_sysPubinfo;
}

void KSysPubinfoImp::setInfo(std::string key, std::string value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mapInfo[std::move(key)] = std::move(value);
}

std::string KSysPubinfoImp::getInfo(std::string key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_mapInfo.find(key);
    return it == m_mapInfo.end() ? std::string() : it->second;
}

bool KSysPubinfoImp::hasInfo(std::string key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mapInfo.count(key) != 0;
}

void KSysPubinfoImp::removeInfo(std::string key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mapInfo.erase(key);
}
