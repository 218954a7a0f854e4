/*
 * Finds and starts the platform program. run reads the program name from the ini beside its own
 * executable, and resolveTarget follows the LocalMachine keys under kRoot from that name through
 * CurrentVersion to an install path and a runtime folder. rewriteEnvironment puts that folder in
 * front of a single PATH entry, and spawn starts the program with at most one forwarded argument.
 * The functions share no state; each takes the previous one's result.
 */
#include "Gatewick.h"

#include <tw/ini.h>
#include <tw/registry.h>

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace gatewick {

namespace {

// One key tree on this system: the 32- and 64-bit registry views are the same.
const char *const kRoot = "SOFTWARE\\Veyra";

// True when the name is PATH in any letter case and is followed directly by '='. For example,
// "Path=/a" passes, "PATHEXT=.x" fails because entry[4] is 'E', and "PAT=/p" fails because
// entry[4] is '/'.
bool isPathEntry(const std::string &entry)
{
    if (entry.size() < 5 || entry[4] != '=')
        return false;
    static const char upper[] = "PATH";
    for (int i = 0; i < 4; ++i) {
        const char c = entry[size_t(i)];
        // upper[i] - 'A' + 'a' is the lower-case form of the same letter.
        if (c != upper[i] && c != char(upper[i] - 'A' + 'a'))
            return false;
    }
    return true;
}

bool readValue(const std::string &key, const std::string &name, std::string &out)
{
    return tw::registry::readString(tw::registry::Hive::LocalMachine, key, name, out);
}

} // namespace

std::string getProgramName(const std::string &launcherDir)
{
    return tw::ini::readString(launcherDir + "/shellConfig.ini", "Program", "Name", "");
}

Target resolveTarget(const std::string &name)
{
    Target target;
    if (name.empty())
        return target;
    const std::string programKey = std::string(kRoot) + "\\" + name;
    std::string currentVersion;
    // Without a CurrentVersion no further key can be named, so both fields stay empty.
    if (!readValue(programKey, "CurrentVersion", currentVersion) || currentVersion.empty())
        return target;

    const std::string versionKey = programKey + "\\" + currentVersion;
    std::string installPath;
    // The install path and the runtime folder are looked up independently, so a Target can hold a
    // runtime folder but no program.
    if (readValue(versionKey, "InstallPath", installPath) && !installPath.empty())
        target.program = installPath + "/" + name;
    std::string runtimeVersion;
    if (readValue(versionKey, "VeskCommon", runtimeVersion) && !runtimeVersion.empty())
        readValue(std::string(kRoot) + "\\VeskCommon\\" + runtimeVersion, "InstallPath", target.runtimeDir);
    return target;
}

tw::process::Environment rewriteEnvironment(const tw::process::Environment &env, const std::string &runtimeDir)
{
    // Here names are case-sensitive and a second spelling can exist beside PATH; the child
    // gets one PATH entry, made from the exact "PATH" one when there is one.
    size_t chosen = env.size();
    // chosen starts at env.size(), meaning none. The first PATH-like entry is taken, then replaced
    // by an exact "PATH=" one, where the search stops; {"Path=/w", "A=1", "PATH=/a"} ends with
    // chosen 2.
    for (size_t i = 0; i < env.size(); ++i) {
        if (isPathEntry(env[i]) && (chosen == env.size() || env[i].compare(0, 5, "PATH=") == 0)) {
            chosen = i;
            if (env[i].compare(0, 5, "PATH=") == 0)
                break;
        }
    }
    tw::process::Environment out;
    out.reserve(env.size());
    // Every PATH-like entry except the chosen one is dropped, so the child sees one PATH only.
    for (size_t i = 0; i < env.size(); ++i) {
        if (i == chosen)
            out.push_back("PATH=" + tw::process::prependPath(runtimeDir, env[i].substr(5)));
        else if (!isPathEntry(env[i]))
            out.push_back(env[i]);
    }
    return out;
}

int run(const std::vector<std::string> &args)
{
    const std::string self = tw::process::executablePath();
    if (self.empty()) {
        std::fputs("错误: GetModuleHandle 失败\n", stdout);
        return 1;
    }
    const std::string launcherDir = fs::path(self).parent_path().string();

    const std::string name = getProgramName(launcherDir);
    const Target target = resolveTarget(name);
    // A missing target ends the run with exit code 0 and a message on stderr.
    if (target.program.empty()) {
        std::fprintf(stderr, "Gatewick: no program to start for \"%s\" (%s/shellConfig.ini)\n", name.c_str(),
                     launcherDir.c_str());
        return 0;
    }

    const tw::process::Environment env = rewriteEnvironment(tw::process::currentEnvironment(), target.runtimeDir);
    tw::process::SpawnRequest request;
    request.program = target.program;
    // The program path and the first argument each stay one argument, whatever they hold.
    request.args = { target.program };
    // args[0] is the launcher's own path; only args[1] is forwarded, and any later arguments are
    // dropped.
    if (args.size() > 1)
        request.args.push_back(args[1]);
    // request keeps only a pointer, so env must outlive the spawn call.
    request.env = &env;
    std::string error;
    // A failed start is reported on stderr, but the exit code stays 0.
    if (tw::process::spawn(request, &error) < 0)
        std::fprintf(stderr, "Gatewick: cannot start %s: %s\n", target.program.c_str(), error.c_str());
    return 0;
}

} // namespace gatewick
