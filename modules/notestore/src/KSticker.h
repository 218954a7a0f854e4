#pragma once
// One stored sticker: the JPEG file in its day folder, its t_sticker row and its upload state.

#include "KLesson.h"

#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <string>

class KSticker
{
public:
    // The empty record: integers 0, strings empty (database reads, queue items).
    KSticker() = default;
    // A new sticker of the lesson: random name, creation time and the path in today's folder,
    // taken from one reading of the clock; state 0.
    explicit KSticker(const KLesson &lesson);

    int id() const { return m_nId; }
    void setId(int nId) { m_nId = nId; }
    QString stickerData() const { return QString::fromStdString(m_strStickerData); }
    void setStickerData(const QString &str) { m_strStickerData = str.toStdString(); }
    QString stickerName() const { return QString::fromStdString(m_strStickerName); }
    void setStickerName(const QString &str) { m_strStickerName = str.toStdString(); }
    QString stickerPath() const { return QString::fromStdString(m_strStickerPath); }
    void setStickerPath(const QString &str) { m_strStickerPath = str.toStdString(); }
    QString extension() const { return QString::fromStdString(m_strExtension); }
    void setExtension(const QString &str) { m_strExtension = str.toStdString(); }
    QString lessonType() const { return QString::fromStdString(m_strLessonType); }
    void setLessonType(const QString &str) { m_strLessonType = str.toStdString(); }
    QString lessonName() const { return QString::fromStdString(m_strLessonName); }
    void setLessonName(const QString &str) { m_strLessonName = str.toStdString(); }
    int lessonId() const { return m_nLessonId; }
    void setLessonId(int nId) { m_nLessonId = nId; }
    int state() const { return m_nState; }
    void setState(int nState) { m_nState = nState; }
    QString createDate() const { return QString::fromStdString(m_strCreateDate); }
    void setCreateDate(const QString &str) { m_strCreateDate = str.toStdString(); }
    QString ossUrl() const { return QString::fromStdString(m_strOssUrl); }
    void setOssUrl(const QString &str) { m_strOssUrl = str.toStdString(); }
    QString ossPoint() const { return QString::fromStdString(m_strOssPoint); }
    void setOssPoint(const QString &str) { m_strOssPoint = str.toStdString(); }

    // The eleven members "id" ... "ossPoint"; never "stickerData".
    QJsonObject toJson() const;

    // The folder of one day ("yyyy-MM-dd") below the sticker storage, ending in "/", created when
    // missing; "" when it cannot be created.
    static QString dayFolder(const QString &day);

    bool operator==(const KSticker &other) const;

private:
    int m_nId = 0;
    std::string m_strStickerData;
    std::string m_strStickerName;
    std::string m_strStickerPath;
    std::string m_strExtension;
    std::string m_strLessonType;
    std::string m_strLessonName;
    int m_nLessonId = 0;
    int m_nState = 0;
    std::string m_strCreateDate;
    std::string m_strOssUrl;
    std::string m_strOssPoint;
};

Q_DECLARE_METATYPE(KSticker)
