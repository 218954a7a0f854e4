#pragma once
// The guidance plug-in's logger and the entry/exit lines every operation writes.

#include <log4cxx/logger.h>

namespace WalkthruLog {
log4cxx::LoggerPtr logger();

// Writes "******<name> in ******" now and "******<name> out ******" when the scope ends.
class Scope
{
public:
    explicit Scope(const char *name);
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

private:
    const char *m_szName;
};
} // namespace WalkthruLog

#define WALKTHRU_TRACE(name) WalkthruLog::Scope walkthruTraceScope(name)
