#include "tw/filetree.h"

#include <algorithm>
#include <cerrno>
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

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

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

Fd openParent(const std::string &path, std::string &name)
{
    name.clear();
    if (path == "/" || path == "." || path.empty())
        return openFolder(path.empty() ? "." : path, false);
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) {
        name = path;
        return openFolder(".", false);
    }
    name = path.substr(slash + 1);
    return openFolder(slash == 0 ? std::string("/") : path.substr(0, slash), false);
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
    struct stat id {}; // the folder's device and inode
    std::string name;  // in its parent
    std::vector<Entry> entries;
    size_t next = 0;
};

// Removes `name` from `folder` when it still names the folder `id`.
bool removeFolderNamed(int folder, const std::string &name, const struct stat &id)
{
    struct stat now {};
    if (::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (!S_ISDIR(now.st_mode) || !sameFile(now, id)) {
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
    if (::fstat(folder, &stack.back().id) != 0)
        return false;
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
            if (::fstat(child.get(), &next.id) != 0) {
                all = false;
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
            struct stat st {};
            if (!up.valid() || ::fstat(up.get(), &st) != 0 || !sameFile(st, parent.id))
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
    removeContents(top.get(), which, order);
    if (::fstat(top.get(), &st) != 0)
        return Outcome::Failed;
    top = Fd();
    return removeFolderNamed(parent, name, st) ? Outcome::Removed : Outcome::NotRemoved;
}

} // namespace tw::filetree
