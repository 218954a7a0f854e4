#pragma once
// Loads module plug-ins from the program's folder and wires their events to the dispatcher.

#include <QList>
#include <QObject>
#include <QString>

class BaseEventDispatcher;
class BaseModule;

class BaseModuleManager : public QObject
{
    Q_OBJECT
public:
    explicit BaseModuleManager(QObject *parent = nullptr);

    // Must be called before any module is loaded or connected.
    void setDispatcher(BaseEventDispatcher *pDispatcher);

    // Loads the plug-in of that name from the program's folder, names and registers the module.
    // A plug-in that gives no module is skipped: nothing is registered for it.
    void loadModule(const QString &strName);
    BaseModule *loadPlugin(const QString &strDir, const QString &strName);
    // Adds the route and connects the sender's events (once) to the dispatcher; true when
    // that connection was made now.
    bool connectModule(const QString &strFrom, const QString &strTo);
    void initModules();
    // Deletes the modules, the last loaded first, once no event is routed to or from them any
    // more. Called when the event loop has returned, while logging still works: otherwise the
    // libraries' unloading at process exit deletes them after the logging system is gone.
    void releaseModules();

    QList<BaseModule *> modules() const;

protected:
    BaseEventDispatcher *m_pDispatcher = nullptr;
    QList<BaseModule *> m_lstModules;
};
