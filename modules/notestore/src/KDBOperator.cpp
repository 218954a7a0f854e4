/*
 * Keeps stickers and lessons in SQLite files, with a separate connection for each thread and file
 * name. getDatabase finds or registers that connection lazily. openDatabase opens it, first making
 * the file owner-only, then creates the tables. The public methods take m_mutex, attach a query to
 * the connection, then prepare, bind by position and run. Read methods copy rows into KSticker or
 * KLesson records. Failures are written to Qt's debug output. insertSticker wraps its insert in
 * BEGIN IMMEDIATE and COMMIT, and asks a caller's check before it writes. Each thread's
 * connections are closed when that thread ends.
 */
#include "KDBOperator.h"

#include "KStickerUtils.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QThread>
#include <QThreadStorage>
#include <QDebug>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlRecord>

#include <tw/paths.h>

namespace {

// The file name (without ".db") and the base of the Qt connection name used by the sticker and
// lesson methods. The generic record methods take their own name instead.
const QString kConnection = QStringLiteral("Tarnwell");

// Column positions of a "select * from t_sticker" row, looked up once per result.
struct StickerColumns
{
    // indexOf gives -1 for a column the result lacks. QSqlQuery::value(-1) gives an invalid
    // QVariant, so that field reads as 0 or an empty string.
    explicit StickerColumns(const QSqlRecord &record)
        : id(record.indexOf(QStringLiteral("id"))),
          name(record.indexOf(QStringLiteral("name"))),
          path(record.indexOf(QStringLiteral("path"))),
          extension(record.indexOf(QStringLiteral("extension"))),
          lessonName(record.indexOf(QStringLiteral("lessonName"))),
          lessonId(record.indexOf(QStringLiteral("lessonId"))),
          state(record.indexOf(QStringLiteral("state"))),
          createDate(record.indexOf(QStringLiteral("createDate"))),
          ossUrl(record.indexOf(QStringLiteral("ossUrl"))),
          ossPoint(record.indexOf(QStringLiteral("ossPoint")))
    {
    }

    // lessonType and stickerData are not stored and keep their values.
    void read(const QSqlQuery &query, KSticker &sticker) const
    {
        // A NULL column converts the same way: toInt gives 0 and toString gives an empty string.
        sticker.setId(query.value(id).toInt());
        sticker.setStickerName(query.value(name).toString());
        sticker.setStickerPath(query.value(path).toString());
        sticker.setExtension(query.value(extension).toString());
        sticker.setLessonName(query.value(lessonName).toString());
        sticker.setLessonId(query.value(lessonId).toInt());
        sticker.setState(query.value(state).toInt());
        sticker.setCreateDate(query.value(createDate).toString());
        sticker.setOssUrl(query.value(ossUrl).toString());
        sticker.setOssPoint(query.value(ossPoint).toString());
    }

