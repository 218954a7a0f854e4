/*
 * Creates new sticker records and turns them into JSON or compares them. The lesson constructor
 * takes a fresh UUID as the name, stamps the creation time, and places the file in today's day
 * folder under the application data directory; dayFolder creates that folder on demand. toJson and
 * operator== read the same fields, except that only equality looks at the sticker data.
 */
#include "KSticker.h"

#include "KStickerUtils.h"

#include <QUuid>

KSticker::KSticker(const KLesson &lesson)
{
    QString strName = QUuid::createUuid().toString();
    // The UUID "{xxxxxxxx-xxxx-…}" loses its braces and dashes, leaving 32 hex digits as the name.
    strName.remove(QLatin1Char('{')).remove(QLatin1Char('}')).remove(QLatin1Char('-'));
    m_strStickerName = strName.toStdString();

    // One reading of the clock gives both the time and the folder, so they never disagree.
    const QDateTime now = KStickerUtils::currentDateTime();
    m_strCreateDate = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    // When the folder cannot be made, dayFolder returns "" and the path becomes a bare
    // "<name>.jpg".
    const QString strFolder = dayFolder(now.toString(QStringLiteral("yyyy-MM-dd")));

    m_strExtension = "jpg";
    // The path is "<base><day>/<32 hex digits>.jpg", with the extension taken back from
    // m_strExtension.
    m_strStickerPath = QStringLiteral("%1%2.%3").arg(strFolder, strName, extension()).toStdString();
    m_nLessonId = lesson.id();
    m_strLessonName = lesson.name().toStdString();
    m_strLessonType = lesson.type().toStdString();
    m_nState = 0;
}

QString KSticker::dayFolder(const QString &day)
{
    KStickerUtils *pUtils = KStickerUtils::getInstance();
    const QString strBase = pUtils->getAppDataDir(QStringLiteral("\\Veyra\\Tarnwell\\FileStorage\\"));
    const QString strFolder = QStringLiteral("%1%2/").arg(strBase, day);
    // The folder string is built either way but returned only when makeDir succeeds.
    return pUtils->makeDir(strFolder) ? strFolder : QString();
}

QJsonObject KSticker::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("id"), m_nId);
    json.insert(QStringLiteral("stickerName"), stickerName());
    json.insert(QStringLiteral("stickerPath"), stickerPath());
    json.insert(QStringLiteral("extension"), extension());
    json.insert(QStringLiteral("lessonType"), lessonType());
    json.insert(QStringLiteral("lessonName"), lessonName());
    json.insert(QStringLiteral("lessonId"), m_nLessonId);
    json.insert(QStringLiteral("state"), m_nState);
    json.insert(QStringLiteral("createDate"), createDate());
    json.insert(QStringLiteral("ossUrl"), ossUrl());
    json.insert(QStringLiteral("ossPoint"), ossPoint());
    return json;
}

bool KSticker::operator==(const KSticker &other) const
{
    return m_nId == other.m_nId && m_strStickerData == other.m_strStickerData
        && m_strStickerName == other.m_strStickerName && m_strStickerPath == other.m_strStickerPath
        && m_strExtension == other.m_strExtension && m_strLessonType == other.m_strLessonType
        && m_strLessonName == other.m_strLessonName && m_nLessonId == other.m_nLessonId
        && m_nState == other.m_nState && m_strCreateDate == other.m_strCreateDate
        && m_strOssUrl == other.m_strOssUrl && m_strOssPoint == other.m_strOssPoint;
}
