#include "KNotestoreLog.h"

namespace notestore {

log4cxx::LoggerPtr logger()
{
    static const log4cxx::LoggerPtr s_logger = log4cxx::Logger::getLogger("Notestore");
    return s_logger;
}

KScopeLog::KScopeLog(const char *name) : m_pName(name)
{
    LOG4CXX_DEBUG(logger(), "******" << m_pName << " in ******");
}

KScopeLog::~KScopeLog()
{
    LOG4CXX_DEBUG(logger(), "******" << m_pName << " out ******");
}

} // namespace notestore