    // Positions within the record the constructor was given. They are valid for every row of that
    // same result.
    int id, name, path, extension, lessonName, lessonId, state, createDate, ossUrl, ossPoint;
};

// Appends every row of a run query as a new record, in the order of the result.
void appendStickers(QSqlQuery &query, QList<KSticker> &stickers)
{
    // An empty result returns before any record is read. Nothing is appended, and entries already
    // in the list are kept, since the list is never cleared.
    if (!query.next())
        return;
    // Columns are looked up from the first row only, which saves a name lookup per row.
    const StickerColumns columns(query.record());
    do {
        KSticker sticker;
        columns.read(query, sticker);
        stickers.append(sticker);
    } while (query.next());
}

// The conditions of the listing and counting statements, with their values.
QString dateLessonCondition(const QString &date, bool before, int lessonId, QVariantList &values)
{
    // With date D, before true and lessonId 7, the result is " where createDate < ? and lessonId =
    // ?" and D and 7 are appended to values. With an empty date and lessonId 0 it is "", so every
    // row matches. Values are appended in placeholder order.
    QString strCondition;
    if (!date.isEmpty()) {
        strCondition = before ? QStringLiteral(" where createDate < ?") : QStringLiteral(" where createDate >= ?");
        values << date;
    }
    if (lessonId != 0) {
        strCondition += strCondition.isEmpty() ? QStringLiteral(" where lessonId = ?") : QStringLiteral(" and lessonId = ?");
        values << lessonId;
    }
    return strCondition;
}

// Prepares a read statement, binds its values by position and runs it once.
bool prepareAndRun(QSqlQuery &query, const QString &statement, const QVariantList &values)
{
    // A forward-only query lets the driver skip caching rows. Each caller reads its result in a
    // single pass.
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        return false;
    // Element i binds the i-th "?" of the statement.
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    return query.exec();
}

// Writes an error of a connection or query to Qt's debug output; false when there is none.
// One arg() call, so a "%1" in the error text or place stays as it is.
bool reportSqlError(const QSqlError &error, const QString &where, const QString &fallbackWhere, const QString &kind)
{
    // Nothing is logged when there is no error.
    if (error.type() == QSqlError::NoError)
        return false;
    // A statement error (type 2) in getStickerByID logs "<seconds>->KDBOperator::getStickerByID()
    // --- Database query operate error :[code2] <text>".
    qDebug().noquote() << QStringLiteral("%1->%2() --- %3%4] %5")
                              .arg(QString::number(QDateTime::currentSecsSinceEpoch()),
                                   where.isEmpty() ? fallbackWhere : where, kind, QString::number(int(error.type())),
                                   error.text());
    return true;
}

// The connections the current thread has set up, by file name; closed and removed from Qt's
// registry when the thread ends. At the end of the process (no application object any more)
// they are left to it.
struct ThreadConnections
{
    // Keyed by the connection name the caller passed, not by the per-thread Qt name stored in the
    // handle.
    QMap<QString, QSqlDatabase> map;

    // Names are collected and the map is cleared before removeDatabase. That way the handles held
    // here no longer refer to the connections when Qt removes them.
    ~ThreadConnections()
    {
        // Connections are neither closed nor removed in this case.
        if (!QCoreApplication::instance())
            return;
        QStringList names;
        for (auto it = map.begin(); it != map.end(); ++it) {
            names << it.value().connectionName();
            it.value().close();
        }
        map.clear();
        for (const QString &name : qAsConst(names))
            QSqlDatabase::removeDatabase(name);
    }
};

// Qt's thread storage, not thread_local: Qt ends it inside the thread's own finish, before
// QThread::wait() returns, so no connection is closed while the process is already ending.
QThreadStorage<ThreadConnections *> g_connections;

// Made on the thread's first use. QThreadStorage deletes the object, and so runs its destructor,
// when that thread exits.
ThreadConnections &threadConnections()
{
    if (!g_connections.hasLocalData())
        g_connections.setLocalData(new ThreadConnections);
    return *g_connections.localData();
}

} // namespace

// A function-local static, made on the first call with thread-safe initialization, so every caller
// shares one object and its m_mutex.
KDBOperator *KDBOperator::getInstance()
{
    static KDBOperator *s_pInstance = new KDBOperator;
    return s_pInstance;
}

// Each call gives a separate object with its own m_mutex. The connections, though, belong to the
// thread, so two objects used on one thread share them.
std::shared_ptr<KDBOperator> KDBOperator::newInstance()
{
    return std::make_shared<KDBOperator>();
}

// For "Name" on a thread whose id is 0x1a2b, the result is "Name-1a2b". Each thread then has its
// own entry in Qt's registry, as Qt connections are used only from the thread that made them.
QString KDBOperator::threadConnectionName(const QString &connectionName)
{
    return QStringLiteral("%1-%2").arg(connectionName, QString::number(quintptr(QThread::currentThreadId()), 16));
}

