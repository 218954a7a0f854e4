#include "tw/logsetup.h"

#include "tw/paths.h"

#include <QDir>
#include <QFile>

#include <log4cxx/consoleappender.h>
#include <log4cxx/logger.h>
#include <log4cxx/logmanager.h>
#include <log4cxx/patternlayout.h>
#include <log4cxx/propertyconfigurator.h>
#include <log4cxx/spi/loggerrepository.h>

namespace tw::log {

void installEarlySetup()
{
    auto repo = log4cxx::LogManager::getLoggerRepository();
    repo->setConfigured(true);
    auto root = repo->getRootLogger();
    if (!root->getAllAppenders().empty())
        return;
    auto layout = std::make_shared<log4cxx::PatternLayout>(LOG4CXX_STR("%d{HH:mm:ss.SSS} %-5p %c - %m%n"));
    auto console = std::make_shared<log4cxx::ConsoleAppender>(layout, log4cxx::ConsoleAppender::getSystemErr());
    console->setName(LOG4CXX_STR("early"));
    root->addAppender(console);
    root->setLevel(log4cxx::Level::getInfo());
}

QString logDir()
{
    return paths::productDir() + QStringLiteral("/log");
}

bool configure(const QString &propertiesFile)
{
    const QString dir = logDir();
    qputenv("TARNWELL_LOG_DIR", QFile::encodeName(dir));
    if (!QFile::exists(propertiesFile))
        return false;
    QDir().mkpath(dir);
    log4cxx::PropertyConfigurator::configure(log4cxx::File(propertiesFile.toStdString()));
    return true;
}

} // namespace tw::log
