#include "tw/logsetup.h"

#include "tw/paths.h"

#include <QDir>
#include <QFile>

#include <log4cxx/consoleappender.h>
#include <log4cxx/fileappender.h>
#include <log4cxx/logger.h>
#include <log4cxx/logmanager.h>
#include <log4cxx/patternlayout.h>
#include <log4cxx/propertyconfigurator.h>
#include <log4cxx/spi/loggerrepository.h>
#include <log4cxx/helpers/transcoder.h>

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
    paths::makePrivateDir(dir);
    log4cxx::PropertyConfigurator::configure(log4cxx::File(propertiesFile.toStdString()));
    // The log carries what the teacher did: its files are the owner's only.
    auto repo = log4cxx::LogManager::getLoggerRepository();
    log4cxx::LoggerList loggers = repo->getCurrentLoggers();
    loggers.push_back(repo->getRootLogger());
    for (const log4cxx::LoggerPtr &logger : loggers) {
        for (const log4cxx::AppenderPtr &appender : logger->getAllAppenders()) {
            if (auto file = log4cxx::cast<log4cxx::FileAppender>(appender)) {
                std::string strFile;
                log4cxx::helpers::Transcoder::encode(file->getFile(), strFile);
                if (!strFile.empty())
                    paths::makePrivateFile(QFile::decodeName(QByteArray::fromStdString(strFile)));
            }
        }
    }
    return true;
}

} // namespace tw::log