// A thread's second call returns the cached handle. The first call builds the file path, registers
// or reuses the Qt connection and caches it. The connection is not opened here.
QSqlDatabase KDBOperator::getDatabase(const QString &connectionName)
{
    const auto it = threadConnections().map.constFind(connectionName);
    if (it != threadConnections().map.constEnd())
        return it.value();

    const QString strFolder = KStickerUtils::getInstance()->getAppDataDir(QStringLiteral("\\Veyra\\Tarnwell\\config\\"));
    // SQLite makes the file but not its folder; a fresh profile has no configuration folder yet.
    if (!strFolder.isEmpty())
        KStickerUtils::getInstance()->makeDir(strFolder);
    // An empty folder gives just "Name.db", which is resolved against the working directory.
    const QString strFile = QStringLiteral("%1%2.db").arg(strFolder, connectionName);

    const QString strQtName = threadConnectionName(connectionName);
    QSqlDatabase db;
    // A registered name with no map entry is reused. Calling addDatabase again would replace the
    // connection, and Qt warns when it does.
    if (QSqlDatabase::contains(strQtName)) {
        db = QSqlDatabase::database(strQtName, false);
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), strQtName);
        // Another process holding the file briefly makes statements wait rather than fail.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    }
    // A changed file name takes effect only at the next open.
    db.setDatabaseName(strFile);
    threadConnections().map.insert(connectionName, db);
    return db;
}

// An already open connection returns true without running createTables again.
bool KDBOperator::openDatabase(QSqlDatabase &db)
{
    if (db.isOpen())
        return true;
    // The teacher's records are the owner's only; SQLite gives its journal files the mode of
    // the database file, so the file is made (empty is a valid new database) before it opens.
    const QString strFile = db.databaseName();
    // An in-memory database or an unnamed one has no file to prepare.
    if (!strFile.isEmpty() && strFile != QLatin1String(":memory:")) {
        QFile file(strFile);
        // The file is opened for writing only when it is absent, so an existing database is never
        // truncated.
        if (!file.exists() && file.open(QIODevice::WriteOnly))
            file.close();
        tw::paths::makePrivateFile(strFile);
    }
    // If table setup fails after opening, the connection is closed, so it is never left open
    // without its tables. Driver exceptions are swallowed, and the result is judged by isOpen
    // alone.
    try {
        if (db.open() && !createTables(db))
            db.close();
    } catch (...) {
    }
    // An error left over from an earlier failed attempt does not count once the file is open.
    if (!db.isOpen()) {
        getDatabaseLastError(db, QStringLiteral("KDBOperator::openDatabase"));
        return false;
    }
    return true;
}

bool KDBOperator::createTables(QSqlDatabase &db)
{
    // WAL with normal syncing: commits do not wait for the disk, a crash loses nothing already
    // committed to the log, and readers never block the writer.
    static const char *const statements[] = {
        "PRAGMA journal_mode=WAL",
        "PRAGMA synchronous=NORMAL",
        "create table if not exists t_sticker (id integer primary key autoincrement, name text, path text, "
        "extension text, lessonName text, lessonId integer, state integer, createDate text, ossUrl text, "
        "ossPoint text)",
        "create table if not exists t_lesson (id integer primary key, name text, type text, period text, "
        "state integer)",
        "create index if not exists idx_sticker_name on t_sticker (name)",
        "create index if not exists idx_sticker_lesson_date on t_sticker (lessonId, createDate)",
        "create index if not exists idx_sticker_date on t_sticker (createDate)",
    };
    // Statements run in order, each with its own query. The first failure is logged and stops the
    // loop, and earlier statements stay applied.
    for (const char *statement : statements) {
        QSqlQuery query(db);
        if (!query.exec(QString::fromLatin1(statement))) {
            getQueryLastError(query, QStringLiteral("KDBOperator::createTables"));
            return false;
        }
    }
    return true;
}

// The query is replaced only when the connection opens. On failure the caller's query is left
// untouched.
bool KDBOperator::attachQuery(const QString &connectionName, QSqlQuery &query)
{
    QSqlDatabase db = getDatabase(connectionName);
    const bool bOpen = openDatabase(db);
    if (bOpen)
        query = QSqlQuery(db);
    return bOpen;
}

