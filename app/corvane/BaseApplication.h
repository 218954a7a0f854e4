#pragma once
// The program's application object: single instance, service, logging, and the end of the run.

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
    // How long the teardown may take: the model's teardown wait ("Limits" "teardownWaitMs" of
    // appConfig.json, 6 s by default), the bridge's 2 s for its last answers, an IoT call in
    // progress on each of the bridge's three threads that it joins, and a margin for the model's
    // bounded steps after its wait.
    static qint64 teardownBoundMs();

    // Call before the modules load. From then on an exit() inside the run (Qt's X11 platform
    // calls it when the display has gone, from inside the event loop) first tears the modules
    // down as after the event loop, within the teardown's bound, and then ends the process with
    // that exit status, without destroying its static objects.
    void guardExit();
    // The end of the run, once the event loop has returned: the modules go (releaseModules)
    // while logging works, and the teardown's watchdog stops. When a module left threads of its
    // own running, the process ends here, its log flushed, with nExitCode and without
    // destroying its static objects under them; otherwise this returns and main returns.
    void endRun(int nExitCode);
    // The program's exit() calls this before the C library's: it returns when that may run.
    static void beforeExit(int nStatus);

protected:
    // Deletes the modules.
    virtual void releaseModules();

private slots:
    void sltTerminationSignal();

private:
    // The teardown after an exit() called on this thread inside the run.
    void tearDownForExit(int nStatus);

    QString m_strAppName;
    QSocketNotifier *m_pSignalNotifier = nullptr;
};
