#pragma once
// The UI host module: hosts the UI plug-ins through its manager and passes the manager's
// module events on to the main program's dispatcher.

#include <QJsonObject>
#include <QtPlugin>

#include <log4cxx/logger.h>

#include "BaseModule.h"

class NotedeckManager;

class Notedeck : public BaseModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID BaseModule_iid FILE "Notedeck.json")
    Q_INTERFACES(BaseModule)
public:
    explicit Notedeck(QObject *parent = nullptr);
    ~Notedeck() override;

    void init() override;

public slots:
    void sltHandleEvent(QJsonObject json) override;

private:
    NotedeckManager *m_pManager;
    log4cxx::LoggerPtr m_logger;
};