// Takes no lock itself; callers hold m_mutex. Each inner list is one column bound to one
// placeholder, and execBatch runs the statement once per row. For example, {{a, b}, {1, 2}} with
// "values (?, ?)" inserts (a, 1) and then (b, 2).
bool KDBOperator::executeSQL(const QString &connectionName, const QString &statement, const QList<QVariantList> &values,
                             QString *pError)
{
    // pError gets the trimmed error text, or a fixed message when that text is blank. It is
    // written only on failure.
    const auto fail = [pError](const QSqlError &error) {
        if (pError)
            *pError = error.text().trimmed().isEmpty() ? QStringLiteral("unknown database error") : error.text().trimmed();
        return false;
    };
    QSqlQuery query;
    if (!attachQuery(connectionName, query))
        return fail(getDatabase(connectionName).lastError());
    try {
        if (!query.prepare(statement)) {
            getQueryLastError(query, QStringLiteral("KDBOperator::executeSQL"));
            return fail(query.lastError());
        }
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values.at(i));
        // A statement without values runs once.
        const bool bDone = values.isEmpty() ? query.exec() : query.execBatch();
        if (!bDone) {
            getQueryLastError(query, QStringLiteral("KDBOperator::executeSQL"));
            return fail(query.lastError());
        }
        return true;
    } catch (...) {
        if (pError)
            *pError = QStringLiteral("exception in the database driver");
        return false;
    }
}

// Rows are appended to those already in the list. Each row maps field name to value, so a repeated
// column name keeps its last value.
bool KDBOperator::select(const QString &connectionName, const QString &statement, const QList<QVariantList> &values,
                         QList<QVariantMap> &rows)
{
    QMutexLocker lock(&m_mutex);
    QSqlQuery query;
    if (!attachQuery(connectionName, query))
        return false;
    query.setForwardOnly(true);
    bool bDone = query.prepare(statement);
    if (bDone) {
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values.at(i));
        // A statement without values runs once.
        bDone = values.isEmpty() ? query.exec() : query.execBatch();
    }
    if (!bDone) {
        getQueryLastError(query, QStringLiteral("KDBOperator::select"));
        return false;
    }
    while (query.next()) {
        const QSqlRecord record = query.record();
        QVariantMap row;
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i), record.value(i));
        rows.append(row);
    }
    return true;
}

// Used by the sticker and lesson writes, which always go to kConnection.
bool KDBOperator::lockedExecute(const QString &statement, const QList<QVariantList> &values)
{
    QMutexLocker lock(&m_mutex);
    return executeSQL(kConnection, statement, values);
}

