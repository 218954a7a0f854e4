/*
 * Fetches the "Walkthru" logger once into a function-local static; Scope writes its entry and exit
 * lines to it at debug level.
 */
#include "WalkthruLog.h"

namespace WalkthruLog {

log4cxx::LoggerPtr logger()
{
    static log4cxx::LoggerPtr s_logger = log4cxx::Logger::getLogger("Walkthru");
    return s_logger;
}

Scope::Scope(const char *name) : m_szName(name)
{
    LOG4CXX_DEBUG(logger(), "******" << m_szName << " in ******");
}

Scope::~Scope()
{
    LOG4CXX_DEBUG(logger(), "******" << m_szName << " out ******");
}

} // namespace WalkthruLog
