#pragma once
// Base class of every module plug-in that Corvane loads. A module talks to the others only
// by emitting sigDispatcherEvent; the dispatcher hands it the events routed to it.

#include <QJsonObject>
#include <QObject>
#include <QString>

#define BaseModule_iid "com.kvt.BaseModule.BaseModule.1.0"

class BaseModule : public QObject
{
    Q_OBJECT
public:
    explicit BaseModule(QObject *parent = nullptr);
    ~BaseModule() override;

    void setName(const QString &strName);
    QString name() const;

    // Called once after every module is loaded and every route is in place.
    virtual void init();

    // While the dispatcher hands over an event: the name of the module that sent it; empty for
    // an event handed over by any other caller.
    QString eventSource() const;
    void setEventSource(const QString &strName);

    // A module whose teardown leaves threads of its own running (a handler still waiting when
    // its bound ran out) adds their number here, on the application's thread: the program then
    // ends without destroying its static objects under them. Kept on the application object,
    // the one object the program and every plug-in share.
    static void noteThreadsLeftRunning(int nThreads);
    static int threadsLeftRunning();

signals:
    void sigDispatcherEvent(QJsonObject json);

public slots:
    virtual void sltHandleEvent(QJsonObject json);

private:
    QString m_strName;
    QString m_strEventSource;
};

Q_DECLARE_INTERFACE(BaseModule, BaseModule_iid)
