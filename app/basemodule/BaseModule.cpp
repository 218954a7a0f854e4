#include "BaseModule.h"

BaseModule::BaseModule(QObject *parent) : QObject(parent) {}
BaseModule::~BaseModule() = default;

void BaseModule::setName(const QString &strName) { m_strName = strName; }
QString BaseModule::name() const { return m_strName; }

void BaseModule::init() {}

QString BaseModule::eventSource() const { return m_strEventSource; }
void BaseModule::setEventSource(const QString &strName) { m_strEventSource = strName; }
void BaseModule::sltHandleEvent(QJsonObject) {}
