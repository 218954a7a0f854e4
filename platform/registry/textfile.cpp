/*
 * Text and file helpers shared by the registry and the INI code: ASCII-only case-insensitive
 * comparison and ordering, trimming, reading a file as lines, and rewriting a file through a
 * synced temporary file and a rename. makePath creates missing folders one level at a time, and
 * FolderLock holds an exclusive flock on a folder while it lives, to be kept around a readLines /
 * writeLinesAtomically cycle.
 */
#include "textfile.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

namespace tw::detail {

// Only ASCII letters are folded, so UTF-8 names match only byte for byte.
static char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool equalsNoCase(const std::string &a, const std::string &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

// Compares folded bytes, and the shorter string comes first on a common prefix. For example, "Ab"
// < "abc", and "beta" < "Gamma" because 'b' < 'g'.
bool lessNoCase(const std::string &a, const std::string &b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const char x = lowerAscii(a[i]), y = lowerAscii(b[i]);
        if (x != y)
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    return a.size() < b.size();
}

// Only space, tab, CR and LF count as blanks. An all-blank string gives "".
std::string trim(const std::string &s)
{
    const char *ws = " \t\r\n";
    const auto b = s.find_first_not_of(ws);
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

// Appends to lines without clearing it. An empty file gives no lines and true; a last line without
// a line feed is still returned.
bool readLines(const std::string &path, std::vector<std::string> &lines)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return true;
}

bool writeLinesAtomically(const std::string &path, const std::vector<std::string> &lines)
{
    // Beside the target, so the rename stays within one file system.
    const std::string tmp = path + ".tmp." + std::to_string(::getpid());
    // Every line, the last included, ends with LF. An empty vector writes an empty file.
    std::string text;
    for (const auto &l : lines)
        text += l + '\n';
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool ok = true;
    // Loops over partial writes and retries after EINTR. A zero-byte write counts as failure, so
    // the loop cannot spin.
    for (size_t done = 0; ok && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n > 0)
            done += size_t(n);
        else if (n == 0 || errno != EINTR)
            ok = false;
    }
    // On disk before the rename: after a power cut the name holds the old or the new values,
    // never an empty file.
    ok = ::fsync(fd) == 0 && ok;
    // The call comes before "&& ok", so close always runs even after a failed write or fsync, and
    // the descriptor never leaks.
    ok = ::close(fd) == 0 && ok;
    // On any failure the temporary file is removed and the old file stays as it was.
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    // The rename itself is kept by the folder.
    const auto slash = path.find_last_of('/');
    // "/a/b.ini" gives "/a", "/b.ini" gives "/" (slash at 0), and "b.ini" gives ".".
    const std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failing to open or sync the folder does not change the result.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool makePath(const std::string &dir)
{
    if (dir.empty())
        return false;
    struct stat st {};
    // An existing non-folder at dir gives false.
    if (::stat(dir.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const auto slash = dir.find_last_of('/');
    // Parents first; slash > 0 stops the recursion before an empty path at the root.
    if (slash != std::string::npos && slash > 0 && !makePath(dir.substr(0, slash)))
        return false;
    // EEXIST is tolerated when another process creates the folder in between, and the final stat
    // confirms it is a folder.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// If the folder cannot be opened, or flock fails other than by EINTR, the object holds no lock and
// reports nothing.
FolderLock::FolderLock(const std::string &dir)
{
    m_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd >= 0) {
        while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
}

FolderLock::~FolderLock()
{
    if (m_fd >= 0)
        ::close(m_fd);  // closing releases the lock
}

} // namespace tw::detail
