#pragma once
// Test helper: one file that cannot be removed while the object lives. Root ignores folder
// permissions, so as root the file is made immutable; anyone else loses write permission on
// the file's folder. ok() is false when neither works here (the test should skip).

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>

#include <unistd.h>

class Undeletable
{
public:
    explicit Undeletable(const QString &file)
        : m_strFile(file)
        , m_strDir(QFileInfo(file).absolutePath())
    {
        if (geteuid() == 0) {
            m_bImmutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), m_strFile}) == 0;
            m_bOk = m_bImmutable;
        } else {
            m_perms = QFile::permissions(m_strDir);
            const QFileDevice::Permissions noWrite = QFileDevice::WriteOwner | QFileDevice::WriteUser
                | QFileDevice::WriteGroup | QFileDevice::WriteOther;
            m_bOk = QFile::setPermissions(m_strDir, m_perms & ~noWrite);
        }
    }
    ~Undeletable() { release(); }
    Undeletable(const Undeletable &) = delete;
    Undeletable &operator=(const Undeletable &) = delete;

    bool ok() const { return m_bOk; }

    // Makes the file removable again (also done on destruction, so a failing test leaves
    // nothing its environment's clean-up cannot delete).
    void release()
    {
        if (!m_bOk)
            return;
        if (m_bImmutable)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_strFile});
        else
            QFile::setPermissions(m_strDir, m_perms);
        m_bOk = false;
    }

private:
    QString m_strFile;
    QString m_strDir;
    QFileDevice::Permissions m_perms;
    bool m_bImmutable = false;
    bool m_bOk = false;
};
