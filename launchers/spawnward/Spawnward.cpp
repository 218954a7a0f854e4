/*
 * Starts an application from the newest usable version folder beside the loader. run takes the
 * application name from the arguments or from config.ini in the loader's folder, asks
 * findVersionFolders for prefix-named folders ordered by compareVersions, and walks them newest
 * first. For each folder that holds the application it copies the starting environment, puts the
 * runtime folder from getRuntimeDir in front of PATH when that folder exists, and starts the
 * program. A program still running after startAndSettle ends the walk; a missing program, a failed
 * start or any other result moves on to the next older folder.
 */
#include "Spawnward.h"

#include <tw/ini.h>
#include <tw/process.h>
#include <tw/registry.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace spawnward {

namespace {

const char *const kPcManagerKey = "SOFTWARE\\Veyra\\VeskPCManager";
const char *const kCommonKey = "SOFTWARE\\Veyra\\VeskCommon";

// Flushed after each write so a trace is out before the next child is started.
void debugOutput(const std::string &text)
{
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

// Only A to Z are folded, so matching ignores letter case for ASCII letters alone; any other byte,
// UTF-8 ones included, must match exactly.
char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(const std::string &a, const std::string &b)
{
    return a.size() == b.size()
           && std::equal(a.begin(), a.end(), b.begin(),
                         [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

bool startsWithIgnoringCase(const std::string &text, const std::string &prefix)
{
    // An empty prefix matches every name.
    return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// Integer value of a digit string, saturating instead of overflowing.
long long numberOf(const std::string &digits)
{
    long long v = 0;
    for (char c : digits) {
        // A non-digit ends the number, so "12a" gives 12 and an empty part gives 0.
        if (c < '0' || c > '9')
            break;
        v = v * 10 + (c - '0');
        // Checked after every digit, so v is at most INT_MAX before the next multiply and v*10+9
        // fits in long long; "99999999999" gives INT_MAX, so all parts that large compare equal.
        if (v > INT_MAX)
            return INT_MAX;
    }
    return v;
}

bool exists(const std::string &path)
{
    // The error_code overload reports errors such as a denied lookup as not existing instead of
    // throwing.
    std::error_code ec;
    return fs::exists(path, ec);
}

std::string moduleDir(const std::vector<std::string> &args)
{
    std::string exe = tw::process::executablePath();
    // Without a platform executable path, argv[0] is made absolute against the current folder,
    // which names the loader only when it was started by a path.
    if (exe.empty() && !args.empty())
        exe = fs::absolute(args.front()).string();
    return fs::path(exe).parent_path().string();
}

} // namespace

std::map<std::string, std::string> parseArguments(const std::vector<std::string> &args)
{
    std::map<std::string, std::string> map;
    if (args.empty())
        return map;
    // Inserted first, so a later argument with key this, as in --this=x, replaces it.
    map["this"] = args.front();
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string &arg = args[i];
        const size_t eq = arg.find('=');
        // An eq of 2 or less leaves no key after the two dropped characters: "=y", "-a=1" and
        // "--=x" are all skipped.
        if (eq == std::string::npos || eq <= 2)
            continue;
        // A value of blanks only becomes empty; trailing blanks and further = signs stay in the
        // value.
        const size_t valueStart = arg.find_first_not_of(' ', eq + 1);
        map[arg.substr(2, eq - 2)] = valueStart == std::string::npos ? std::string() : arg.substr(valueStart);
    }
    return map;
}

void splitString(const std::string &text, std::vector<std::string> &parts, const std::string &delimiter)
{
    // Parts are appended to what the caller passed in; nothing is cleared.
    if (delimiter.empty()) {
        if (!text.empty())
            parts.push_back(text);
        return;
    }
    size_t from = 0;
    for (size_t at = text.find(delimiter); at != std::string::npos; at = text.find(delimiter, from)) {
        parts.push_back(text.substr(from, at - from));
        from = at + delimiter.size();
    }
    // Drops only a final empty part: "1.0." gives 1 and 0, while "1..2" keeps its empty middle
    // part.
    if (from < text.size())
        parts.push_back(text.substr(from));
}

bool isAllDigits(const std::string &text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool compareVersions(const std::string &a, const std::string &b)
{
    std::vector<std::string> pa, pb;
    splitString(a, pa, ".");
    splitString(b, pb, ".");
    for (size_t i = 0; i < pa.size(); ++i) {
        const long long va = numberOf(pa[i]);
        const long long vb = i < pb.size() ? numberOf(pb[i]) : 0;
        if (va != vb)
            return va > vb;
    }
    return false;
}

VersionFolders findVersionFolders(const std::string &base, const std::string &prefix)
{
    VersionFolders folders;
    std::vector<std::string> names;
    if (DIR *d = ::opendir(base.c_str())) {
        while (dirent *e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != ".." && startsWithIgnoringCase(name, prefix))
                names.push_back(name);
        }
        ::closedir(d);
    }
    // The order a listing by name would give; of two equal versions the later name wins.
    std::sort(names.begin(), names.end());
    for (const std::string &name : names) {
        struct stat st {};
        // stat follows links, so a link to a folder is taken; plain files with a version name are
        // skipped.
        if (::stat((base + "/" + name).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue;
        const std::string version = name.substr(prefix.size());
        std::vector<std::string> parts;
        splitString(version, parts, ".");
        if (parts.size() == 4 && std::all_of(parts.begin(), parts.end(), isAllDigits))
            folders[version] = name;
    }
    return folders;
}

std::string getRuntimeDir(const std::string &folderName)
{
    using tw::registry::Hive;
    std::string commonVersion;
    for (const std::string &sub : tw::registry::subKeys(Hive::LocalMachine, kPcManagerKey)) {
        if (!equalsIgnoringCase("VeskPCManager_" + sub, folderName))
            continue;
        std::string value;
        // A matching subkey with an empty or unreadable value does not stop the search; the first
        // non-empty one does.
        if (tw::registry::readString(Hive::LocalMachine, std::string(kPcManagerKey) + "\\" + sub,
                                     "VeskCommon", value)
            && !value.empty()) {
            commonVersion = value;
            break;
        }
    }
    if (commonVersion.empty())
        return {};
    std::string installPath;
    // The return value is not checked; a failed read leaves installPath empty, which the next test
    // catches.
    tw::registry::readString(Hive::LocalMachine, kCommonKey, "InstallPath", installPath);
    // Without an install path the name alone would point below the file-system root.
    if (installPath.empty())
        return {};
    // InstallPath /opt/common and value rt-7 give /opt/common/rt-7.
    return installPath + "/" + commonVersion;
}

int run(const std::vector<std::string> &args)
{
    const std::string loaderDir = moduleDir(args);
    std::map<std::string, std::string> arguments = parseArguments(args);

    std::string appName;
    // Presence, not emptiness, decides: --appName= gives an empty name and exit code 1 without
    // reading config.ini.
    if (arguments.count("appName"))
        appName = arguments["appName"];
    else
        appName = tw::ini::readString(loaderDir + "/config.ini", "appConfig", "appName", "");
    if (appName.empty())
        return 1;

    std::setlocale(LC_ALL, "");

    // operator[] gives empty strings for absent keys; an empty prefix lets every four-part numeric
    // folder name qualify.
    const std::string prefix = arguments["prefix"];
    const std::string appBaseDir = arguments["appBaseDir"];
    const std::string appCmdline = arguments["appCmdline"];

    // No PATH at all reads as an empty one.
    const char *pathValue = std::getenv("PATH");
    const std::string startPath = pathValue ? pathValue : "";
    const tw::process::Environment startEnv = tw::process::currentEnvironment();

    const std::string baseDir = appBaseDir.empty() ? loaderDir : loaderDir + "/" + appBaseDir;

    for (const auto &entry : findVersionFolders(baseDir, prefix)) {
        const std::string &folder = entry.second;
        const std::string appPath = baseDir + "/" + folder + "/" + appName;
        if (!exists(appPath)) {
            debugOutput(appPath + " is not exist\r\n");
            continue;
        }

        // Every candidate starts from the environment this loader was given, so a runtime
        // folder set for a failed newer version never stays in front of an older one.
        tw::process::Environment env = startEnv;
        const std::string runtime = getRuntimeDir(folder);
        if (!runtime.empty() && exists(runtime))
            tw::process::setEnvValue(env, "PATH", tw::process::prependPath(runtime, startPath));

        tw::process::SpawnRequest request;
        request.program = appPath;
        request.args = tw::process::splitCommandLine(appCmdline);
        request.env = &env;
        const tw::process::StartResult result = tw::process::startAndSettle(request);
        if (result == tw::process::StartResult::Failed) {
            debugOutput(appPath + " CreateProcess error\r\n");
            continue;
        }
        // Any result other than Failed and Running also falls through to the next folder.
        if (result == tw::process::StartResult::Running)
            break;
    }
    // 0 even when no folder produced a running program.
    return 0;
}

} // namespace spawnward
