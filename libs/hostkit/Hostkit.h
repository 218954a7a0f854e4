#pragma once
// Operating-system utilities for the programs of the classroom platform: one process-wide
// object whose methods read and act on the machine. No program of the suite links this
// library, so this class is its whole contract. Methods never throw; a failure shows as
// false, an empty text or collection, or the integer each method names.
//
// Not thread-safe: getInstance() and the cached figures take no lock, so create the
// instance and use it from one thread at a time.

#include "Hostkit_global.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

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

    // What the machine is. The first four are read once and kept; an empty answer is asked
    // again on the next call.
    std::string getCPUInfo();
    std::string getOsVersionInfo();
    // "$" before each value: fixed disks (model, serial), PCI network adapters, processors.
    std::string getDiskDriveSN();
    // " <maker> <model>" of the base board.
    std::string getMainBoardModel();
    // One name per graphics adapter; prints the count on standard output.
    QList<QString> getGraphicsCardType();

    // Physical memory in KiB: {"Free","Total","Used"} as compact JSON, or one figure
    // (kind 0 total, 1 used, 2 available, other 0).
    QString getMemmary();
    int getMemmary(int kind);
    int getMemmaryUsedPercent();
    // Processor load over one second (blocks that long), e.g. "37%".
    QString getCpuUsage();

    // Disk of `path` ("C:/" is the root file system) in GiB: kind 0 size, 1 used, 2 free,
    // other 0; 0 when it cannot be read.
    int getDisk(QString path, int kind);
    // Space the caller may use, in MiB; -1 when it cannot be read.
    int getDiskFree(const QString &path);
    // {"Free","Total","Used"} in GiB as strings, the same again under the path's first
    // character; "" when it cannot be read.
    QString getDiskUsage(const QString &path);

    // IPv4 addresses of the machine (no loopback, none beginning with 169) when a running
    // interface has this hardware address (letter case ignored); empty otherwise.
    QStringList getIpByMac(const QString &mac);
    // IPv4 addresses of the interfaces that are up, not loopback, with a hardware address.
    std::vector<std::string> getLocalAddress();
    // Hardware address of the first running interface other than loopback; "" when none.
    std::string getMacAddress();
    // The local address used toward host:port (waits at most 3 s for the connection; falls
    // back to the first IPv4 address of the machine's host name) and the hardware address of
    // the interface that holds it. False, with `mac` untouched, when no interface holds it.
    bool getNetInfoByConnect(std::string host, int port, std::string &mac, std::string &ip);

    // The primary screen, which needs a running Qt GUI application; a null picture without.
    QPixmap getPixmapScreenshot();
    // The screen as Base64 JPEG at 1280x720.
    QString getScreenshot();
    // `scale`: bits 16-31 width in percent of 1280 (at most 3840 px), bits 0-15 height in
    // percent of 720 (at most 2160 px); out of range means 100. Empty for an unknown format.
    QString getScreenshot(const char *format, int scale);
    void getScreenshot(const char *format, int scale, QByteArray &out);
    // Display mode in pixels, "1920*1080"; "0*0" without a screen.
    QString getResolutionRatio();
    // Physical size in centimetres, "50*28"; "" without a screen.
    QString getScreenSize();

    // Running processes, by the file name of their program, compared whole and ignoring case
    // (an ended process its parent has not reaped is not running).
    bool checkProgressIsExist(std::string name);
    bool existProcess(const QString &name);
    // Ends every process of that name and all processes below it; always true. Process 1 and
    // the calling process are never ended (a debug line says so); process 1's tree is not walked.
    bool killProcess(const QString &name);
    // The same, one process at a time; true when at least one process matched.
    bool killProcess(std::string name);

    // Files and folders. A path is cleaned as text first ("link/.", "link/sub/.." and "link/"
    // name "link"); a link it names is removed as a link. Trees are walked from open folders, so
    // nothing below the top is followed, also when swapped for a link meanwhile; hidden entries
    // and what a default listing leaves out stay. Only the outermost delDir removes the parents
    // it leaves empty, upward through ".." from the folder it was in, while each is the folder the
    // path came down through. A relative path starts at the working folder itself; a text that
    // does not encode exactly names nothing; the root is never emptied (false). True only when
    // the entry is gone. Under TARNWELL_DRY_RUN=1 nothing is removed: each removal is logged and
    // the result is that of a removal that worked.
    bool delDir(const QString &path);
    bool delFile(const QString &path);
    // The sweeps follow a link given as `folder` and remove only entries directly in it; names
    // are compared as bytes with the UTF-8 of the texts given.
    // Files of `suffix` in `folder` whose names hold "_", except those dated the last two days.
    bool delFile(const QString &folder, const QString &suffix);
    // Every file directly in `folder` whose name is not on the keep list.
    bool delFile(const QString &folder, const QList<QString> &keep);
    // Empties the user's Trash (hidden entries too) and deletes the typed-address history key
    // with its whole tree, both walked from open folders.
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
    // Plays Ring.mp3 of the platform's resource folder from its start, on the application's
    // thread; the player is released when the application object is destroyed.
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