namespace {

// Built once and shared by every insert.
const QString &insertStickerStatement()
{
    static const QString statement = QStringLiteral(
        "insert into t_sticker (name, path, extension, lessonName, lessonId, state, createDate, "
        "ossUrl, ossPoint) values (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    return statement;
}

// Each placeholder gets a one-element column, so execBatch inserts exactly one row. The id is left
// to autoincrement.
QList<QVariantList> insertStickerValues(const KSticker &sticker)
{
    return {{sticker.stickerName()}, {sticker.stickerPath()}, {sticker.extension()}, {sticker.lessonName()},
            {sticker.lessonId()}, {sticker.state()}, {sticker.createDate()}, {sticker.ossUrl()}, {sticker.ossPoint()}};
}

} // namespace

// This overload never refuses the write.
bool KDBOperator::insertSticker(const KSticker &sticker, QString *pReason)
{
    return insertSticker(sticker, [] { return true; }, pReason);
}

// fnMayWrite runs while m_mutex is held and the write lock is taken. No other writer can come
// between its answer and the insert. pReason is written only when false is returned.
bool KDBOperator::insertSticker(const KSticker &sticker, const std::function<bool()> &fnMayWrite, QString *pReason)
{
    QMutexLocker lock(&m_mutex);
    QString strReason;
    const auto done = [&](bool bOk) {
        if (!bOk && pReason)
            *pReason = strReason;
        return bOk;
    };
    // Taking the write lock waits at most the busy time-out; a failure here leaves nothing open.
    if (!executeSQL(kConnection, QStringLiteral("BEGIN IMMEDIATE"), {}, &strReason))
        return done(false);
    // A refusal rolls back the still-empty transaction and reports "refused before writing".
    if (!fnMayWrite()) {
        strReason = QStringLiteral("refused before writing");
        endFailedTransaction();
        return done(false);
    }
    // A failed insert skips the COMMIT, and both failures end in endFailedTransaction.
    if (executeSQL(kConnection, insertStickerStatement(), insertStickerValues(sticker), &strReason)
        && executeSQL(kConnection, QStringLiteral("COMMIT"), {}, &strReason))
        return done(true);
    endFailedTransaction();
    return done(false);
}

void KDBOperator::endFailedTransaction()
{
    // The rollback's error text is not kept; only whether it succeeded matters.
    if (executeSQL(kConnection, QStringLiteral("ROLLBACK"), {}))
        return;
    // A transaction left open would keep the write lock and take in this thread's next writes,
    // the row its caller was told is not there among them: closing the connection drops it.
    QSqlDatabase db = getDatabase(kConnection);
    db.close();
}

// Deletes every row with that name. A name with no row still returns true.
bool KDBOperator::deleteStickerByName(const QString &name)
{
    return lockedExecute(QStringLiteral("delete from t_sticker where (name = ?)"), {{name}});
}

bool KDBOperator::deleteStickersBefore(const QString &date)
{
    return lockedExecute(QStringLiteral("delete from t_sticker where (createDate < ?)"), {{date}});
}

bool KDBOperator::updateStickerState(const KSticker &sticker)
{
    // Updates every row with that name. Only the state and the two remote fields change.
    return lockedExecute(QStringLiteral("update t_sticker set state = ?, ossUrl = ?, ossPoint = ? where name = ?"),
                         {{sticker.state()}, {sticker.ossUrl()}, {sticker.ossPoint()}, {sticker.stickerName()}});
}

// where is used only to label the logged error. Any exception from the driver returns false.
bool KDBOperator::lockedReadSticker(const char *where, const QString &statement, const QVariantList &values,
                                    KSticker &sticker)
{
    QMutexLocker lock(&m_mutex);
    try {
        QSqlQuery query;
        if (!attachQuery(kConnection, query))
            return false;
        if (!prepareAndRun(query, statement, values)) {
            getQueryLastError(query, QString::fromLatin1(where));
            return false;
        }
        // The last matching row wins; no row leaves the record as it was.
        if (query.next()) {
            const StickerColumns columns(query.record());
            do {
                columns.read(query, sticker);
            } while (query.next());
        }
        return true;
    } catch (...) {
        return false;
    }
}

// id is the primary key, so at most one row matches.
bool KDBOperator::getStickerByID(int id, KSticker &sticker)
{
    return lockedReadSticker("KDBOperator::getStickerByID", QStringLiteral("select * from t_sticker where id = ?"),
                             {id}, sticker);
}

// Names are not unique in the table. With several matches, the last row SQLite returns is the one
// kept.
bool KDBOperator::getStickerByName(const QString &name, KSticker &sticker)
{
    return lockedReadSticker("KDBOperator::getStickerByName",
                             QStringLiteral("select * from t_sticker where name = ?"), {name}, sticker);
}

// Appends in id order. An empty date with lessonId 0 lists every sticker.
bool KDBOperator::getStickerByDate(const QString &date, bool before, int lessonId, QList<KSticker> &stickers)
{
    QMutexLocker lock(&m_mutex);
    try {
        QSqlQuery query;
        if (!attachQuery(kConnection, query))
            return false;
        QVariantList values;
        const QString strStatement = QStringLiteral("select * from t_sticker")
            + dateLessonCondition(date, before, lessonId, values) + QStringLiteral(" order by id");
        if (!prepareAndRun(query, strStatement, values)) {
            getQueryLastError(query, QStringLiteral("KDBOperator::getStickerByDate"));
            return false;
        }
        appendStickers(query, stickers);
        return true;
    } catch (...) {
        return false;
    }
}

// Appends the matching stickers in id order to those already in the list.
bool KDBOperator::getStickersByState(int state, QList<KSticker> &stickers)
{
    QMutexLocker lock(&m_mutex);
    try {
        QSqlQuery query;
        if (!attachQuery(kConnection, query))
            return false;
        if (!prepareAndRun(query, QStringLiteral("select * from t_sticker where state = ? order by id"), {state})) {
            getQueryLastError(query, QStringLiteral("KDBOperator::getStickersByState"));
            return false;
        }
        appendStickers(query, stickers);
        return true;
    } catch (...) {
        return false;
    }
}

// A connection, statement or driver failure also returns 0, the same value as no matching rows.
int KDBOperator::getStickerCountByID(const QString &date, bool before, int lessonId)
{
    QMutexLocker lock(&m_mutex);
    try {
        QSqlQuery query;
        if (!attachQuery(kConnection, query))
            return 0;
        QVariantList values;
        const QString strStatement =
            QStringLiteral("select count(*) from t_sticker") + dateLessonCondition(date, before, lessonId, values);
        if (!prepareAndRun(query, strStatement, values)) {
            getQueryLastError(query, QStringLiteral("KDBOperator::getStickerCountByID"));
            return 0;
        }
        return query.next() ? query.value(0).toInt() : 0;
    } catch (...) {
        return 0;
    }
}

// One column per field, so execBatch writes one row per lesson. "Replace into" overwrites any row
// with the same id.
bool KDBOperator::replaceLessons(const QList<KLesson> &lessons)
{
    QVariantList ids, names, types, periods, states;
    for (const KLesson &lesson : lessons) {
        ids << lesson.id();
        names << lesson.name();
        types << lesson.type();
        periods << lesson.period();
        states << lesson.state();
    }
    return lockedExecute(
        QStringLiteral("Replace into t_lesson (id, 'name', 'type', 'period', 'state') values (?, ?, ?, ?, ?)"),
        {ids, names, types, periods, states});
}

// Lessons are appended, and each field is read by name from every row's record.
bool KDBOperator::getLessons(QList<KLesson> &lessons)
{
    QMutexLocker lock(&m_mutex);
    try {
        QSqlQuery query;
        if (!attachQuery(kConnection, query))
            return false;
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral("select * from t_lesson"))) {
            getQueryLastError(query, QStringLiteral("KDBOperator::getLessons"));
            return false;
        }
        while (query.next()) {
            const QSqlRecord record = query.record();
            lessons.append(KLesson(record.value(QStringLiteral("id")).toInt(),
                                   record.value(QStringLiteral("name")).toString(),
                                   record.value(QStringLiteral("type")).toString(),
                                   record.value(QStringLiteral("period")).toString(),
                                   record.value(QStringLiteral("state")).toInt()));
        }
        return true;
    } catch (...) {
        return false;
    }
}

