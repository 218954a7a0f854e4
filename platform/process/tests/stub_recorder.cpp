// A stand-in program for start-up tests. Every start appends one record to "<own path>.record":
// the fields "BEGIN", "pid", <pid>, "ppid", <parent>, "sid", <session>, "pgid", <process group>,
// "cwd", <folder>, then "arg", <value> per argument and "env", <entry> per environment entry,
// then "END", each field ended by a NUL byte.
// It stays alive while "<own path>.stay" exists (at most 30 s), else it ends at once with code 3.
// Ending on its own (not by a signal), it appends its pid and a newline to "<own path>.ends".
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

extern char **environ;

static std::string ownPath()
{
    std::string buf(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    buf.resize(n > 0 ? size_t(n) : 0);
    return buf;
}

static void field(std::string &out, const std::string &text)
{
    out += text;
    out += '\0';
}

int main(int argc, char **argv)
{
    const std::string self = ownPath();
    std::string rec;
    field(rec, "BEGIN");
    field(rec, "pid");
    field(rec, std::to_string(getpid()));
    field(rec, "ppid");
    field(rec, std::to_string(getppid()));
    field(rec, "sid");
    field(rec, std::to_string(getsid(0)));
    field(rec, "pgid");
    field(rec, std::to_string(getpgrp()));
    std::string cwd(4096, '\0');
    field(rec, "cwd");
    field(rec, getcwd(cwd.data(), cwd.size()) ? std::string(cwd.c_str()) : std::string());
    for (int i = 0; i < argc; ++i) {
        field(rec, "arg");
        field(rec, argv[i]);
    }
    for (char **e = environ; e && *e; ++e) {
        field(rec, "env");
        field(rec, *e);
    }
    field(rec, "END");
    const int fd = open((self + ".record").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
        (void)!write(fd, rec.data(), rec.size());
        close(fd);
    }
    const std::string stay = self + ".stay";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (access(stay.c_str(), F_OK) == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int code = access(stay.c_str(), F_OK) == 0 ? 0 : 3;
    const int ends = open((self + ".ends").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (ends >= 0) {
        const std::string line = std::to_string(getpid()) + "\n";
        (void)!write(ends, line.data(), line.size());
        close(ends);
    }
    return code;
}
