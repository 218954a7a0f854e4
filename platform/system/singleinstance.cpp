#include "tw/singleinstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tw {

QString namedMutexPath(const QString &name)
{
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty() || !QDir(dir).exists())
        dir = QStringLiteral("/tmp");
    QString file = name;
    file.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return dir + QLatin1Char('/') + file + QStringLiteral(".lock");
}

bool acquireNamedMutex(const QString &name, int waitMs)
{
    // O_CLOEXEC: a child started later (the updater, say) must not keep the lock alive after
    // this process is gone.
    const QByteArray path = QFile::encodeName(namedMutexPath(name));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;  // fd stays open: the process-wide handle
        if (errno != EWOULDBLOCK && errno != EINTR)
            break;
        if (waited.elapsed() >= waitMs)
            break;
        QThread::msleep(5);
    }
    ::close(fd);
    return false;
}

} // namespace tw
