#pragma once
// Small INI reader/writer with the semantics of the classic private-profile calls.
// Qt-free; lives with the registry layer.

#include <string>

namespace tw::ini {

// Section and key are matched case-insensitively; surrounding blanks are trimmed and one pair
// of matching quotes around the value is removed. A missing file, section or key gives def.
std::string readString(const std::string &file, const std::string &section, const std::string &key,
                       const std::string &def = "");

// Replaces the key's line or appends it (to the section, or a new section at the end).
// Creates the file and its folder when missing. The file is replaced atomically.
bool writeString(const std::string &file, const std::string &section, const std::string &key,
                 const std::string &value);

} // namespace tw::ini
