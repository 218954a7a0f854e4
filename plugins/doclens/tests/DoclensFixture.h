#pragma once
// Test helpers: sticker pictures on disk, the model's answer texts for lessons and stickers,
// and loading them into the viewer data the way the plug-in does.

#include <QColor>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include "KFileViewerData.h"

namespace fixture {

struct Sticker
{
    int lessonId;
    QString lessonName;
    QString name;
    QString path;
    QString createDate;
};

// A flat picture of that colour; the colour tells which sticker a label shows.
inline QString writePicture(const QString &dir, const QString &name, const QColor &colour, int w = 640, int h = 360)
{
    QDir().mkpath(dir);
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".jpg");
    image.save(path, "JPG", 95);
    return path;
}

// Distinct colours for the n-th sticker.
inline QColor colourOf(int n) { return QColor::fromHsv((n * 47) % 360, 220, 230); }

inline QString lessonsText(const QStringList &names, int firstId = 1)
{
    QJsonArray list;
    for (int i = 0; i < names.size(); ++i)
        list.append(QJsonObject{{"id", firstId + i}, {"lesson", names.at(i)}, {"type", ""}, {"period", ""}, {"state", 0}});
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"lessonList", list}}).toJson());
}

inline QString stickersText(const QList<Sticker> &stickers)
{
    QJsonArray list;
    for (const Sticker &s : stickers)
        list.append(QJsonObject{{"lessonId", s.lessonId}, {"lessonName", s.lessonName}, {"stickerName", s.name},
                                {"stickerPath", s.path}, {"createDate", s.createDate}, {"extension", "jpg"}});
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"stickerList", list}}).toJson());
}

// n stickers of a lesson, oldest first like the model's answer, pictures in dir.
inline QList<Sticker> makeStickers(const QString &dir, int lessonId, const QString &lessonName, int n, int colourBase = 0,
                                   int w = 640, int h = 360)
{
    QList<Sticker> list;
    for (int i = 0; i < n; ++i) {
        const QString name = QStringLiteral("s%1x%2").arg(lessonId).arg(i);
        list.append({lessonId, lessonName, name, writePicture(dir, name, colourOf(colourBase + i), w, h),
                     QStringLiteral("2026-12-%1 08:%2:00").arg(10 + lessonId, 2, 10, QLatin1Char('0')).arg(i, 2, 10, QLatin1Char('0'))});
    }
    return list;
}

// Loads lessons and their stickers into the data object, as one load of the plug-in does.
inline void load(KFileViewerData *data, const QStringList &lessons, const QList<QList<Sticker>> &stickers)
{
    data->clearSubjectInfo();
    data->handleLessons(lessonsText(lessons));
    for (const QList<Sticker> &list : stickers)
        data->handleSubjectInfo(stickersText(list));
    data->getSubjectInfoFinished();
}

inline QStringList subjectNames(KFileViewerData *data)
{
    QStringList names;
    for (int i = 0; i < data->getFvSubjectInfoCounts(); ++i) {
        FvSubjectInfo s;
        data->getFvSubjectInfo(i, s);
        names << s.lessonName;
    }
    return names;
}

inline QStringList stickerNames(KFileViewerData *data, int page)
{
    FvSubjectInfo s;
    data->getFvSubjectInfo(page, s);
    QStringList names;
    for (const FvStickerInfo &st : s.stickers)
        names << QString::fromStdString(st.stickerName);
    return names;
}

// The colour in the middle of a label's picture.
inline QColor centreColour(const QPixmap &pixmap)
{
    if (pixmap.isNull())
        return QColor();
    const QImage image = pixmap.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

inline bool near(const QColor &a, const QColor &b, int tolerance = 12)
{
    return a.isValid() && b.isValid() && qAbs(a.red() - b.red()) <= tolerance
        && qAbs(a.green() - b.green()) <= tolerance && qAbs(a.blue() - b.blue()) <= tolerance;
}

} // namespace fixture
