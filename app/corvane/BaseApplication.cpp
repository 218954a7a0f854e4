#include "BaseApplication.h"

#include <tw/logsetup.h>
#include <tw/paths.h>
#include <tw/service.h>
#include <tw/singleinstance.h>

#include <QFileInfo>

#include <log4cxx/logger.h>

BaseApplication::BaseApplication(int &argc, char **argv) : QApplication(argc, argv) {}

BaseApplication::~BaseApplication() = default;

bool BaseApplication::checkSingleInstance(const QString &strMutexName)
{
    return tw::acquireNamedMutex(strMutexName, 100);
}

void BaseApplication::setAppName(const QString &strName)
{
    setApplicationName(strName);
    m_strAppName = strName;
}

QString BaseApplication::appName() const
{
    return m_strAppName;
}

bool BaseApplication::startService(const QString &strServiceName)
{
    return tw::service::startService(strServiceName);
}

QString BaseApplication::logDirectory()
{
    // The user's data folder + "/Veyra/": the parent of the product folder, so that
    // <this> + "Tarnwell" is the product folder whatever the organisation name is.
    return QFileInfo(tw::paths::productDir()).path() + QLatin1Char('/');
}

void BaseApplication::initLog()
{
    const QString strPath = logDirectory() + m_strAppName + QStringLiteral("/config/log4j.properties");
    tw::log::configure(strPath);
    LOG4CXX_INFO(log4cxx::Logger::getLogger(m_strAppName.toStdString()), "Tarnwell.exe  startup.");
}
