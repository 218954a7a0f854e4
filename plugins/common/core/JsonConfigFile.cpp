/*
 * Holds one JSON object as a settings document. readJsonFile replaces it from a file, the string
 * getter and setter reach into a section object through the shared section helpers, and
 * writeJsonFile serialises it back.
 */
#include "JsonConfigFile.h"

#include "JsonIntHelpers.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonValueRef>
#include <QSaveFile>

bool JsonConfigFile::readJsonFile(const std::wstring &path)
{
    QFile file(QString::fromStdWString(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The text ends at the first zero byte. The whole file is read, so large files parse too.
    QByteArray text = file.readAll();
    // For example, {"a":1} followed by a zero byte and junk parses as {"a":1}.
    const int nZero = text.indexOf('\0');
    if (nZero >= 0)
        text.truncate(nZero);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // A parse error and a valid non-object top level, such as an array, both only warn; the second
    // is reported as not an object.
    if (!document.isObject()) {
        qWarning().noquote() << QStringLiteral("JsonConfigFile: %1 holds no JSON object (%2 at offset %3); read as empty")
                                    .arg(file.fileName(),
                                         error.error == QJsonParseError::NoError ? QStringLiteral("not an object")
                                                                                 : error.errorString(),
                                         QString::number(error.offset));
    }
    // object() of a document that holds no object is empty, so the held object is cleared rather
    // than kept.
    m_jsonObject = document.object();
    return true;
}

bool JsonConfigFile::writeJsonFile(const std::wstring &path)
{
    const QByteArray text = QJsonDocument(m_jsonObject).toJson(QJsonDocument::Indented);
    QSaveFile file(QString::fromStdWString(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    // On a short write, cancelWriting makes commit discard the temporary file, so the target file
    // is left untouched.
    if (file.write(text) != text.size()) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}

std::string JsonConfigFile::getJsonString(const std::string &section, const std::string &key)
{
    // The section is looked up with the non-const index operator, so a missing section is added to
    // the held object as null.
    return getJsonSection(m_jsonObject, section).value(QString::fromStdString(key)).toString().toStdString();
}

void JsonConfigFile::setJsonString(const std::string &section, const std::string &key,
                                   const std::string &value)
{
    // The section's other keys are kept, and a missing or non-object section becomes a new object.
    setJsonValue(m_jsonObject, section, key, QString::fromStdString(value));
}
