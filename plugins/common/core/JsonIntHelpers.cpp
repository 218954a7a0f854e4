#include "JsonIntHelpers.h"

#include <QJsonValueRef>

int getJsonInt(QJsonObject &json, std::string section, std::string key)
{
    const QString strSection = QString::fromStdString(section);
    const QString strKey = QString::fromStdString(key);
    const QJsonObject sectionObject = QJsonValue(json[strSection]).toObject();
    return sectionObject.value(strKey).toInt(0);
}

void setJsonInt(QJsonObject &json, std::string section, std::string key, int value)
{
    const QString strSection = QString::fromStdString(section);
    const QString strKey = QString::fromStdString(key);
    if (!json.keys().contains(strSection)) {
        QJsonObject fresh;
        fresh.insert(strKey, value);
        json.insert(strSection, fresh);
        return;
    }
    QJsonObject sectionObject = json.value(strSection).toObject();
    sectionObject.insert(strKey, value);
    json.insert(strSection, sectionObject);
}
