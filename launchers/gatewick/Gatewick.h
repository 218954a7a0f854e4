#pragma once
// Gatewick: the platform launcher. Starts the platform program that "shellConfig.ini" beside
// it names, found through the install keys, with the common runtime folder in front of PATH.

#include <tw/process.h>

#include <string>
#include <vector>

namespace gatewick {

// Section Program, key Name of "shellConfig.ini" in `launcherDir`; "" when missing.
std::string getProgramName(const std::string &launcherDir);

struct Target {
    std::string program;    // full path of the program, "" when the keys do not lead to one
    std::string runtimeDir; // the common runtime folder, "" when not registered
};
// Follows the install keys of program `name` to its file and runtime folder.
Target resolveTarget(const std::string &name);

// The environment for the program: the PATH entry, found whatever its letter case, is written
// back as "PATH=" with the runtime folder in front; every other entry is copied unchanged.
tw::process::Environment rewriteEnvironment(const tw::process::Environment &env, const std::string &runtimeDir);

// The whole program: returns the exit code.
int run(const std::vector<std::string> &args);

} // namespace gatewick
