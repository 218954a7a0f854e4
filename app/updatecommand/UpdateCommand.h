#pragma once
// The command handed to the outside updater program "VeskSoftwareUpdate" in the application
// folder: a JSON object, as the single argument in Base64 of its UTF-8 text.
// Used by Corvane at start (no automatic update) and by the settings' update check.

#include <QJsonObject>
#include <QString>

// Builds the command and starts the updater with it. The outcome is not reported: a missing
// updater or registry value leaves the caller running as if the command had been handed over.
void checkUpdate(bool autoupdate, const QString &strAppName, const QString &strStyle, const QString &strColor,
                 const QString &strButtonColor, const QString &strButtonDisableColor);

// Value "CurrentVersion" of HKEY_LOCAL_MACHINE\SOFTWARE\<organisation>\<application> in the
// registry layer; "" when missing.
QString getSoftwareRegeditVersion(const QString &strOrganization, const QString &strApplication);

// Indented JSON text (sorted keys, four blanks per level, a line feed after each line).
QString getStringFromJsonObject(const QJsonObject &jsonObject);

// Standard Base64 of the UTF-8 bytes, on one line.
QString getStringBase64(const QString &strText);

// The command object itself (for the callers' tests).
QJsonObject buildUpdateCommand(bool autoupdate, const QString &strAppName, const QString &strStyle,
                               const QString &strColor, const QString &strButtonColor,
                               const QString &strButtonDisableColor);
