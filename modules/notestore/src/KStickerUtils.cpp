#include "KStickerUtils.h"

#include "KNotestoreLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

#include <tw/paths.h>

namespace {

QMutex g_clockMutex;
std::function<QDateTime()> g_clockSource;

const QDir::Filters kAllEntries = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

} // namespace

KStickerUtils *KStickerUtils::getInstance()
{
    static KStickerUtils s_instance;
    return &s_instance;
}

QString KStickerUtils::getAppDataDir(const QString &suffix)
{
    notestore::KScopeLog scope("KStickerUtils::getAppDataDir");
    // The roaming application-data folder is the one that holds the product folder
    // ".../Veyra/Tarnwell", wherever the platform layer puts it.
    static const QString s_strProductTail = QStringLiteral("/Veyra/Tarnwell");
    const QString strProduct = tw::paths::productDir();
    if (!strProduct.endsWith(s_strProductTail))
        return QString();
    const QString strRoot = strProduct.chopped(s_strProductTail.size());
    QString strSuffix = suffix;
    strSuffix.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return strRoot + strSuffix;
}

bool KStickerUtils::readFile(const QString &path, QByteArray &out)
{
    notestore::KScopeLog scope("KStickerUtils::readFile");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.clear();
        return false;
    }
    out = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        out.clear();
        return false;
    }
    return true;
}

bool KStickerUtils::saveFile(const QString &dir, const QString &fileName, const QString &text)
{
    notestore::KScopeLog scope("KStickerUtils::saveFile");
    if (!makeDir(dir)) {
        LOG4CXX_INFO(notestore::logger(), "save path dir create failed");
        return false;
    }
    QFile file(QStringLiteral("%1%2").arg(dir, fileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        LOG4CXX_INFO(notestore::logger(), "file open failed");
        return false;
    }
    // The files written here hold the service's secrets: the owner's only.
    tw::paths::makePrivateFile(file.fileName());
    const QByteArray bytes = text.toUtf8();
    const bool bWritten = file.write(bytes) == bytes.size();
    file.close();
    // A short write (full disk) is a failure, not a saved file.
    return bWritten && file.error() == QFileDevice::NoError;
}

bool KStickerUtils::makeDir(const QString &path)
{
    notestore::KScopeLog scope("KStickerUtils::makeDir");
    if (path.isEmpty())
        return false;
    // Folders of the product folder are made owner-only; others as they are.
    return tw::paths::makePrivateDir(path);
}

bool KStickerUtils::delFile(const QString &path)
{
    notestore::KScopeLog scope("KStickerUtils::delFile");
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // A dangling link exists as an entry although exists() says no.
    if (!info.exists() && !info.isSymLink())
        return false;
    // Links are removed themselves, never followed: a link to a folder outside the storage
    // must not take that folder's contents with it.
    if (!info.isDir() || info.isSymLink())
        return QFile::remove(path);
    // A failed removal does not stop the others, but the caller learns that something stayed.
    bool bAllGone = true;
    QDir dir(path);
    const QFileInfoList entries = dir.entryInfoList(kAllEntries);
    for (const QFileInfo &entry : entries) {
        const bool bGone = entry.isDir() && !entry.isSymLink() ? delFile(entry.filePath())   // removes the folder too
                                                              : QFile::remove(entry.filePath());
        bAllGone = bGone && bAllGone;
    }
    return QDir().rmdir(path) && bAllGone;
}

bool KStickerUtils::delFilesBeforeDate(const QString &day)
{
    notestore::KScopeLog scope("KStickerUtils::delFilesBeforeDate");
    const QString strBase = getAppDataDir(QStringLiteral("\\Veyra\\Tarnwell\\FileStorage\\"));
    if (strBase.isEmpty())
        return true;
    QDir base(strBase);
    // Only the day folders the store makes: anything else a user put there stays.
    static const QRegularExpression s_dayName(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QFileInfoList entries = base.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString strName = entry.fileName();
        if (!(strName < day) || entry.isSymLink() || !s_dayName.match(strName).hasMatch()
            || !QDate::fromString(strName, QStringLiteral("yyyy-MM-dd")).isValid())
            continue;
        delFile(entry.filePath());
        base.rmdir(strName);
    }
    return true;
}

QString KStickerUtils::retentionCutOffDay(int nDays)
{
    const int nKeep = nDays < 0 ? 0 : nDays;
    return currentDateTime().date().addDays(-qint64(nKeep)).toString(QStringLiteral("yyyy-MM-dd"));
}

QDateTime KStickerUtils::currentDateTime()
{
    {
        QMutexLocker lock(&g_clockMutex);
        if (g_clockSource)
            return g_clockSource();
    }
    return QDateTime::currentDateTime();
}

void KStickerUtils::setClockSource(std::function<QDateTime()> source)
{
    QMutexLocker lock(&g_clockMutex);
    g_clockSource = std::move(source);
}
