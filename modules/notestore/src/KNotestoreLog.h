#pragma once
// The model's logger ("Notestore", after the module's file) and the entry/exit lines that most
// of its operations write at debug level.

#include <log4cxx/logger.h>

#include <string>

namespace notestore {

log4cxx::LoggerPtr logger();

// Writes "******<name> in ******" now and "******<name> out ******" when it goes out of scope.
class KScopeLog
{
public:
    explicit KScopeLog(const char *name);
    ~KScopeLog();
    KScopeLog(const KScopeLog &) = delete;
    KScopeLog &operator=(const KScopeLog &) = delete;

private:
    const char *m_pName;
};

} // namespace notestore
