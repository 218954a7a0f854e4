/*
 * Reads and writes single key=value entries in INI text files. Both functions split each line with
 * sectionName and keyLine, and they track whether the scan is inside a section whose name matches
 * without regard to case. readString returns the first matching key in any matching section.
 * writeString checks its input, creates the folder, holds a detail::FolderLock on it, edits the
 * line list in memory and replaces the whole file.
 */
#include "tw/ini.h"

#include "textfile.h"

#include <vector>

namespace tw::ini {
namespace {

// "[name]" → name; false for any other line.
bool sectionName(const std::string &line, std::string &name)
{
    const std::string t = detail::trim(line);
    // Text after ']' is ignored, so "[a] x" names a. A lone "[" is rejected by the size check.
    if (t.size() < 2 || t.front() != '[')
        return false;
    const auto close = t.find(']');
    if (close == std::string::npos)
        return false;
    name = detail::trim(t.substr(1, close - 1));
    return true;
}

bool keyLine(const std::string &line, std::string &key, std::string &value)
{
    const std::string t = detail::trim(line);
    // Comment lines and lines without '=' are skipped. "=v" still gives a key, an empty one.
    if (t.empty() || t[0] == ';' || t[0] == '#')
        return false;
    const auto eq = t.find('=');
    if (eq == std::string::npos)
        return false;
    key = detail::trim(t.substr(0, eq));
    value = detail::trim(t.substr(eq + 1));
    return true;
}

// "a.ini" gives ".", "/a.ini" gives "/", and "/x/a.ini" gives "/x".
std::string folderOf(const std::string &file)
{
    const auto slash = file.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : file.substr(0, slash);
}

} // namespace

std::string readString(const std::string &file, const std::string &section, const std::string &key,
                       const std::string &def)
{
    std::vector<std::string> lines;
    if (!detail::readLines(file, lines))
        return def;
    bool inSection = false;
    for (const auto &l : lines) {
        std::string name, k, v;
        if (sectionName(l, name)) {
            // A header repeated later re-enters the section, so keys in a duplicate section
            // further down are still searched.
            inSection = detail::equalsNoCase(name, section);
        } else if (inSection && keyLine(l, k, v) && detail::equalsNoCase(k, key)) {
            // The quotes are removed only when the same quote character ends the value: 'a'
            // becomes a, while "a' is kept as it is.
            if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
                v = v.substr(1, v.size() - 2);
            return v;
        }
    }
    return def;
}

bool writeString(const std::string &file, const std::string &section, const std::string &key,
                 const std::string &value)
{
    if (section.empty() || key.empty() || key.find_first_of("=\r\n") != std::string::npos
        || section.find_first_of("]\r\n") != std::string::npos
        || value.find_first_of("\r\n") != std::string::npos)
        return false;  // would not read back as the same entry
    const std::string dir = folderOf(file);
    if (!detail::makePath(dir))
        return false;
    detail::FolderLock lock(dir);
    std::vector<std::string> lines;
    // A failed read counts as an empty file, so a missing file is created with just this entry.
    detail::readLines(file, lines);

    const std::string entry = key + "=" + value;
    bool inSection = false;
    long sectionEnd = -1;  // index after the last non-blank line of the matching section
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string name, k, v;
        if (sectionName(lines[i], name)) {
            // Only the first matching section is searched. The scan stops at the next header, so
            // duplicate sections further down are never changed.
            if (inSection)
                break;
            inSection = detail::equalsNoCase(name, section);
            if (inSection)
                sectionEnd = long(i) + 1;
        } else if (inSection) {
            if (keyLine(lines[i], k, v) && detail::equalsNoCase(k, key)) {
                lines[i] = k + "=" + value;  // keeps the existing spelling of the key
                return detail::writeLinesAtomically(file, lines);
            }
            if (!detail::trim(lines[i]).empty())
                sectionEnd = long(i) + 1;
        }
    }
    if (sectionEnd >= 0) {
        // The entry goes right after the section's last non-blank line, so trailing blank lines
        // stay between it and the next section. In an empty section it follows the header
        // directly.
        lines.insert(lines.begin() + sectionEnd, entry);
    } else {
        // A blank line separates the new section from whatever text precedes it.
        if (!lines.empty() && !detail::trim(lines.back()).empty())
            lines.emplace_back();
        lines.push_back("[" + section + "]");
        lines.push_back(entry);
    }
    return detail::writeLinesAtomically(file, lines);
}

} // namespace tw::ini
