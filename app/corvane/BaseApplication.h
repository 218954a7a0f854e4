#pragma once
// The program's application object: single instance, service, logging.

#include <QApplication>
#include <QString>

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
    // SIGTERM and SIGINT (a session's end, kill, Ctrl+C) end the event loop with code 0, so
    // the program shuts down as after a quit.
    bool quitOnTerminationSignals();

private slots:
    void sltTerminationSignal();

private:
    QString m_strAppName;
};
