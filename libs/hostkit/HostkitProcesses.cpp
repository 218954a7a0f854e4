// Finding and ending processes by the file name of their program.
#include "Hostkit.h"

#include <tw/machinectl.h>
#include <tw/process.h>

#include <csignal>

namespace {

std::vector<pid_t> matching(const std::string &name)
{
    // Whole names only: an empty name matches nothing.
    return tw::process::findByName(name);
}

// Ends a process and everything below it by SIGKILL, the forced end. The tree is taken
// before anything is signalled, so children reparented by the parent's end are still found.
void killTree(pid_t pid)
{
    std::vector<pid_t> tree{pid};
    const std::vector<pid_t> below = tw::process::descendants(pid);
    tree.insert(tree.end(), below.begin(), below.end());
    const auto runner = tw::machinectl::commandRunner();
    for (pid_t each : tree) {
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
