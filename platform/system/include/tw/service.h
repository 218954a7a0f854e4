#pragma once
// Service control: make sure a named system service runs. On Linux the service manager is
// systemd (through systemctl, argument lists only); tests install a fake ServiceControl.

#include <QString>

#include <memory>

namespace tw::service {

// Error codes printed in the debug texts, as Windows' service manager numbers them.
enum Error {
    ErrorFileNotFound = 2,              // no service manager program on this machine
    ErrorAccessDenied = 5,              // the manager refused (permissions)
    ErrorServiceRequestTimeout = 1053,  // the service did not start
    ErrorServiceAlreadyRunning = 1056,
    ErrorServiceDoesNotExist = 1060,
    ErrorManagerUnavailable = 1722      // a manager program exists but no manager runs
};

class ServiceControl
{
public:
    virtual ~ServiceControl() = default;
    // Each returns false and sets error on failure.
    virtual bool openManager(int &error) = 0;
    virtual bool openService(const QString &name, int &error) = 0;
    // false when the status cannot be queried.
    virtual bool queryRunning(const QString &name, bool &running) = 0;
    virtual bool start(const QString &name, int &error) = 0;
};

// Replaces the service manager (tests); an empty pointer restores the real one.
void setServiceControl(std::shared_ptr<ServiceControl> control);
std::shared_ptr<ServiceControl> serviceControl();

// Starts the service unless it runs. true when it runs or was started. Failures are printed
// to the debug output (not the log files) and otherwise ignored. Without queryFirst the start
// is asked for at once, and "already running" counts as started.
bool startService(const QString &name, bool queryFirst = true);

} // namespace tw::service
