// Finding and ending processes by the file name of their program.
#include "Hostkit.h"

#include <tw/machinectl.h>
#include <tw/process.h>
#include <tw/repeatlog.h>

#include <QDebug>

#include <csignal>
#include <unistd.h>

namespace {

std::vector<pid_t> matching(const std::string &name)
{
    // Whole names only: an empty name matches nothing.
    return tw::process::findByName(name);
}

constexpr pid_t kInitPid = 1;

// Process 1 holds the whole machine below it, and the caller would end its own call: neither
// is ever ended, whatever its name.
bool spared(pid_t pid)
{
    return pid == kInitPid || pid == ::getpid();
}

// Ends a process and everything below it by SIGKILL, the forced end. The tree is taken
// before anything is signalled, so children reparented by the parent's end are still found.
void killTree(pid_t pid)
{
    if (spared(pid)) {
        qDebug("killProcess: not ending process %d (%s): %s", int(pid),
               tw::log::escapeText(tw::process::processName(pid)).c_str(),
               pid == kInitPid ? "the first process of the system" : "the calling process");
        return;
    }
    std::vector<pid_t> tree{pid};
    const std::vector<pid_t> below = tw::process::descendants(pid);
    tree.insert(tree.end(), below.begin(), below.end());
    const auto runner = tw::machinectl::commandRunner();
    for (pid_t each : tree) {
        if (spared(each))
            continue;
        int error = 0;
        runner->sendSignal(each, SIGKILL, error);
    }
}

} // namespace

bool Hostkit::checkProgressIsExist(std::string name)
{
    return !matching(name).empty();
}

bool Hostkit::existProcess(const QString &name)
{
    return !matching(name.toStdString()).empty();
}

bool Hostkit::killProcess(const QString &name)
{
    // The name is a process name, never part of a command: one with blanks stays one name.
    for (pid_t pid : matching(name.toStdString()))
        killTree(pid);
    return true;
}

bool Hostkit::killProcess(std::string name)
{
    const std::vector<pid_t> pids = matching(name);
    for (pid_t pid : pids)
        killTree(pid);
    return !pids.empty();
}
