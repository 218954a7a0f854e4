#pragma once
// Starting and finding processes: the one place that knows how a program is started
// on this system (posix_spawn with an argument list, never a shell) and where the
// process table lives (/proc).

#include <sys/types.h>

#include <string>
#include <vector>

namespace tw::process {

// An environment as "NAME=value" entries, in the order of environ.
using Environment = std::vector<std::string>;

// A copy of the running process's environment.
Environment currentEnvironment();
// The value of the entry named exactly `name`; false when there is none.
bool envValue(const Environment &env, const std::string &name, std::string &value);
// Replaces the entry named exactly `name`, or appends one.
void setEnvValue(Environment &env, const std::string &name, const std::string &value);

// `folder` in front of the search path `path`, joined with ':'. Never makes an empty
// element (which would mean the current folder): an empty folder leaves `path` as it
// is, an empty `path` gives the folder alone.
std::string prependPath(const std::string &folder, const std::string &path);

struct SpawnRequest {
    std::string program;              // the file started, by its path; no search in PATH
    std::vector<std::string> args;    // the child's argv, argv[0] included; empty: { program }
    const Environment *env = nullptr; // nullptr: the current environment
    std::string workDir;              // empty: the current folder
    bool newSession = false;          // the child leads a session (and process group) of its own
};

// Starts the program and returns its pid, or -1 with a reason in `error`.
// The child gets only standard input, output and error of the caller's descriptors.
pid_t spawn(const SpawnRequest &request, std::string *error = nullptr);

// A program that runs on its own: spawn() in a session of its own, so a Ctrl+C, a hang-up or a
// signal to the caller's process group does not reach it, and reaped by a thread of the caller
// whenever it ends, so it never stays behind as a zombie. Returns its pid, or -1 with a reason
// in `error`. The caller must not wait for it itself.
pid_t startDetached(SpawnRequest request, std::string *error = nullptr);

// The settle time that stands in for "wait until the child is idle": $TARNWELL_SETTLE_MS,
// default 1000, at most 60000.
int settleMs();

// Waits up to `ms` (settleMs() when negative) for the caller's own child to end.
// True when it is still running afterwards; an ended child is reaped and gives false.
bool settle(pid_t child, int ms = -1);

enum class StartResult { Failed, Ended, Running };

// spawn() followed by settle(): Running when the child is still alive after the settle
// time (it keeps running on its own), Ended when it ended within it, Failed when it
// could not be started.
StartResult startAndSettle(const SpawnRequest &request, std::string *error = nullptr);

// Whether a process with this pid exists and has not ended (a zombie counts as ended).
bool isAlive(pid_t pid);

// Root of the process table used by processName() and findByName(); "" restores /proc.
void setProcRoot(const std::string &root);
std::string procRoot();

// Every pid in the process table, in ascending order.
std::vector<pid_t> processes();

// The path of the process's program file (<root>/<pid>/exe), without the " (deleted)" the kernel
// adds once the file is gone; "" when it cannot be read.
std::string programFile(pid_t pid);

// The process's program name: the file name of <root>/<pid>/exe, else the Name: line of
// <root>/<pid>/status; "" when neither can be read.
std::string processName(pid_t pid);

// Every running pid whose processName() equals `name`, ignoring letter case, in ascending
// order. An ended process its parent has not reaped (state Z or X) is not running.
std::vector<pid_t> findByName(const std::string &name);

// The parent pid of a process (PPid: of <root>/<pid>/status); 0 when it cannot be read.
pid_t parentPid(pid_t pid);

// Whether the running process holds `capability` (a CAP_* number) in its effective set
// (CapEff: of <root>/self/status); false when it cannot be read.
bool hasCapability(int capability);

// Every process below `pid` (children, their children, ...), parents before their children;
// `pid` itself is not in the list.
std::vector<pid_t> descendants(pid_t pid);

// Splits a command line by the Windows rules: the first token is the program and ends at
// the first blank or, when it begins with a double quote, at the next double quote; the
// rest follow the runtime's rules for blanks, double quotes and backslashes.
std::vector<std::string> splitCommandLine(const std::string &commandLine);

// Path of the running program (/proc/self/exe); "" when it cannot be read.
std::string executablePath();

} // namespace tw::process
