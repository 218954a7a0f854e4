#pragma once
// The model's JSON configuration files in the product configuration folder and the school and
// device identity that the device-management agent keeps in the registry. Free functions, no
// locking, no logging; each builds its path anew on every call.
//
//   "requestConfig.json"  network/serverURL, network/configURL
//   "fileConfig.json"     fileConfig/retentionDays, network/doRequestURL
//   "appConfig.json"      AddSticker/terminalExist, Limits/<name>

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

struct KDeviceInfo
{
    QString schoolCode;
    QString schoolName;
    QString deviceCode;
    QString deviceName;
    QString deviceType;
};

// Readers: "" (or 1 for the retention days) when the file cannot be opened; "" (or 0) when it
// holds no valid JSON or lacks the section or key.
QString getServerURL();
QString getConfigURL();
// Never negative: a negative period counts as 0.
int getRetentionDays();
QString getDoRequestURL();
// A limit the model keeps ("appConfig.json" Limits/<name>, a positive number); nDefault when
// the file, the key or a positive number is missing.
qint64 getLimitSetting(const char *name, qint64 nDefault);
// The same for several limits at once: the Limits object read once (empty when the file
// cannot be read), then each value taken from it.
QJsonObject limitSettings();
qint64 limitSetting(const QJsonObject &limits, const char *name, qint64 nDefault);
// The longest reply body the model reads from a server (Limits/replyBytes, 4 MiB by default).
qint64 replyLimitBytes();

// Writers: read the whole file, set the keys (creating their sections, keeping everything
// else) and write it back. A missing file is not created. False when nothing was written.
bool saveServiceSettings(int retentionDays, const QString &doRequestURL);
bool setTerminalExist(bool exists);

// The five values of the agent's key "Software\Brennic\Fleetdesk\Appconfig" (current user);
// a missing value gives an empty field.
void getDeviceInfo(KDeviceInfo &info);
