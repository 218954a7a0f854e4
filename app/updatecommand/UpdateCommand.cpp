/*
 * Builds the update command and launches the updater with it. buildUpdateCommand gathers the
 * application folder, the installed version from the machine hive of the registry layer and the
 * caller's style and colours into a nested JSON object. checkUpdate turns that object into
 * indented UTF-8 JSON text, encodes it in Base64 and passes the result as the only argument of a
 * detached start. No state is kept between calls, so the registry and the application folder are
 * read afresh on every build.
 */
#include "UpdateCommand.h"

#include <tw/paths.h>
#include <tw/registry.h>
#include <tw/seams.h>

#include <QJsonDocument>

QString getSoftwareRegeditVersion(const QString &strOrganization, const QString &strApplication)
{
    std::string strValue;
    // For example, ("Veyra", "Tarnwell") gives the key SOFTWARE\Veyra\Tarnwell.
    const std::string strKey = "SOFTWARE\\" + strOrganization.toStdString() + "\\" + strApplication.toStdString();
    // On a failed read the function returns a null QString, which the command's "regeditversion"
    // field carries as "".
    if (!tw::registry::readString(tw::registry::Hive::LocalMachine, strKey, "CurrentVersion", strValue))
        return QString();
    return QString::fromStdString(strValue);
}

QString getStringFromJsonObject(const QJsonObject &jsonObject)
{
    return QString::fromUtf8(QJsonDocument(jsonObject).toJson(QJsonDocument::Indented));
}

QString getStringBase64(const QString &strText)
{
    // Standard alphabet with '=' padding and no line breaks, so "fo" gives "Zm8=" and an empty
    // text gives "".
    return QString::fromLatin1(strText.toUtf8().toBase64());
}

QJsonObject buildUpdateCommand(bool autoupdate, const QString &strAppName, const QString &strStyle,
                               const QString &strColor, const QString &strButtonColor,
                               const QString &strButtonDisableColor)
{
    // The folder is read once, so both file paths and "apppath" name the same folder; it has no
    // trailing slash, so the appended "/version.ini" gives a single separator.
    const QString strAppDir = tw::paths::applicationDir();
    QJsonObject property;
    property.insert(QStringLiteral("versionInfoFilePath"), strAppDir + QStringLiteral("/version.ini"));
    property.insert(QStringLiteral("appname"), strAppName);
    property.insert(QStringLiteral("apppath"), strAppDir);
    property.insert(QStringLiteral("regeditversion"), getSoftwareRegeditVersion(QStringLiteral("Veyra"), strAppName));
    property.insert(QStringLiteral("autoupdate"), autoupdate);
    property.insert(QStringLiteral("style"), strStyle);
    property.insert(QStringLiteral("colorType"), QStringLiteral("2"));
    // One colour serves all three text states, while the button's disabled colour is taken
    // separately from its other two.
    property.insert(QStringLiteral("defaultColor"), strColor);
    property.insert(QStringLiteral("hoverColor"), strColor);
    property.insert(QStringLiteral("disableColor"), strColor);
    property.insert(QStringLiteral("btnDefaultColor"), strButtonColor);
    property.insert(QStringLiteral("btnHoverColor"), strButtonColor);
    property.insert(QStringLiteral("btnDisableColor"), strButtonDisableColor);
    property.insert(QStringLiteral("backPicPath"), strAppDir + QStringLiteral("/update_back_pic.png"));

    QJsonObject command;
    command.insert(QStringLiteral("scenario"), QStringLiteral("ID_SCENARIO_UNKNOW"));
    command.insert(QStringLiteral("from"), QStringLiteral("ID_PC_VESKENTRANCE"));
    command.insert(QStringLiteral("eventid"), QStringLiteral("ID_VESKENTRANCE_UPDATE_CMD"));
    command.insert(QStringLiteral("property"), property);
    return command;
}

void checkUpdate(bool autoupdate, const QString &strAppName, const QString &strStyle, const QString &strColor,
                 const QString &strButtonColor, const QString &strButtonDisableColor)
{
    const QJsonObject command =
        buildUpdateCommand(autoupdate, strAppName, strStyle, strColor, strButtonColor, strButtonDisableColor);
    // The JSON text is encoded before it is passed on, so the argument holds only Base64
    // characters even when the names or colours contain Chinese text.
    const QString strArgument = getStringBase64(getStringFromJsonObject(command));
    // One argument, no shell: the Base64 text reaches the updater as one word whatever it holds.
    tw::startDetached(tw::paths::applicationDir() + QStringLiteral("/VeskSoftwareUpdate"), {strArgument});
}
