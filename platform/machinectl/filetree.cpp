#include "tw/filetree.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tw::filetree {

Fd &Fd::operator=(Fd &&other) noexcept
{
    if (this != &other) {
        if (m_nFd >= 0)
            ::close(m_nFd);
        m_nFd = other.release();
    }
    return *this;
}

Fd::~Fd()
{
    if (m_nFd >= 0)
        ::close(m_nFd);
}

int Fd::release()
{
    const int fd = m_nFd;
    m_nFd = -1;
    return fd;
}

namespace {

std::vector<std::string> components(const std::string &path)
{
    std::vector<std::string> parts;
    std::string::size_type at = 0;
    while (at <= path.size()) {
        std::string::size_type end = path.find('/', at);
        if (end == std::string::npos)
            end = path.size();
        if (end > at)
            parts.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

FolderId idOf(const struct stat &st)
{
    return FolderId{st.st_dev, st.st_ino};
}

bool idOf(int fd, FolderId &id)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    id = idOf(st);
    return true;
}

// The root of this process, looked up each time: a chroot changes it.
bool rootId(FolderId &id)
{
    struct stat st {};
    if (::stat("/", &st) != 0)
        return false;
    id = idOf(st);
    return true;
}

} // namespace

bool operator==(const FolderId &a, const FolderId &b)
{
    return a.dev == b.dev && a.ino == b.ino;
}

std::string cleanPath(const std::string &path)
{
    const bool absolute = !path.empty() && path.front() == '/';
    std::vector<std::string> kept;
    for (std::string &part : components(path)) {
        if (part == ".")
            continue;
        if (part == "..") {
            if (!kept.empty() && kept.back() != "..")
                kept.pop_back();
            else if (!absolute)
                kept.push_back(part); // above a relative start, ".." stays
            continue;
        }
        kept.push_back(std::move(part));
    }
    std::string out = absolute ? "/" : "";
    for (size_t i = 0; i < kept.size(); ++i) {
        if (i > 0)
            out += '/';
        out += kept[i];
    }
    return out.empty() ? "." : out;
}

Fd openFolder(const std::string &path, bool listable)
{
    const int lastFlags = (listable ? O_RDONLY : O_PATH) | O_DIRECTORY | O_CLOEXEC;
    const bool absolute = !path.empty() && path.front() == '/';
    std::vector<std::string> parts = components(path);
    parts.erase(std::remove(parts.begin(), parts.end(), std::string(".")), parts.end());
    if (parts.empty())
        return Fd(::open(absolute ? "/" : ".", lastFlags));
    // One component at a time: a path longer than PATH_MAX is still reached.
    Fd current(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (size_t i = 0; i < parts.size() && current.valid(); ++i) {
        const bool last = i + 1 == parts.size();
        current = Fd(::openat(current.get(), parts[i].c_str(),
                              last ? lastFlags : O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    return current;
}

namespace {

// The name under which `folder` holds the folder `id`; "" when it holds none.
std::string nameIn(int folder, const FolderId &id)
{
    for (const Entry &entry : list(folder, Listing::Everything)) {
        struct stat st {};
        if (entry.kind == Kind::Folder && ::fstatat(folder, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISDIR(st.st_mode) && idOf(st) == id)
            return entry.name;
    }
    return std::string();
}

// Whether the open folder holds nothing but "." and "..": read up to its first other entry.
bool holdsNothing(int folder)
{
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool empty = true;
    while (const dirent *e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
            empty = false;
            break;
        }
    }
    ::closedir(dir);
    return empty;
}

bool record(int fd, const std::string &name, std::vector<Step> *way)
{
    if (!way)
        return true;
    Step step;
    step.name = name;
    if (!idOf(fd, step.id))
        return false;
    way->push_back(std::move(step));
    return true;
}

} // namespace

Fd openParent(const std::string &path, std::string &name, std::vector<Step> *way)
{
    name.clear();
    if (way)
        way->clear();
    const bool absolute = !path.empty() && path.front() == '/';
    std::vector<std::string> parts = components(path);
    parts.erase(std::remove(parts.begin(), parts.end(), std::string(".")), parts.end());
    std::string last;
    if (!parts.empty() && parts.back() != "..") {
        last = parts.back();
        parts.pop_back();
    }
    // One component at a time from the root or the working folder itself: a path longer than
    // PATH_MAX is still reached, and a relative one never depends on the working folder's name.
    Fd current(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!current.valid() || !record(current.get(), std::string(), way))
        return Fd();
    for (const std::string &part : parts) {
        current = Fd(::openat(current.get(), part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!current.valid() || !record(current.get(), part == ".." ? std::string() : part, way))
            return Fd();
    }
    if (!last.empty()) {
        name = last;
        return current;
    }
    // The path ends at a folder it does not name: find that folder in the one above it.
    FolderId id;
    FolderId upId;
    Fd up(::openat(current.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!idOf(current.get(), id) || !up.valid() || !idOf(up.get(), upId))
        return Fd();
    if (upId == id)
        return current; // the root, its own parent
    name = nameIn(up.get(), id);
    if (name.empty()) {
        errno = ESTALE;
        return Fd();
    }
    if (way)
        *way = {Step{upId, std::string()}};
    return up;
}

bool isRoot(int folder)
{
    FolderId id;
    FolderId root;
    return idOf(folder, id) && rootId(root) && id == root;
}

std::vector<Entry> list(int folder, Listing which, const Order &order)
{
    std::vector<Entry> entries;
    // A descriptor of its own, so the listing neither needs nor moves the caller's.
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return entries;
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return entries;
    }
    for (;;) {
        errno = 0;
        const dirent *e = ::readdir(dir);
        if (!e)
            break;
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        if (which == Listing::Shown && name.front() == '.')
            continue;
        struct stat st {};
        if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // gone since it was read
        Kind kind = Kind::Other;
        if (S_ISREG(st.st_mode))
            kind = Kind::File;
        else if (S_ISDIR(st.st_mode))
            kind = Kind::Folder;
        else if (S_ISLNK(st.st_mode))
            kind = Kind::Link;
        if (which == Listing::Shown) {
            if (kind == Kind::Other)
                continue;
            struct stat target {};
            if (kind == Kind::Link && ::fstatat(folder, name.c_str(), &target, 0) != 0)
                continue; // leads nowhere
        }
        entries.push_back({name, kind});
    }
    const int error = errno;
    ::closedir(dir);
    if (order) {
        std::stable_sort(entries.begin(), entries.end(),
                         [&order](const Entry &a, const Entry &b) { return order(a.name, b.name); });
    }
    errno = error;
    return entries;
}

namespace {

// Folders below this depth are not kept open while the walk is deeper still: each is found
// again through ".." of its child and checked to be the same folder, so a deep tree needs few
// descriptors.
constexpr size_t kOpenLevels = 32;

struct Frame
{
    Fd owner;         // invalid for the caller's folder and while closed
    int fd = -1;
    FolderId id;
    std::string name;  // in its parent
    std::vector<Entry> entries;
    size_t next = 0;
};

// Removes `name` from `folder` when it still names the folder `id`.
bool removeFolderNamed(int folder, const std::string &name, const FolderId &id)
{
    struct stat now {};
    if (::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (!S_ISDIR(now.st_mode) || !(idOf(now) == id)) {
        errno = EBUSY; // exchanged for something else meanwhile
        return false;
    }
    return ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0;
}

// An entry listed as a folder could not be opened as one: a link is removed as a link.
bool removeIfLink(int folder, const std::string &name)
{
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISLNK(st.st_mode))
        return false;
    return ::unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT;
}

} // namespace

bool removeContents(int folder, Listing which, const Order &order)
{
    std::vector<Frame> stack(1);
    stack.back().fd = folder;
    FolderId root;
    if (!idOf(folder, stack.back().id) || !rootId(root))
        return false;
    if (stack.back().id == root) {
        errno = EPERM;
        return false;
    }
    stack.back().entries = list(folder, which, order);
    bool all = true;
    while (true) {
        Frame &frame = stack.back();
        if (frame.next < frame.entries.size()) {
            const Entry entry = frame.entries[frame.next++];
            const char *name = entry.name.c_str();
            if (entry.kind != Kind::Folder) {
                if (::unlinkat(frame.fd, name, 0) != 0 && errno != ENOENT)
                    all = false;
                continue;
            }
            Fd child(::openat(frame.fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!child.valid()) {
                if (errno == ENOENT)
                    continue;
                if ((errno == ELOOP || errno == ENOTDIR) && removeIfLink(frame.fd, entry.name))
                    continue;
                all = false;
                continue;
            }
            Frame next;
            if (!idOf(child.get(), next.id) || next.id == root) {
                all = false; // the root mounted below itself: never emptied
                continue;
            }
            next.fd = child.get();
            next.owner = std::move(child);
            next.name = entry.name;
            next.entries = list(next.fd, which, order);
            if (stack.size() > kOpenLevels && frame.owner.valid()) {
                frame.owner = Fd();
                frame.fd = -1;
            }
            stack.push_back(std::move(next));
            continue;
        }
        if (stack.size() == 1)
            break;
        Frame done = std::move(stack.back());
        stack.pop_back();
        Frame &parent = stack.back();
        if (parent.fd < 0) {
            Fd up(::openat(done.fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            FolderId upId;
            if (!up.valid() || !idOf(up.get(), upId) || !(upId == parent.id))
                return false; // moved out from under the walk: what is above it now is not ours
            parent.fd = up.get();
            parent.owner = std::move(up);
        }
        if (!removeFolderNamed(parent.fd, done.name, done.id))
            all = false;
    }
    return all;
}

Outcome removeTree(int parent, const std::string &name, Listing which, const Order &order)
{
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
        errno = EINVAL;
        return Outcome::Failed;
    }
    Fd top(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!top.valid()) {
        const int error = errno;
        if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT ? Outcome::Missing : Outcome::Failed;
        if (S_ISLNK(st.st_mode)) {
            if (::unlinkat(parent, name.c_str(), 0) == 0)
                return Outcome::LinkRemoved;
            return errno == ENOENT ? Outcome::Missing : Outcome::Failed;
        }
        if (!S_ISDIR(st.st_mode))
            return Outcome::NotAFolder;
        // A folder that cannot be read goes when it is empty.
        if (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0)
            return Outcome::Removed;
        errno = error;
        return Outcome::NotRemoved;
    }
    if (isRoot(top.get())) {
        errno = EPERM;
        return Outcome::Root;
    }
    removeContents(top.get(), which, order);
    FolderId id;
    if (!idOf(top.get(), id))
        return Outcome::Failed;
    top = Fd();
    return removeFolderNamed(parent, name, id) ? Outcome::Removed : Outcome::NotRemoved;
}

void removeEmptyFolders(int folder, const std::vector<Step> &way)
{
    if (way.empty())
        return;
    // A descriptor of its own, so the walk up neither needs nor moves the caller's.
    Fd current(::openat(folder, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    FolderId id;
    if (!current.valid() || !idOf(current.get(), id) || !(id == way.back().id))
        return;
    size_t at = way.size() - 1; // where `current` is on the way, while it is on it
    bool onWay = true;
    for (;;) {
        Fd up(::openat(current.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        FolderId upId;
        if (!up.valid() || !idOf(up.get(), upId) || upId == id)
            return; // the root: nothing above it
        std::string name;
        if (onWay && at > 0 && !way[at].name.empty()) {
            if (!(upId == way[at - 1].id))
                return; // moved: what is above it now is not where the path came down
            name = way[at].name;
            --at;
        } else {
            // Where the way started, or reached through "..": no name the path gave, so the
            // folder above is searched for it, and only for a folder that can go.
            onWay = false;
            if (!holdsNothing(current.get()))
                return;
            name = nameIn(up.get(), id);
            if (name.empty())
                return;
        }
        if (!removeFolderNamed(up.get(), name, id))
            return; // not empty, or its name now leads elsewhere
        current = std::move(up);
        id = upId;
    }
}

} // namespace tw::filetree
