#pragma once
// Hands an update check to the outside updater "VeskSoftwareUpdate" in the application folder:
// the updater command (shared with Corvane) as one Base64 argument. Nothing waits for the
// updater or looks at its result.

#include <QJsonObject>
#include <QObject>
#include <QString>

class KSoftwareUpgrade : public QObject
{
    Q_OBJECT
public:
    KSoftwareUpgrade() = delete;

    static void checkUpdate(bool autoupdate, QString appname, QString style, QString color, QString btnColor,
                            QString btnDisableColor);
    // "CurrentVersion" of HKEY_LOCAL_MACHINE\SOFTWARE\<organization>\<application>; "" when missing.
    static QString getSoftwareRegeditVersion(QString organization, QString application);
    static QString getStringFromJsonObject(const QJsonObject &jsonObject);
    static QString getStringBase64(QString text);

    // The request both the more-menu's "更新" and the about page's "检查更新" make.
    static void checkUpdateFromSettings();
};
