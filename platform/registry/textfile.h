#pragma once
// Internal helpers shared by the registry and the INI reader.

#include <string>
#include <vector>

namespace tw::detail {

bool equalsNoCase(const std::string &a, const std::string &b);
bool lessNoCase(const std::string &a, const std::string &b);
std::string trim(const std::string &s);
// Whole file split into lines (CR LF or LF); false when it cannot be opened.
bool readLines(const std::string &path, std::vector<std::string> &lines);
// Writes through a temporary file in the same folder and renames it over path.
bool writeLinesAtomically(const std::string &path, const std::vector<std::string> &lines);
// mkdir -p; true when the folder exists afterwards.
bool makePath(const std::string &dir);

// Holds an exclusive flock on a folder for the lifetime of the object, so concurrent
// read-modify-write cycles of files in it from several processes do not lose updates.
// Locking the folder itself leaves no lock files behind.
class FolderLock
{
public:
    explicit FolderLock(const std::string &dir);
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

private:
    int m_fd = -1;
};

} // namespace tw::detail
