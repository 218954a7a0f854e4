#include "JsonIntHelpers.h"

#include <QJsonValueRef>

QJsonObject getJsonSection(QJsonObject &json, const std::string &section)
{
    return QJsonValue(json[QString::fromStdString(section)]).toObject();
}

void setJsonValue(QJsonObject &json, const std::string &section, const std::string &key, const QJsonValue &value)
{
    // A missing section, or one that is no object, reads as empty and comes back holding just
    // this key; an existing one keeps its other keys.
    const QString strSection = QString::fromStdString(section);
    QJsonObject sectionObject = json.value(strSection).toObject();
    sectionObject.insert(QString::fromStdString(key), value);
    json.insert(strSection, sectionObject);
}

int getJsonInt(QJsonObject &json, std::string section, std::string key)
{
    return getJsonSection(json, section).value(QString::fromStdString(key)).toInt(0);
}

void setJsonInt(QJsonObject &json, std::string section, std::string key, int value)
{
    setJsonValue(json, section, key, value);
}
