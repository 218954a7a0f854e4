#include "BaseModule.h"

BaseModule::BaseModule(QObject *parent) : QObject(parent) {}
BaseModule::~BaseModule() = default;

void BaseModule::setName(const QString &strName) { m_strName = strName; }
QString BaseModule::name() const { return m_strName; }

void BaseModule::init() {}
void BaseModule::sltHandleEvent(QJsonObject) {}
