#pragma once
// Spawnward: the application loader. Starts the newest version folder whose application
// stays up, with that folder's runtime folder in front of PATH.

#include <map>
#include <string>
#include <vector>

namespace spawnward {

// "--key=value" arguments: key "this" is the program itself; for every further argument with
// a "=" after position 2, the key runs from position 2 to the "=" (the first two characters
// are dropped, whatever they are), the value follows it without leading blanks.
std::map<std::string, std::string> parseArguments(const std::vector<std::string> &args);

// Each delimiter ends a part (empty parts kept); the rest after the last one only when not empty.
void splitString(const std::string &text, std::vector<std::string> &parts, const std::string &delimiter);
bool isAllDigits(const std::string &text);
// True when version a is greater than b, comparing the numeric parts in order.
bool compareVersions(const std::string &a, const std::string &b);

struct VersionOrder {
    bool operator()(const std::string &a, const std::string &b) const { return compareVersions(a, b); }
};
// Version text → folder name, newest first; versions equal in number share one entry.
using VersionFolders = std::map<std::string, std::string, VersionOrder>;

// Folders in `base` named `prefix` (any letter case) followed by a four-part numeric version.
VersionFolders findVersionFolders(const std::string &base, const std::string &prefix);

// The runtime folder that the PC-manager registration names for version folder `folderName`,
// or "" when there is none.
std::string getRuntimeDir(const std::string &folderName);

// The whole program: returns the exit code.
int run(const std::vector<std::string> &args);

} // namespace spawnward
