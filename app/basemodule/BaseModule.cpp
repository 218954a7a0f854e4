/*
 * Holds a module's name and the sender of the event it is handling. Gives no-op defaults for init
 * and event handling. Keeps a shared count of threads left running as a property of the
 * application object.
 */
#include "BaseModule.h"

#include <QCoreApplication>
#include <QVariant>

namespace {
const char *const kThreadsLeftRunning = "twThreadsLeftRunning";
} // namespace

BaseModule::BaseModule(QObject *parent) : QObject(parent) {}
BaseModule::~BaseModule() = default;

void BaseModule::setName(const QString &strName) { m_strName = strName; }
QString BaseModule::name() const { return m_strName; }

void BaseModule::init() {}

QString BaseModule::eventSource() const { return m_strEventSource; }
void BaseModule::setEventSource(const QString &strName) { m_strEventSource = strName; }
void BaseModule::sltHandleEvent(QJsonObject) {}

void BaseModule::noteThreadsLeftRunning(int nThreads)
{
    // A negative count adds 0, so notes of 2 then -1 leave 2; with no application object nothing
    // is kept.
    if (QCoreApplication *pApp = QCoreApplication::instance())
        pApp->setProperty(kThreadsLeftRunning, threadsLeftRunning() + qMax(0, nThreads));
}

int BaseModule::threadsLeftRunning()
{
    const QCoreApplication *pApp = QCoreApplication::instance();
    return pApp ? pApp->property(kThreadsLeftRunning).toInt() : 0;
}
