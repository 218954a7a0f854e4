/*
 * Records what the code under test writes so tests can compare it as string lists.
 * QtMessageCapture installs a process-wide Qt message handler that appends each message's text to
 * one static list shared by all instances, and puts the previous handler back when destroyed.
 * Log4cxxCapture attaches an appender to a named logger and stores each event as its level name, a
 * space and the rendered message, until destruction detaches it.
 */
#pragma once
// Captures what the code under test writes: Qt's debug output and log4cxx loggers.

#include <QMutex>
#include <QStringList>
#include <QtGlobal>

#include <log4cxx/appenderskeleton.h>
#include <log4cxx/logger.h>
#include <log4cxx/spi/loggingevent.h>

// Qt messages of every kind, while an instance lives.
class QtMessageCapture
{
public:
    // Constructing clears the shared list, so a second, nested instance also wipes what the first
    // one had collected.
    QtMessageCapture() { s_lines().clear(); m_previous = qInstallMessageHandler(&handler); }
    ~QtMessageCapture() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines(); }
    QStringList linesStartingWith(const QString &prefix) const
    {
        QStringList out;
        for (const QString &line : s_lines())
            if (line.startsWith(prefix))
                out << line;
        return out;
    }
    void clear() { s_lines().clear(); }

private:
    static QStringList &s_lines() { static QStringList lines; return lines; }
    // Message type and context are ignored; only the text is kept.
    static void handler(QtMsgType, const QMessageLogContext &, const QString &msg) { s_lines().append(msg); }
    QtMessageHandler m_previous;
};

// Level and text of every event of one log4cxx logger, while an instance lives.
class Log4cxxCapture
{
public:
    explicit Log4cxxCapture(const char *loggerName)
        : m_logger(log4cxx::Logger::getLogger(loggerName)), m_appender(std::make_shared<Appender>())
    {
        // The logger is lowered to DEBUG so debug events reach the appender; the destructor
        // removes the appender but leaves this level in place.
        m_logger->setLevel(log4cxx::Level::getDebug());
        m_logger->addAppender(m_appender);
    }
    ~Log4cxxCapture() { m_logger->removeAppender(m_appender); }
    // "LEVEL text" lines.
    QStringList lines() const { return m_appender->lines; }
    void clear() { m_appender->lines.clear(); }

private:
    class Appender : public log4cxx::AppenderSkeleton
    {
    public:
        QStringList lines;
        void append(const log4cxx::spi::LoggingEventPtr &event, log4cxx::helpers::Pool &) override
        {
            lines.append(QString::fromStdString(event->getLevel()->toString()) + QLatin1Char(' ')
                         + QString::fromStdString(event->getRenderedMessage()));
        }
        void close() override {}
        // Returning false lets the appender run without a layout, since it formats the line
        // itself.
        bool requiresLayout() const override { return false; }
    };
    log4cxx::LoggerPtr m_logger;
    std::shared_ptr<Appender> m_appender;
};
