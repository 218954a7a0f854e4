#pragma once
// Test helper: a second connection to the model's database that holds its write lock
// (BEGIN EXCLUSIVE) until released, as another program or a stuck process would.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <atomic>

namespace classroom {

class WriteLock
{
public:
    WriteLock() : m_strName(QStringLiteral("write-lock-%1").arg(++s_nCount)) {}
    ~WriteLock()
    {
        release();
        QSqlDatabase::removeDatabase(m_strName);
    }
    WriteLock(const WriteLock &) = delete;
    WriteLock &operator=(const WriteLock &) = delete;

    // True once the lock is held; false with the reason in error() otherwise.
    bool take(const QString &file)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_strName);
        db.setDatabaseName(file);
        if (!db.open()) {
            m_strError = db.lastError().text();
            return false;
        }
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("BEGIN EXCLUSIVE"))) {
            m_strError = query.lastError().text();
            return false;
        }
        m_bHeld = true;
        return true;
    }

    // Ends the transaction without writing anything.
    void release()
    {
        if (!m_bHeld)
            return;
        QSqlDatabase db = QSqlDatabase::database(m_strName, false);
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        db.close();
        m_bHeld = false;
    }

    bool held() const { return m_bHeld; }
    QString error() const { return m_strError; }

private:
    static inline std::atomic<int> s_nCount{0};
    QString m_strName;
    QString m_strError;
    bool m_bHeld = false;
};

} // namespace classroom
