/*
 * Builds resource paths from the application folder. The live forms read the folder and the screen
 * ratio afresh on each call and pass them to the pure forms, which tests can feed any values.
 */
#include "ResourcePaths.h"

#include <QCoreApplication>
#include <QDir>

#include "Screenmetrics.h"

namespace ResourcePaths {

static QString applicationDir()
{
    // Separators become '/' and trailing slashes are dropped, so "/app/" and "/app" give the same
    // paths; a lone "/" is kept.
    QString dir = QDir::fromNativeSeparators(QCoreApplication::applicationDirPath());
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir;
}

QString imagePathFor(const QString &appDir, float ratio, const QString &name)
{
    const int whole = int(ratio);   // truncation toward zero: 1.99 stays in the small set
    return appDir + (whole > 1 ? QStringLiteral("/Resources/images3840_2160/")
                               : QStringLiteral("/Resources/images1920_1080/")) + name;
}

QString resourceFilePathFor(const QString &appDir, const QString &name)
{
    return appDir + QStringLiteral("/Resources/") + name;
}

QString imagePath(const QString &name)
{
    return imagePathFor(applicationDir(), Screenmetrics::getRatio(), name);
}

QString resourceFilePath(const QString &name)
{
    return resourceFilePathFor(applicationDir(), name);
}

} // namespace ResourcePaths
