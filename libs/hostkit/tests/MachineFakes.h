/*
 * Implementations of the command runner, power, clock, port and service interfaces that hand back
 * preset outcomes and record every call. A test can then check what the library asked of the
 * machine without the machine acting.
 */
#pragma once
// Recording stand-ins for the machine seams the library acts through.
#include <tw/machinectl.h>
#include <tw/service.h>

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QStringList>

struct RecordingRunner : tw::machinectl::CommandRunner
{
    QList<QPair<pid_t, int>> lstSignals;
    // Records each pid and signal pair in call order, always reports success and leaves error
    // untouched.
    bool sendSignal(pid_t pid, int signal, int &) override
    {
        lstSignals.append({pid, signal});
        return true;
    }
};

struct RecordingPower : tw::machinectl::PowerControl
{
    // may is returned by mayShutdown. refuse makes powerOff and reboot fail with error 1, and the
    // refused call is still recorded.
    bool may = true;
    bool refuse = false;
    QStringList calls;
    bool mayShutdown() override { return may; }
    bool powerOff(int &error) override { return act(QStringLiteral("powerOff"), error); }
    bool reboot(int &error) override { return act(QStringLiteral("reboot"), error); }
    bool act(const QString &what, int &error)
    {
        calls << what;
        if (refuse)
            error = 1;
        return !refuse;
    }
};

struct RecordingClock : tw::machinectl::SystemClock
{
    bool may = true;
    QList<QDateTime> sets;
    bool maySetTime() override { return may; }
    // Records each requested local time, always succeeds and leaves error as it was.
    bool setTime(const QDateTime &local, int &) override
    {
        sets << local;
        return true;
    }
};

struct RecordingPort : tw::machinectl::PortDevice
{
    QList<int> openErrors;          // one per open, in order; 0 opens the device
    QStringList opened;
    QList<QByteArray> controls;     // the input buffers, in order
    QList<unsigned long> codes;
    int refuseStep = 0;             // 1 or 2: that control fails
    int closes = 0;
    int open(const QString &path, int &error) override
    {
        opened << path;
        // Each open uses up the first entry of openErrors. Once the list is empty, every open
        // succeeds and returns handle 7.
        const int e = openErrors.isEmpty() ? 0 : openErrors.takeFirst();
        if (e) {
            error = e;
            return -1;
        }
        return 7;
    }
    bool control(int, unsigned long code, const unsigned char *in, int inLen, unsigned char *, int,
                 int &error) override
    {
        controls << QByteArray(reinterpret_cast<const char *>(in), inLen);
        codes << code;
        // The count is compared after the append, so a refuseStep of 1 fails the first control
        // with error 31, and 0 never fails.
        if (controls.size() == refuseStep) {
            error = 31;
            return false;
        }
        return true;
    }
    void close(int) override { ++closes; }
};

struct RecordingService : tw::service::ServiceControl
{
    int managerError = 0;
    int serviceError = 0;
    int startError = 0;
    QStringList started;
    // A nonzero error field makes the matching call fail and hands that value back; zero makes it
    // succeed.
    bool openManager(int &error) override { error = managerError; return !managerError; }
    bool openService(const QString &, int &error) override { error = serviceError; return !serviceError; }
    // Says "running": the port controller's driver is started without asking, so a start
    // must still be recorded.
    bool queryRunning(const QString &, bool &running) override { running = true; return true; }
    bool start(const QString &name, int &error) override
    {
        started << name;
        error = startError;
        return !startError;
    }
};
