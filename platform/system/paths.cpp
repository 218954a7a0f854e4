/*
 * Works out the per-user data folder from XDG_DATA_HOME and finds the running program's folder. It
 * also restricts the modes of folders and files made under the data folder. configDir,
 * fileStorageDir and makePrivateDir all go through productDir, so each call reads the environment
 * again.
 */
#include "tw/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace tw::paths {

QString productDir()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))  // XDG: relative values are ignored
        base = QDir::homePath() + QStringLiteral("/.local/share");
    // cleanPath drops a trailing or doubled slash, so "/data/x/" and "/data/x" give the same
    // folder.
    return QDir::cleanPath(base + QStringLiteral("/Veyra/Tarnwell"));
}

QString configDir()
{
    return productDir() + QStringLiteral("/config");
}

QString fileStorageDir()
{
    return productDir() + QStringLiteral("/FileStorage");
}

QString applicationDir()
{
    // While no application object exists, the program's folder is read from the /proc/self/exe
    // link, which works on Linux only.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Before the application object exists: resolve the running program ourselves.
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

bool makePrivateDir(const QString &path)
{
    if (path.isEmpty())
        return false;
    // Relative paths are resolved against the current folder so that they can be compared with
    // productDir below.
    const QString strTarget = QDir::cleanPath(QDir(path).absolutePath());
    if (!QDir().mkpath(strTarget))
        return false;
    const QString strProduct = productDir();
    // A folder outside productDir is still created, but it keeps the mode the umask gave it. Only
    // productDir and the folders beneath it are restricted.
    if (strTarget != strProduct && !strTarget.startsWith(strProduct + QLatin1Char('/')))
        return true;
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    bool ok = true;
    // Walks up from the target to productDir, setting 0700 on each level, including levels mkpath
    // just made. The length test ends the walk if no level matches. Symlinks are skipped. A
    // failure on one level makes the result false, but the walk continues.
    for (QString strDir = strTarget; strDir.size() >= strProduct.size(); strDir = QFileInfo(strDir).path()) {
        if (QFileInfo(strDir).isDir() && !QFileInfo(strDir).isSymLink())
            ok = QFile::setPermissions(strDir, owner) && ok;
        if (strDir == strProduct)
            break;
    }
    return ok;
}

bool makePrivateFile(const QString &path)
{
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                           | QFileDevice::WriteUser);
}

} // namespace tw::paths
