#pragma once
// A process-wide map of text values under text keys that any code of the process can share.
// Keys and values are byte strings taken as they are; every operation is safe from any thread.

#include "Hostkit_global.h"

#include <string>

class HOSTKIT_EXPORT KSysPubinfo
{
public:
    KSysPubinfo();
    KSysPubinfo(const KSysPubinfo &other);
    virtual ~KSysPubinfo();
    KSysPubinfo &operator=(const KSysPubinfo &other);

    // Adds the key or replaces its value.
    virtual void setInfo(std::string key, std::string value) = 0;
    // The value under the key; empty when the key is absent.
    virtual std::string getInfo(std::string key) = 0;
    virtual bool hasInfo(std::string key) = 0;
    // Nothing happens when the key is absent.
    virtual void removeInfo(std::string key) = 0;

    // The one instance of the process; never null.
    static KSysPubinfo *getInstance();
};
