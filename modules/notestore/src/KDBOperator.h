#pragma once
// The model's SQLite store: t_sticker (one row per sticker) and t_lesson (one row per lesson) in
// Tarnwell.db in the product configuration folder. One process-wide instance and one mutex that
// makes every statement operation run alone. Every value a statement uses is bound, never put
// into the statement's text. A Qt database connection may only be used by the thread that made
// it: each thread gets its own connection to the file ("Tarnwell" followed by the thread), closed
// and removed when that thread ends.

#include "KLesson.h"
#include "KSticker.h"

#include <QList>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>

class KDBOperator
{
public:
    static KDBOperator *getInstance();
    static std::shared_ptr<KDBOperator> newInstance();

    // Statement operations: each takes the mutex for its whole run; false (or 0) when the
    // connection cannot be opened or the statement fails.
    // The row is written in a transaction of its own: false means no row, now or later (what
    // could not be committed is rolled back), with the database's reason in *pReason.
    bool insertSticker(const KSticker &sticker, QString *pReason = nullptr);
    // The same, asking fnMayWrite once the database's write lock is held: when it says false,
    // nothing is written. Whoever decides meanwhile sees either no row or one being committed.
    bool insertSticker(const KSticker &sticker, const std::function<bool()> &fnMayWrite, QString *pReason = nullptr);
    bool deleteStickerByName(const QString &name);
    bool deleteStickersBefore(const QString &date);
    bool updateStickerState(const KSticker &sticker);
    bool getStickerByID(int id, KSticker &sticker);
    bool getStickerByName(const QString &name, KSticker &sticker);
    // Stickers created on or after date (before = false) or before it (before = true); an empty
    // date has no date condition, lessonId 0 means every lesson. In the order of their ids.
    bool getStickerByDate(const QString &date, bool before, int lessonId, QList<KSticker> &stickers);
    int getStickerCountByID(const QString &date, bool before, int lessonId);
    // Stickers in the given state, oldest first.
    bool getStickersByState(int state, QList<KSticker> &stickers);
    bool replaceLessons(const QList<KLesson> &lessons);
    bool getLessons(QList<KLesson> &lessons);

    // The calling thread's connection to the file of that name, set up on first use. Takes no
    // lock.
    QSqlDatabase getDatabase(const QString &connectionName);
    // The Qt connection name the calling thread uses for the file of that name.
    static QString threadConnectionName(const QString &connectionName);
    // True when the connection is open or could be opened; a newly opened connection gets the
    // tables and indexes when they are missing.
    bool openDatabase(QSqlDatabase &db);
    bool attachQuery(const QString &connectionName, QSqlQuery &query);
    // Runs a write statement as a batch: values holds one list per placeholder, all of the same
    // length, and each position across the lists makes one execution. Takes no lock. On failure
    // the database's reason goes to *pError when given.
    bool executeSQL(const QString &connectionName, const QString &statement, const QList<QVariantList> &values,
                    QString *pError = nullptr);
    // Under the mutex: runs a statement with bound values and appends every row as a map from
    // column name to value.
    bool select(const QString &connectionName, const QString &statement, const QList<QVariantList> &values,
                QList<QVariantMap> &rows);

    // Open or close the calling thread's connection.
    bool openConnection(const QString &connectionName);
    bool closeConnection(const QString &connectionName);
    // Lock the mutex and run executeSQL.
    bool insertRecords(const QString &connectionName, const QString &statement, const QList<QVariantList> &values);
    bool updateRecords(const QString &connectionName, const QString &statement, const QList<QVariantList> &values);
    bool deleteRecords(const QString &connectionName, const QString &statement, const QList<QVariantList> &values);

    // True when the connection or query reports an error; writes it to Qt's debug output.
    bool getDatabaseLastError(const QSqlDatabase &db, const QString &where);
    bool getQueryLastError(const QSqlQuery &query, const QString &where);

    KDBOperator() = default;
    KDBOperator(const KDBOperator &) = delete;
    KDBOperator &operator=(const KDBOperator &) = delete;

private:
    bool createTables(QSqlDatabase &db);
    bool lockedExecute(const QString &statement, const QList<QVariantList> &values);
    // Under the mutex, after a failed write in a transaction: rolls it back, or closes the
    // connection (which drops it) when that fails.
    void endFailedTransaction();
    bool lockedReadSticker(const char *where, const QString &statement, const QVariantList &values, KSticker &sticker);

    QMutex m_mutex;
};
