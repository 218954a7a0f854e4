#pragma once
// Integer getter and setter for the section objects of the JSON configuration files
// ("section" → object → "key" → number). Shared by the plug-ins and Notestore.

#include <QJsonObject>
#include <string>

// The integer under key inside json[section]; 0 when the section or the key is missing or the
// value is not a number. Looks the section up through the non-const index operator, so a
// missing section is left in json as a null member (callers rely on that).
int getJsonInt(QJsonObject &json, std::string section, std::string key);

// Sets json[section][key] = value as a JSON number. A missing section (case-sensitive) becomes
// a new object holding only this key; otherwise the section's other keys stay. A section that
// is not an object is replaced by one.
void setJsonInt(QJsonObject &json, std::string section, std::string key, int value);

// json[section] as an object (empty when missing or not an object), looked up like getJsonInt.
QJsonObject getJsonSection(QJsonObject &json, const std::string &section);
// Sets json[section][key] = value, treating the section like setJsonInt.
void setJsonValue(QJsonObject &json, const std::string &section, const std::string &key, const QJsonValue &value);
