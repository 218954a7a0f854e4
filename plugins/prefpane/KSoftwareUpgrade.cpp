/*
 * Wraps the updater command's free functions of the same names in traced static calls.
 * checkUpdateFromSettings fixes the arguments of the settings' update request.
 */
#include "KSoftwareUpgrade.h"

#include <UpdateCommand.h>

#include "PrefpaneLog.h"

using prefpane::Trace;

void KSoftwareUpgrade::checkUpdate(bool autoupdate, QString appname, QString style, QString color,
                                   QString btnColor, QString btnDisableColor)
{
    Trace t("KSoftwareUpgrade::checkUpdate");
    // Started with an argument list, never through a shell; a missing updater goes unnoticed.
    ::checkUpdate(autoupdate, appname, style, color, btnColor, btnDisableColor);
}

QString KSoftwareUpgrade::getSoftwareRegeditVersion(QString organization, QString application)
{
    Trace t("KSoftwareUpgrade::getSoftwareRegeditVersion");
    return ::getSoftwareRegeditVersion(organization, application);
}

QString KSoftwareUpgrade::getStringFromJsonObject(const QJsonObject &jsonObject)
{
    Trace t("KSoftwareUpgrade::getStringFromJsonObject", false);
    return ::getStringFromJsonObject(jsonObject);
}

QString KSoftwareUpgrade::getStringBase64(QString text)
{
    Trace t("KSoftwareUpgrade::getStringBase64", false);
    return ::getStringBase64(text);
}

void KSoftwareUpgrade::checkUpdateFromSettings()
{
    const QString green = QStringLiteral("#36c681");
    // Automatic update is on, the style argument is "3", and one green is passed as the colour,
    // the button colour and the disabled-button colour.
    checkUpdate(true, QStringLiteral("Tarnwell"), QStringLiteral("3"), green, green, green);
}
