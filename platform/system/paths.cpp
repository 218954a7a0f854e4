#include "tw/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace tw::paths {

QString productDir()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))  // XDG: relative values are ignored
        base = QDir::homePath() + QStringLiteral("/.local/share");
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
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Before the application object exists: resolve the running program ourselves.
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

} // namespace tw::paths
