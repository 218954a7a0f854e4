#pragma once
// The model's JSON configuration files in the product configuration folder and the school and
// device identity that the device-management agent keeps in the registry. Free functions, no
// locking, no logging; each builds its path anew on every call.
//
//   "requestConfig.json"  network/serverURL, network/configURL
//   "fileConfig.json"     fileConfig/retentionDays, network/doRequestURL
//   "appConfig.json"      AddSticker/terminalExist, Limits/<name> (through AppLimits.h)

#include "AppLimits.h"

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
// The limits the model keeps ("appConfig.json" Limits/<name>) are read by AppLimits.h.
// The longest reply body the model reads from a server (Limits/replyBytes, 4 MiB by default).
qint64 replyLimitBytes();

// Writers: read the whole file, set the keys (creating their sections, keeping everything
// else) and write it back. A missing file is not created. False when nothing was written.
bool saveServiceSettings(int retentionDays, const QString &doRequestURL);
bool setTerminalExist(bool exists);

// The five values of the agent's key "Software\Brennic\Fleetdesk\Appconfig" (current user);
// a missing value gives an empty field.
void getDeviceInfo(KDeviceInfo &info);
