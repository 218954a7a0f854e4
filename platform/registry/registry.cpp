/*
 * Maps registry keys onto folders below rootFolder()/<hive>. keyFolder turns a key path into a
 * folder, matching each component without regard to case and optionally creating missing ones.
 * Values live in that folder's values.ini: load parses them into an ordered list, the writers
 * change that list under a FolderLock and save rewrites the whole file. Reads take no lock and
 * rely on the writers replacing the file atomically. deleteKey removes a key's folder tree with
 * filetree, starting from an open parent folder.
 */
#include "tw/registry.h"

#include "textfile.h"

#include <tw/filetree.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

// Each key is a folder; its values live in "values.ini" in that folder:
//   [Values]
//   Name=data
// In names "\", "=", line breaks and a leading ";", "#" or "[" are escaped with "\"; in data
// only "\" and line breaks are. Blanks around a name are not significant (hand-edited files).

namespace tw::registry {
namespace {

const char *const kValuesFile = "values.ini";
const char *const kSection = "[Values]";

const char *hiveFolder(Hive h)
{
    return h == Hive::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

bool isDir(const std::string &p)
{
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Returns names in readdir order, without "." and "..". With dirsOnly, each name is checked with
// stat, so a link to a folder counts as a subkey.
std::vector<std::string> entries(const std::string &dir, bool dirsOnly)
{
    std::vector<std::string> out;
    DIR *d = ::opendir(dir.c_str());
    if (!d)
        return out;
    while (dirent *e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        if (dirsOnly && !isDir(dir + "/" + name))
            continue;
        out.push_back(name);
    }
    ::closedir(d);
    return out;
}

// Both '\' and '/' separate components, and runs of separators add no empty parts, so "A\\\\B/"
// gives {A, B}. An embedded NUL, "." or ".." fails the whole key.
bool splitKey(const std::string &key, std::vector<std::string> &parts)
{
    std::string cur;
    auto flush = [&]() -> bool {
        if (cur.empty())
            return true;
        if (cur == "." || cur == "..")
            return false;
        parts.push_back(cur);
        cur.clear();
        return true;
    };
    for (char c : key) {
        if (c == '\\' || c == '/') {
            if (!flush())
                return false;
        } else if (c == '\0') {
            return false;
        } else {
            cur += c;
        }
    }
    return flush();
}

// Resolves the key folder, matching each component case-insensitively. With create, missing
// components are made with the caller's spelling.
bool keyFolder(Hive hive, const std::string &key, bool create, std::string &out)
{
    std::vector<std::string> parts;
    if (!splitKey(key, parts))
        return false;
    // With create, the hive folder is made first so that the component scan has a folder to list.
    std::string dir = rootFolder() + "/" + hiveFolder(hive);
    if (create && !detail::makePath(dir))
        return false;
    for (const auto &p : parts) {
        std::string next = dir + "/" + p;
        // The exact spelling is tried first. The folder is listed only on a miss, and among
        // several case variants the first in readdir order wins.
        if (!isDir(next)) {
            bool found = false;
            for (const auto &e : entries(dir, true)) {
                if (detail::equalsNoCase(e, p)) {
                    next = dir + "/" + e;
                    found = true;
                    break;
                }
            }
            if (!found) {
                if (!create || !detail::makePath(next))
                    return false;
            }
        }
        dir = next;
    }
    // An empty key resolves to the hive folder itself. Without create, this check fails when the
    // hive folder does not exist.
    if (!isDir(dir))
        return false;
    out = dir;
    return true;
}

// Names escape '=' everywhere and ';', '#' or '[' only in the first position. ";a=b" becomes
// \;a\=b as a name, but stays ;a=b as data.
std::string escape(const std::string &s, bool name)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (name && (c == '=' || (i == 0 && (c == ';' || c == '#' || c == '['))))
            (out += '\\') += c;
        else
            out += c;
    }
    return out;
}

// "\n" and "\r" turn back into line breaks, and any other escaped character stands for itself. A
// lone trailing backslash is kept.
std::string unescape(const std::string &s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            const char n = s[++i];
            out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else {
            out += s[i];
        }
    }
    return out;
}

struct Value
{
    std::string name, data;
};

// Splits "name=data" at the first unescaped '='.
bool parseLine(const std::string &line, Value &v)
{
    // A name escaped as \; starts with a backslash, so this test does not mistake it for a
    // comment.
    const std::string t = detail::trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#' || t[0] == '[')
        return false;
    // The scan runs over the untrimmed line and skips the character after each backslash, so an
    // escaped '=' never splits the line.
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\') {
            ++i;
        } else if (line[i] == '=') {
            v.name = unescape(detail::trim(line.substr(0, i)));
            // The data is not trimmed: blanks after '=' belong to the value.
            v.data = unescape(line.substr(i + 1));
            return true;
        }
    }
    return false;
}

