#pragma once
// Deleting files and folder trees relative to open folders, so that a folder renamed away and
// replaced by a link while the walk runs is never followed: below the folder a walk starts
// from, every folder is opened without following a link, listed from its descriptor and
// emptied with unlinkat. Names are bytes; paths of any length are reached component by
// component. Qt-free, so that the registry layer uses it too.

#include <functional>
#include <string>
#include <vector>

namespace tw::filetree {

// One open descriptor, closed with the object.
class Fd
{
public:
    Fd() = default;
    explicit Fd(int fd) : m_nFd(fd) {}
    Fd(Fd &&other) noexcept : m_nFd(other.release()) {}
    Fd &operator=(Fd &&other) noexcept;
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd();

    int get() const { return m_nFd; }
    bool valid() const { return m_nFd >= 0; }
    int release();

private:
    int m_nFd = -1;
};

// The path cleaned as text, before the file system sees it: repeated "/" made one, "."
// dropped, each ".." dropped with the name before it (at the root it stays the root), trailing
// "/" dropped. So "link/.", "link/sub/.." and "link//" all name "link". "" and "." give ".".
std::string cleanPath(const std::string &path);

// Opens the folder at `path` (absolute, or relative to the working folder), following links on
// the way and at its end, one component at a time. `listable`: open for reading its entries;
// else only as a place to work from (O_PATH). Invalid with errno set on failure.
Fd openFolder(const std::string &path, bool listable);
// Opens the folder holding the last component of `path`, following links, and gives that
// component in `name` ("" for "/" and "."). `path` is as cleanPath() gives it, or any path whose
// last component is a plain name. Invalid with errno set on failure.
Fd openParent(const std::string &path, std::string &name);

enum class Kind { File, Folder, Link, Other };
struct Entry
{
    std::string name;
    Kind kind; // of the entry itself, a link not followed
};

enum class Listing {
    // What a default directory listing shows: neither hidden names (a leading ".") nor
    // sockets, FIFOs, devices or links that lead nowhere.
    Shown,
    // Every entry but "." and "..".
    Everything,
};
// Orders a listing; the order entries were read in when none is given (ties keep that order).
using Order = std::function<bool(const std::string &, const std::string &)>;

// The entries of the open folder. Empty, with errno set, when it cannot be read.
std::vector<Entry> list(int folder, Listing which, const Order &order = Order());

// Removes everything `which` lists below the open folder, depth first: files and links with
// unlinkat, folders opened without following a link (a name that became a link is removed as
// a link, one that became anything else is left), emptied and removed. The folder itself stays.
// A folder moved out from under the walk ends it. True when every entry listed was removed.
bool removeContents(int folder, Listing which, const Order &order = Order());

// What removeTree() found and did.
enum class Outcome {
    Missing,     // nothing of that name
    Removed,     // the folder and what `which` lists in it
    NotRemoved,  // a folder that stayed (an entry left in it, no right to remove it)
    LinkRemoved, // a link, removed as a link
    NotAFolder,  // a file or other entry, left
    Failed,      // cannot be looked at or removed; errno says why
};
// Removes the folder `name` in the open folder `parent` with everything listed in it. The name is
// opened without following a link: a link is removed as a link.
Outcome removeTree(int parent, const std::string &name, Listing which, const Order &order = Order());

} // namespace tw::filetree
