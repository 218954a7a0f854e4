#pragma once
// File helpers of the sticker model: where the product's folders lie under the user's
// application data, whole-file reads and writes, folders, deletion and the day-folder clean-up.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>

class KStickerUtils
{
public:
    // The one instance, created on first use (it holds no state).
    static KStickerUtils *getInstance();

    // The user's application-data folder followed by suffix. Suffixes are written with
    // backslashes ("\Veyra\Tarnwell\config\") and arrive with "/". "" when there is no folder.
    QString getAppDataDir(const QString &suffix);
    // Whole file into out; out is emptied on failure.
    bool readFile(const QString &path, QByteArray &out);
    // Makes sure dir exists, then replaces dir + fileName with text as UTF-8, owner-only.
    bool saveFile(const QString &dir, const QString &fileName, const QString &text);
    // True when the folder exists or could be created with all missing parents; inside the
    // product folder every folder on the way is made owner-only.
    bool makeDir(const QString &path);
    // Deletes a file, or a folder with everything in it. False when path names nothing or
    // when anything could not be removed (the rest is still removed).
    bool delFile(const QString &path);
    // Deletes the day folders ("yyyy-MM-dd", real dates) of the sticker storage folder whose
    // names sort before day; every other entry stays.
    bool delFilesBeforeDate(const QString &day);

    // Decrypts the hexadecimal text of the encrypted service configuration; "" on any failure.
    QString aesDecrypt(const QByteArray &hexText);

    // The day ("yyyy-MM-dd") before which stickers are out of retention: today minus nDays.
    // A negative period counts as 0, so nothing of today or later is ever cut.
    static QString retentionCutOffDay(int nDays);

    // Local date and time as the model sees it; tests replace the source (an empty function
    // restores the system clock).
    static QDateTime currentDateTime();
    static void setClockSource(std::function<QDateTime()> source);

private:
    KStickerUtils() = default;
};
