#pragma once
// The program's application object: single instance, service, logging.

#include <QApplication>
#include <QString>

class QSocketNotifier;

class BaseApplication : public QApplication
{
    Q_OBJECT
public:
    BaseApplication(int &argc, char **argv);
    ~BaseApplication() override;

    // Takes the named mutex, waiting at most 100 ms; false when another instance holds it.
    bool checkSingleInstance(const QString &strMutexName);
    void setAppName(const QString &strName);
    QString appName() const;
    // Starts the named system service unless it runs; failures go to the debug output.
    bool startService(const QString &strServiceName);
    // Configures log4cxx from the product's log4j.properties. Called before the modules load:
    // their threads log from the start, and log4cxx is not configured safely under them.
    void initLog();
    // Writes the start-up line, once the modules are up.
    void logStartup();
    // The folder above the product folder, ending in "/".
    QString logDirectory();
    // SIGTERM, SIGHUP and SIGINT (a session's end, kill, Ctrl+C) end the event loop with code
    // 0, so the program shuts down as after a quit. A termination signal while it quits is
    // logged and changes nothing; should the teardown overrun its bound (teardownBoundMs), a
    // watchdog ends the process by the first signal. SIGKILL ends it at once.
    bool quitOnTerminationSignals();
    // How long the teardown after a termination signal may take: the model's teardown wait
    // ("Limits" "teardownWaitMs" of appConfig.json, 6 s by default), the bridge's 2 s and a margin
    // for the bounded steps that follow them.
    static qint64 teardownBoundMs();

private slots:
    void sltTerminationSignal();

private:
    QString m_strAppName;
    QSocketNotifier *m_pSignalNotifier = nullptr;
};
