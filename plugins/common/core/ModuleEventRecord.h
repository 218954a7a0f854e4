#pragma once
// The envelope of every event the modules exchange through Corvane's dispatcher, and the
// JSON texts that UI plug-ins put inside their messages. Built into every module and plug-in.

#include <QByteArray>
#include <QDataStream>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// Category and actions of module events.
namespace ModuleEvent {
inline const char *const Category = "Sticker";

inline const char *const GetLesson = "getLesson";
inline const char *const GetSticker = "getSticker";
inline const char *const GetStickerCount = "getStickerCount";
inline const char *const AddSticker = "addSticker";
inline const char *const ReAddSticker = "reAddSticker";
inline const char *const DeleteSticker = "deleteSticker";
inline const char *const BuryingPoints = "buryingpoints";

inline const char *const GetLessonResult = "getLessonResult";
inline const char *const GetStickerResult = "getStickerResult";
inline const char *const GetStickerCountResult = "getStickerCountResult";
inline const char *const AddStickerResult = "addStickerResult";
inline const char *const DeleteStickerResult = "deleteStickerResult";

// "resultCode" of "addStickerResult": the sticker's state.
enum StickerState {
    StateStored = 0,        // stored, waiting for upload
    StateSent = 2,          // uploaded and reported
    StateUploadFailed = 3,  // object storage upload failed
    StateReportFailed = 4,  // report to the device-management server failed
    StateAgentMissing = 5,  // the device-management agent is missing
    StateRefused = 6        // not taken (too large, or too many waiting); nothing stored
};

// "resultCode" of "deleteStickerResult".
enum DeleteResult { DeleteDone = 1, DeleteFailed = 2 };
} // namespace ModuleEvent

class ModuleEventRecord
{
public:
    ModuleEventRecord(const QString &category, const QString &action);

    void setData(const QString &type, const QByteArray &data);
    // Reads an unused 32-bit integer, a 32-bit byte count and that many bytes.
    void setData(const QString &type, QDataStream &stream);

    void insertExtra(const QString &key, int value);
    void insertExtra(const QString &key, short value);
    void insertExtra(const QString &key, long value);      // stored as a string of digits
    void insertExtra(const QString &key, float value);
    void insertExtra(const QString &key, double value);
    void insertExtra(const QString &key, char value);      // one-character string
    void insertExtra(const QString &key, const QString &value);
    void insertExtra(const QString &key, const char *value) { insertExtra(key, QString::fromUtf8(value)); }
    void insertExtra(const QString &key, bool value);
    void insertExtra(const QString &key, const QJsonArray &value);

    QJsonObject toJson() const;
    QString toString() const;

    QString Category;
    QString Action;
    QString Type;
    QString Data;
    QJsonObject Extra;
};
