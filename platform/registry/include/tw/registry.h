#pragma once
// Registry stand-in: one INI file per key under a root folder. Qt-free so the launchers can use it.
//
// Layout: <root>/<HIVE>/<Key>/<Sub>/values.ini, e.g.
//   $TARNWELL_REGISTRY_ROOT/HKEY_LOCAL_MACHINE/SOFTWARE/Veyra/Tarnwell/values.ini
// Key components and value names match case-insensitively (ASCII), as in the Windows registry.
// The 32- and 64-bit views are one.

#include <string>
#include <vector>

namespace tw::registry {

enum class Hive { LocalMachine, CurrentUser };  // folders HKEY_LOCAL_MACHINE/, HKEY_CURRENT_USER/

// $TARNWELL_REGISTRY_ROOT, else $XDG_CONFIG_HOME/Veyra/registry (XDG default ~/.config).
std::string rootFolder();

// key: backslash-separated path such as "SOFTWARE\\Veyra\\Tarnwell". Empty components are
// ignored; "." and ".." are refused (every call then fails).
bool readString(Hive, const std::string &key, const std::string &valueName, std::string &out);
// Creates the key (and its parents) when missing.
bool writeString(Hive, const std::string &key, const std::string &valueName, const std::string &data);
// false when the value did not exist.
bool deleteValue(Hive, const std::string &key, const std::string &valueName);
// Deletes the key with all its subkeys and values. true when it is gone (also when it never
// existed); the hive itself is never deleted.
bool deleteKey(Hive, const std::string &key);

// Names of the direct subkeys, sorted case-insensitively; empty when the key does not exist.
std::vector<std::string> subKeys(Hive, const std::string &key);
// Value names in the order they were first written.
std::vector<std::string> valueNames(Hive, const std::string &key);

} // namespace tw::registry
