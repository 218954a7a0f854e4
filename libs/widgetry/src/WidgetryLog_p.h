#pragma once
// Logging of the widget library: one log4cxx logger under the metrics object's log name,
// made when the library loads (so it carries the default name), and an entry/exit tracer.

#include <log4cxx/logger.h>

#include <QString>

#include "widgetry/Screenmetrics.h"

// Defines the two file-level statics of a source file that logs.
#define WIDGETRY_DEFINE_LOGGER()                                                                  \
    static const QString s_strLogName = WIDGETRY_NAMESPACE::Screenmetrics::getInstance()->getLogName(); \
    static const log4cxx::LoggerPtr s_logger = log4cxx::Logger::getLogger(s_strLogName.toStdString())

namespace WIDGETRY_NAMESPACE {

// Writes "******<method> in ******" now and "******<method> out ******" at scope end.
class KMethodTrace
{
public:
    KMethodTrace(const log4cxx::LoggerPtr &logger, const char *method)
        : m_logger(logger), m_method(method)
    {
        LOG4CXX_INFO(m_logger, "******" << m_method << " in ******");
    }
    ~KMethodTrace() { LOG4CXX_INFO(m_logger, "******" << m_method << " out ******"); }
    KMethodTrace(const KMethodTrace &) = delete;
    KMethodTrace &operator=(const KMethodTrace &) = delete;

private:
    log4cxx::LoggerPtr m_logger;
    const char *m_method;
};

} // namespace WIDGETRY_NAMESPACE

#define WIDGETRY_TRACE(method) WIDGETRY_NAMESPACE::KMethodTrace widgetryTrace_(s_logger, method)
