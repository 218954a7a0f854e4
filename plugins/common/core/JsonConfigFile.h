#pragma once
// Reads a JSON settings file into an object, writes it back indented, and gets or sets a text
// value inside a section object. Paths are wide strings, sections, keys and values UTF-8.

#include "JsonIntHelpers.h"

#include <QJsonObject>
#include <string>

class JsonConfigFile
{
public:
    JsonConfigFile() = default;

    QJsonObject &getJsonObject() { return m_jsonObject; }

    // Replaces the held object by the file's content. True when the file could be opened, even
    // if it held no JSON object (the held object is then empty); false leaves it unchanged.
    bool readJsonFile(const std::wstring &path);
    // Writes the held object, indented with sorted keys, replacing the file atomically: a failed
    // or interrupted write leaves the previous file whole. False when the file was not written.
    bool writeJsonFile(const std::wstring &path);

    // Text value of key in section; "" when missing or not a string. A missing section is left
    // in the held object as a null member.
    std::string getJsonString(const std::string &section, const std::string &key);
    // Sets section/key to the text, creating the section when needed and keeping its other keys.
    void setJsonString(const std::string &section, const std::string &key, const std::string &value);

private:
    QJsonObject m_jsonObject;
};
