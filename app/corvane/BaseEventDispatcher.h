#pragma once
// Routes module events by sender: every event a module emits is handed, as a copy, to each
// module that a route names for that sender.

#include <QJsonObject>
#include <QMap>
#include <QMultiMap>
#include <QObject>
#include <QString>

class BaseModule;

class BaseEventDispatcher : public QObject
{
    Q_OBJECT
public:
    explicit BaseEventDispatcher(QObject *parent = nullptr);

    // The entry for the name becomes the module (replacing an earlier one).
    void addModule(const QString &strName, BaseModule *pModule);
    // Routes of one sender stand side by side; none replaces another.
    // Events are no longer delivered to that name (its routes stay).
    void removeModule(const QString &strName);
    void addRoute(const QString &strFrom, const QString &strTo);
    BaseModule *module(const QString &strName) const;

public slots:
    void sltHandleEvent(QJsonObject jsonObject);

private:
    QMap<QString, BaseModule *> m_mapModules;
    QMultiMap<QString, QString> m_mapRoutes;
};
