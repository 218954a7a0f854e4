/*
 * Reads and writes the module's JSON configuration files in the application's config folder. It
 * also reads the device identity from the registry, falling back to the application's own
 * settings. Each call opens and parses the file anew, so nothing is cached and a change on disk is
 * seen at the next call. An unreadable file gives defaults: an empty string, or one retention day.
 */
#include "KStickerConfig.h"

#include "JsonConfigFile.h"
#include "KStickerUtils.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QSettings>

#include <tw/registry.h>

namespace {

std::wstring configFile(const char *name)
{
    const QString strFolder = KStickerUtils::getInstance()->getAppDataDir(QStringLiteral("\\Veyra\\Tarnwell\\config\\"));
    // The file name is appended directly to the folder, so getAppDataDir's result has to end in a
    // separator.
    return (strFolder + QString::fromLatin1(name)).toStdWString();
}

QString readString(const char *file, const char *section, const char *key)
{
    JsonConfigFile config;
    // A missing or unparsable file gives an empty QString.
    if (!config.readJsonFile(configFile(file)))
        return QString();
    return QString::fromStdString(config.getJsonString(section, key));
}

} // namespace

QString getServerURL()
{
    return readString("requestConfig.json", "network", "serverURL");
}

QString getConfigURL()
{
    return readString("requestConfig.json", "network", "configURL");
}

int getRetentionDays()
{
    JsonConfigFile config;
    // An unreadable file gives one day, while a readable file with a negative value gives zero.
    if (!config.readJsonFile(configFile("fileConfig.json")))
        return 1;
    const int nDays = getJsonInt(config.getJsonObject(), "fileConfig", "retentionDays");
    // A negative period would put the cut-off in the future and delete today's stickers.
    return nDays < 0 ? 0 : nDays;
}

QString getDoRequestURL()
{
    return readString("fileConfig.json", "network", "doRequestURL");
}

qint64 replyLimitBytes()
{
    // 4 MiB unless the "replyBytes" limit setting says otherwise; HTTP replies and object-storage
    // downloads share this limit.
    return getLimitSetting("replyBytes", qint64(4) << 20);
}

bool saveServiceSettings(int retentionDays, const QString &doRequestURL)
{
    const std::wstring path = configFile("fileConfig.json");
    JsonConfigFile config;
    // Writes only into a file that already exists and reads; both values are set in memory before
    // a single write.
    if (!config.readJsonFile(path))
        return false;
    setJsonInt(config.getJsonObject(), "fileConfig", "retentionDays", retentionDays);
    config.setJsonString("network", "doRequestURL", doRequestURL.toStdString());
    return config.writeJsonFile(path);
}

bool setTerminalExist(bool exists)
{
    const std::wstring path = configFile("appConfig.json");
    JsonConfigFile config;
    if (!config.readJsonFile(path))
        return false;
    setJsonInt(config.getJsonObject(), "AddSticker", "terminalExist", exists ? 1 : 0);
    return config.writeJsonFile(path);
}

void getDeviceInfo(KDeviceInfo &info)
{
    static const char *const s_agentKey = "Software\\Brennic\\Fleetdesk\\Appconfig";
    struct Field
    {
        const char *name;
        QString *target;
    };
    // Each entry pairs a registry value name with the field of info it fills, so the loop treats
    // all five the same way.
    const Field fields[] = {
        {"schoolCode", &info.schoolCode}, {"schoolName", &info.schoolName}, {"deviceCode", &info.deviceCode},
        {"deviceName", &info.deviceName}, {"deviceType", &info.deviceType},
    };
    for (const Field &field : fields) {
        std::string strValue;
        // A value found in the registry wins, even an empty one; the settings fallback is not
        // consulted then.
        if (tw::registry::readString(tw::registry::Hive::CurrentUser, s_agentKey, field.name, strValue)) {
            *field.target = QString::fromStdString(strValue);
            continue;
        }
        // Then the application's own settings, which exist only when it has an organisation.
        QString strFallback;
        // Without a QCoreApplication or an organisation name the fallback stays empty, so the
        // field is cleared rather than left as it was.
        if (QCoreApplication::instance() && !QCoreApplication::organizationName().isEmpty())
            strFallback = QSettings().value(QStringLiteral("Appconfig/") + QString::fromLatin1(field.name)).toString();
        *field.target = strFallback;
    }
}
