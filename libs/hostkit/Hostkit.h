#pragma once
// Operating-system utilities for the programs of the classroom platform: one process-wide
// object whose methods read and act on the machine. No program of the suite links this
// library, so this class is its whole contract. Methods never throw; a failure shows as
// false, an empty text or collection, or the integer each method names.
//
// Not thread-safe: getInstance() and the cached figures take no lock, so create the
// instance and use it from one thread at a time.

#include "Hostkit_global.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <string>

class HOSTKIT_EXPORT Hostkit
{
public:
    Hostkit();
    Hostkit(const Hostkit &other);
    ~Hostkit();
    Hostkit &operator=(const Hostkit &other);

    // Created on first use and never destroyed.
    static Hostkit *getInstance();

    // Little-endian integer from the first min(len, 4) bytes; 0 for len <= 0.
    int byteArrayToInt(unsigned char *data, int len);
    // The min(len, 4) lowest-order bytes of value, least significant first; nothing for len <= 0.
    void intToByteArray(int value, unsigned char *buf, int len);

    // Processes, by the file name of their program, compared whole and ignoring case.
    bool checkProgressIsExist(std::string name);
    bool existProcess(const QString &name);
    // Ends every process of that name and all processes below it; always true.
    bool killProcess(const QString &name);
    // The same, one process at a time; true when at least one process matched.
    bool killProcess(std::string name);

    // Files and folders. Links are removed as links, never followed.
    bool delDir(const QString &path);
    bool delFile(const QString &path);
    // Files of `suffix` in `folder` whose names hold "_", except those dated the last two days.
    bool delFile(const QString &folder, const QString &suffix);
    // Every file directly in `folder` whose name is not on the keep list.
    bool delFile(const QString &folder, const QList<QString> &keep);
    // Empties the user's Trash and deletes the typed-address history.
    bool clearSystem();

    // Power off and restart without waiting for other programs; false without the right to.
    bool shutdown();
    bool reboot();
    // Sets the local date and time from "Year", "Month", "Day", "Hour", "Minute", "Second".
    // A null text: not allowed to set the clock; otherwise an empty text.
    QString updateDatetime(QMap<QString, QString> values);

    // Starts an installer with "/quiet"; the uninstaller of a program found by display name.
    void installSoftware(const QString &path);
    void oneKeyUninstall(const QString &name);

    // Video capture devices: device path -> name.
    QHash<QString, QString> getCameraInfo();
    // Plays Ring.mp3 of the platform's resource folder from its start.
    bool doRing();
    // Port-controller backup and restore, each followed by a forced restart.
    bool doSystemBackup();
    bool doSystemRestore();

    // The process-wide instance; null until the first getInstance().
    static Hostkit *m_pInstance;

private:
    bool getSysPrivilege();
    bool getSysTimePrivilege();
    bool sendPortCommand(unsigned char selector, unsigned char value);
    bool startDriverService(const QString &name);
    bool forceRestart();

    // Figures that never change while the machine runs: filled by the first non-empty
    // answer, asked again while empty.
    std::string m_strCpuInfo;
    std::string m_strOsVersion;
    std::string m_strDiskDriveSN;
    std::string m_strMainBoardModel;
};