std::vector<Value> load(const std::string &dir)
{
    std::vector<std::string> lines;
    std::vector<Value> values;
    if (!detail::readLines(dir + "/" + kValuesFile, lines))
        return values;
    bool inSection = false;
    for (const auto &l : lines) {
        const std::string t = detail::trim(l);
        // The whole trimmed line must equal "[Values]" without regard to case. Every other header
        // turns the section off.
        if (!t.empty() && t[0] == '[') {
            inSection = detail::equalsNoCase(t, kSection);
            continue;
        }
        Value v;
        if (inSection && parseLine(l, v)) {
            // Names equal without regard to case merge: the first position is kept with the last
            // data.
            auto same = [&](const Value &o) { return detail::equalsNoCase(o.name, v.name); };
            auto it = std::find_if(values.begin(), values.end(), same);
            if (it != values.end())
                it->data = v.data;  // a later duplicate wins
            else
                values.push_back(v);
        }
    }
    return values;
}

bool save(const std::string &dir, const std::vector<Value> &values)
{
    // The file is rebuilt from the value list alone, so hand-added comments and other sections are
    // lost on every write.
    std::vector<std::string> lines{kSection};
    for (const auto &v : values)
        lines.push_back(escape(v.name, true) + "=" + escape(v.data, false));
    return detail::writeLinesAtomically(dir + "/" + kValuesFile, lines);
}

} // namespace

std::string rootFolder()
{
    if (const char *r = std::getenv("TARNWELL_REGISTRY_ROOT"); r && *r)
        return r;
    std::string base;
    if (const char *x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        base = x;
    else if (const char *h = std::getenv("HOME"); h && *h)
        base = std::string(h) + "/.config";
    else
        base = "/tmp";
    // When neither variable is set, the root falls back to /tmp/Veyra/registry.
    return base + "/Veyra/registry";
}

bool readString(Hive hive, const std::string &key, const std::string &valueName, std::string &out)
{
    std::string dir;
    if (!keyFolder(hive, key, false, dir))
        return false;
    for (const auto &v : load(dir)) {
        if (detail::equalsNoCase(v.name, valueName)) {
            out = v.data;
            return true;
        }
    }
    return false;
}

bool writeString(Hive hive, const std::string &key, const std::string &valueName, const std::string &data)
{
    std::string dir;
    if (!keyFolder(hive, key, true, dir))
        return false;
    detail::FolderLock lock(dir);
    auto values = load(dir);
    auto it = std::find_if(values.begin(), values.end(),
                           [&](const Value &v) { return detail::equalsNoCase(v.name, valueName); });
    // An existing value keeps its place and its first spelling, which gives valueNames its
    // first-written order.
    if (it != values.end())
        it->data = data;
    else
        values.push_back({valueName, data});
    return save(dir, values);
}

bool deleteValue(Hive hive, const std::string &key, const std::string &valueName)
{
    std::string dir;
    if (!keyFolder(hive, key, false, dir))
        return false;
    detail::FolderLock lock(dir);
    auto values = load(dir);
    auto it = std::find_if(values.begin(), values.end(),
                           [&](const Value &v) { return detail::equalsNoCase(v.name, valueName); });
    if (it == values.end())
        return false;
    values.erase(it);
    return save(dir, values);
}

bool deleteKey(Hive hive, const std::string &key)
{
    std::vector<std::string> parts;
    if (!splitKey(key, parts))
        return false;
    // An empty key would resolve to the hive folder, so it is refused.
    if (parts.empty())
        return false;
    std::string dir;
    // A key that cannot be resolved, or never existed, already counts as deleted.
    if (!keyFolder(hive, key, false, dir))
        return true;
    // The key's tree is walked from open folders: a key that is a link goes as a link, and a
    // subkey swapped for a link meanwhile is removed as one, never followed.
    // The key folder's path ends in a key name (never "." or ".."); above it, the path is the
    // file system's, ".." included, as the key was found.
    std::string name;
    const filetree::Fd parent = filetree::openParent(dir, name);
    if (!parent.valid())
        return errno == ENOENT;
    switch (filetree::removeTree(parent.get(), name, filetree::Listing::Everything)) {
    case filetree::Outcome::Missing:
    case filetree::Outcome::Removed:
    case filetree::Outcome::LinkRemoved:
        return true;
    default:
        return false;
    }
}

std::vector<std::string> subKeys(Hive hive, const std::string &key)
{
    std::string dir;
    if (!keyFolder(hive, key, false, dir))
        return {};
    auto names = entries(dir, true);
    // readdir order is arbitrary, so the names are sorted with lessNoCase before they are
    // returned.
    std::sort(names.begin(), names.end(), detail::lessNoCase);
    return names;
}

std::vector<std::string> valueNames(Hive hive, const std::string &key)
{
    std::string dir;
    if (!keyFolder(hive, key, false, dir))
        return {};
    std::vector<std::string> names;
    for (const auto &v : load(dir))
        names.push_back(v.name);
    return names;
}

} // namespace tw::registry