// Opens the connection for the calling thread only; other threads keep their own.
bool KDBOperator::openConnection(const QString &connectionName)
{
    QMutexLocker lock(&m_mutex);
    QSqlDatabase db = getDatabase(connectionName);
    return openDatabase(db);
}

// An unknown name counts as closed. The map entry and Qt registration stay, so a later getDatabase
// on this thread reuses them and the next open reopens the file.
bool KDBOperator::closeConnection(const QString &connectionName)
{
    QMutexLocker lock(&m_mutex);
    auto it = threadConnections().map.find(connectionName);
    if (it == threadConnections().map.end())
        return true;
    if (it.value().isOpen())
        it.value().close();
    return !it.value().isOpen();
}

// insertRecords, updateRecords and deleteRecords differ only in name. Each runs executeSQL under
// m_mutex.
bool KDBOperator::insertRecords(const QString &connectionName, const QString &statement, const QList<QVariantList> &values)
{
    QMutexLocker lock(&m_mutex);
    return executeSQL(connectionName, statement, values);
}

bool KDBOperator::updateRecords(const QString &connectionName, const QString &statement, const QList<QVariantList> &values)
{
    QMutexLocker lock(&m_mutex);
    return executeSQL(connectionName, statement, values);
}

bool KDBOperator::deleteRecords(const QString &connectionName, const QString &statement, const QList<QVariantList> &values)
{
    QMutexLocker lock(&m_mutex);
    return executeSQL(connectionName, statement, values);
}

// False only when there is no error. True when an error was logged or when reading it threw.
bool KDBOperator::getDatabaseLastError(const QSqlDatabase &db, const QString &where)
{
    try {
        return reportSqlError(db.lastError(), where, QStringLiteral("KDBOperator::getDatabaseLastError"),
                              QStringLiteral("Database operate error :["));
    } catch (...) {
    }
    return true;
}

// The query's error is read after the failed prepare or run; a later statement on the same query
// would replace it.
bool KDBOperator::getQueryLastError(const QSqlQuery &query, const QString &where)
{
    try {
        return reportSqlError(query.lastError(), where, QStringLiteral("KDBOperator::getQueryLastError"),
                              QStringLiteral("Database query operate error :[code"));
    } catch (...) {
    }
    return true;
}
