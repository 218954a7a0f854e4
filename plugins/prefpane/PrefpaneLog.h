#pragma once
// The logger of the settings plug-in and its entry and exit lines.

#include <log4cxx/logger.h>

namespace prefpane {
inline log4cxx::LoggerPtr logger()
{
    static const log4cxx::LoggerPtr l = log4cxx::Logger::getLogger("Prefpane");
    return l;
}

// Writes "******", the method and " in ******" now and " out ******" when it goes.
class Trace
{
public:
    explicit Trace(const char *method, bool exitLine = true) : m_pszMethod(method), m_bExit(exitLine)
    {
        LOG4CXX_DEBUG(logger(), "******" << m_pszMethod << " in ******");
    }
    ~Trace()
    {
        if (m_bExit)
            LOG4CXX_DEBUG(logger(), "******" << m_pszMethod << " out ******");
    }
    Trace(const Trace &) = delete;
    Trace &operator=(const Trace &) = delete;

private:
    const char *m_pszMethod;
    bool m_bExit;
};
} // namespace prefpane
