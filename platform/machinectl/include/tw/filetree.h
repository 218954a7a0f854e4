#pragma once
// Deleting files and folder trees relative to open folders, so that a folder renamed away and
// replaced by a link while the walk runs is never followed: below the folder a walk starts
// from, every folder is opened without following a link, listed from its descriptor and
// emptied with unlinkat. Names are bytes; paths of any length are reached component by
// component. Qt-free, so that the registry layer uses it too.

#include <functional>
#include <string>
#include <sys/types.h>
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
// Where a folder is: its device and inode.
struct FolderId
{
    dev_t dev = 0;
    ino_t ino = 0;
};
bool operator==(const FolderId &a, const FolderId &b);
// A folder passed on the way down a path: where it is and the name it was opened by in the folder
// before it ("" where the way starts, and for a folder reached through "..").
struct Step
{
    FolderId id;
    std::string name;
};

// Opens the folder holding the last component of `path`, following links, and gives that
// component in `name`. `path` is as cleanPath() gives it; a relative one starts at the working
// folder itself (never at its path text), so it works when that folder has been removed or its
// path is too long to be named. A path that ends at a folder without naming it ("." or a run of
// "..") is named as that folder's entry in the folder above it; `name` is "" only for the root.
// `way`, when given, gets the folders opened on the way down, the start first and the folder
// given back last. Invalid with errno set on failure; ESTALE when the folder a path ends at is in
// no folder any more (a removed working folder).
Fd openParent(const std::string &path, std::string &name, std::vector<Step> *way = nullptr);

// Whether the open folder is the root ("/") of this process, however it was reached.
bool isRoot(int folder);

// After an entry of `folder` was removed: removes `folder` when it is left empty, then the folder
// above it, and so on, each reached through ".." of the one below. `way` is what openParent() gave
// with `folder`: a folder above one it named must be the folder the way came down through, and
// the name must still lead to the folder below; where either no longer holds, removal stops.
// Above where the way started (or a folder reached through ".."), the name is the entry of the
// folder above that is the folder below. The root is never removed.
void removeEmptyFolders(int folder, const std::vector<Step> &way);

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
// A folder moved out from under the walk ends it. The root is never emptied (false, EPERM), nor
// a folder in the walk that is the root mounted again. True when every entry listed was removed.
bool removeContents(int folder, Listing which, const Order &order = Order());

// What removeTree() found and did.
enum class Outcome {
    Missing,     // nothing of that name
    Removed,     // the folder and what `which` lists in it
    NotRemoved,  // a folder that stayed (an entry left in it, no right to remove it)
    LinkRemoved, // a link, removed as a link
    NotAFolder,  // a file or other entry, left
    Failed,      // cannot be looked at or removed; errno says why
    Root,        // the root of the process, left as it is
};
// Removes the folder `name` in the open folder `parent` with everything listed in it. The name is
// opened without following a link: a link is removed as a link.
Outcome removeTree(int parent, const std::string &name, Listing which, const Order &order = Order());

} // namespace tw::filetree
