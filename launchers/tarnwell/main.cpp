// Tarnwell: the start executable. Starts Corvane from its own folder; when that is missing
// or does not stay up, hands the start to the loader Spawnward in the parent folder.
#include <tw/process.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Trace output goes to standard error, where Windows has a debugger's output.
void debugOutput(const std::string &text)
{
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

std::string getAppDir()
{
    const std::string exe = tw::process::executablePath();
    return exe.empty() ? std::string() : fs::path(exe).parent_path().string();
}

bool exists(const std::string &path)
{
    std::error_code ec;
    return fs::exists(path, ec);
}

// Starts the program and gives it the settle time; true when it is still running then.
// The wait is bounded: a child that never settles still counts as running afterwards.
bool startProcess(const std::string &appPath, const std::string &commandLine)
{
    tw::process::SpawnRequest request;
    request.program = appPath;
    request.args = tw::process::splitCommandLine(commandLine);
    std::string error;
    const tw::process::StartResult result = tw::process::startAndSettle(request, &error);
    if (result == tw::process::StartResult::Failed) {
        debugOutput("cmdline" + commandLine + " false \r\n");
        debugOutput("CreateProcess(" + appPath + ")" + " false \r\n");
        return false;
    }
    return result == tw::process::StartResult::Running;
}

} // namespace

extern "C" {
// The file description its version resource carries.
__attribute__((used)) const char tw_file_description[] = "Tarnwell加载服务";
}

int main()
{
    const std::string appDir = getAppDir();
    if (appDir.empty()) {
        debugOutput("cannot read the program's own path false \r\n");
        return 1;
    }

    const fs::path dir(appDir);
    const std::string appExe = (dir / "Corvane").string();
    fs::path base = dir;
    if (base.has_parent_path())
        base = base.parent_path();
    const std::string loaderExe = (base / "Spawnward").string();

    debugOutput(appDir + " strAppDir \r\n");
    debugOutput(appExe + " appexe.wstring()\r\n");
    debugOutput(loaderExe + " shellexe.wstring()\r\n");

    if (exists(appExe) && startProcess(appExe, std::string()))
        return 0;

    if (exists(loaderExe)) {
        tw::process::SpawnRequest request;
        request.program = loaderExe;
        request.args = { loaderExe, "--appName=Corvane", "--prefix=Tarnwell_V" };
        request.workDir = base.string();
        // Started and left to itself: whether the loader comes up is not looked at.
        tw::process::spawn(request);
        return 0;
    }
    return 1;
}
