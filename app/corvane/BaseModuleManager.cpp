#include "BaseModuleManager.h"

#include "BaseEventDispatcher.h"
#include "BaseModule.h"

#include <tw/paths.h>

#include <QCoreApplication>
#include <QPluginLoader>

#include <log4cxx/logger.h>

namespace {
log4cxx::LoggerPtr logger()
{
    static const log4cxx::LoggerPtr l = log4cxx::Logger::getLogger("main");
    return l;
}
} // namespace

BaseModuleManager::BaseModuleManager(QObject *parent) : QObject(parent) {}

void BaseModuleManager::setDispatcher(BaseEventDispatcher *pDispatcher)
{
    m_pDispatcher = pDispatcher;
}

void BaseModuleManager::loadModule(const QString &strName)
{
    BaseModule *pModule = loadPlugin(tw::paths::applicationDir(), strName);
    if (!pModule)
        return;
    pModule->setName(strName);
    if (m_pDispatcher)
        m_pDispatcher->addModule(strName, pModule);
    m_lstModules.append(pModule);
}

BaseModule *BaseModuleManager::loadPlugin(const QString &strDir, const QString &strName)
{
    const QString strPath = strDir + QLatin1Char('/') + strName;
    // The loader adds the platform's prefix and suffix (libName.so).
    QPluginLoader loader(strPath);
    // The loader's text does not always name the file (a missing one): add the path.
    if (!loader.isLoaded() && !loader.load()) {
        LOG4CXX_ERROR(logger(), loader.errorString().toStdString() << " (" << strPath.toStdString() << ")");
        return nullptr;
    }
    QObject *pInstance = loader.instance();
    if (!pInstance) {
        LOG4CXX_ERROR(logger(), loader.errorString().toStdString() << " (" << strPath.toStdString() << ")");
        return nullptr;
    }
    if (BaseModule *pModule = qobject_cast<BaseModule *>(pInstance)) {
        LOG4CXX_INFO(logger(), "load " << strPath.toStdString() << " ok");
        return pModule;
    }
    delete pInstance;
    LOG4CXX_ERROR(logger(), "load " << strPath.toStdString() << " error");
    return nullptr;
}

bool BaseModuleManager::connectModule(const QString &strFrom, const QString &strTo)
{
    if (!m_pDispatcher)
        return false;
    m_pDispatcher->addRoute(strFrom, strTo);
    BaseModule *pSender = m_pDispatcher->module(strFrom);
    if (!pSender)
        return false;  // its plug-in gave no module
    // Connected by signature, not by member pointer: each plug-in is built with its own copy
    // of BaseModule, so member pointers of this program's copy would not match the plug-in's.
    return bool(connect(pSender, SIGNAL(sigDispatcherEvent(QJsonObject)), m_pDispatcher,
                        SLOT(sltHandleEvent(QJsonObject)), Qt::UniqueConnection));
}

void BaseModuleManager::initModules()
{
    for (BaseModule *pModule : qAsConst(m_lstModules))
        pModule->init();
}

void BaseModuleManager::releaseModules()
{
    // In the order they were loaded: the model, loaded first, answers in its teardown through
    // the modules loaded after it (the IoT bridge sends those answers before it goes). A module
    // that is going hears nothing more, but what it says still reaches the others; what a
    // module said to one already gone goes nowhere.
    while (!m_lstModules.isEmpty()) {
        // What is still queued for the dispatcher is delivered while its sender lives.
        QCoreApplication::sendPostedEvents();
        BaseModule *pModule = m_lstModules.takeFirst();
        if (m_pDispatcher)
            m_pDispatcher->removeModule(pModule->name());
        LOG4CXX_INFO(logger(), "release " << pModule->name().toStdString());
        delete pModule;
    }
}

QList<BaseModule *> BaseModuleManager::modules() const
{
    return m_lstModules;
}
