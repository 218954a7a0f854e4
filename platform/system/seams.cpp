#include "tw/seams.h"
#include "tw/process.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QWidget>

#include <log4cxx/logger.h>

namespace tw {
namespace {

std::function<QPoint()> &cursorSource()
{
    static std::function<QPoint()> f;
    return f;
}

std::function<qint64()> &tickSource()
{
    static std::function<qint64()> f;
    return f;
}

// The marker that tw_embed_version puts in front of the version text, stored shifted by one so
// this library itself does not contain it.
QByteArray versionMarker()
{
    QByteArray m("\x02UX.GJMF.WFSTJPO;");
    for (char &c : m)
        c = char(c - 1);
    return m;  // "\x01TW-FILE-VERSION:"
}

} // namespace

QPoint cursorPos()
{
    if (const auto &f = cursorSource())
        return f();
    return QCursor::pos();
}

void setCursorPosSource(std::function<QPoint()> f)
{
    cursorSource() = std::move(f);
}

qint64 tickCount()
{
    if (const auto &f = tickSource())
        return f();
    // Milliseconds since the monotonic clock's reference (boot), like Windows' tick count.
    QElapsedTimer t;
    t.start();
    return t.msecsSinceReference();
}

void setTickCountSource(std::function<qint64()> f)
{
    tickSource() = std::move(f);
}

void raiseOnTop(QWidget *w)
{
    if (!w)
        return;
    w->show();
    w->raise();
}

int showInTaskbar(QWidget *w, int show)
{
    if (!w || !w->isWindow())
        return 0;
    const bool skip = !show;
    const Qt::WindowFlags flags = w->windowFlags();
    const bool isTool = (flags & Qt::WindowType_Mask) == Qt::Tool;
    if (isTool == skip)
        return 1;
    // A tool window has no taskbar button. Changing the type re-creates the native window,
    // which hides it, so show it again if it was visible.
    const bool visible = w->isVisible();
    Qt::WindowFlags next = flags & ~Qt::WindowType_Mask;
    next |= skip ? Qt::Tool : Qt::Window;
    w->setWindowFlags(next);
    if (visible)
        w->show();
    return 1;
}

QString fileVersion(const QString &filePath)
{
    const QString none = QStringLiteral("1.0.0.0");
    QFile f(filePath);
    if (!f.open(QIODevice::ReadOnly))
        return none;
    const QByteArray marker = versionMarker();
    const qint64 chunk = 1 << 20;
    QByteArray carry;
    while (!f.atEnd()) {
        QByteArray data = carry + f.read(chunk);
        const int at = data.indexOf(marker);
        if (at >= 0) {
            int end = data.indexOf('\0', at + marker.size());
            if (end < 0) {  // text runs over the chunk edge
                data += f.read(64);
                end = data.indexOf('\0', at + marker.size());
            }
            if (end > at + marker.size() && end - at - marker.size() <= 32)
                return QString::fromLatin1(data.mid(at + marker.size(), end - at - marker.size()));
            return none;
        }
        carry = data.right(marker.size());
    }
    return none;
}

bool startDetached(const QString &program, const QStringList &args, const QString &workDir)
{
    static const log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("Tarnwell.Platform");
    process::SpawnRequest request;
    request.program = program.toStdString();
    request.args.push_back(request.program);
    for (const QString &a : args)
        request.args.push_back(a.toStdString());
    request.workDir = workDir.toStdString();
    std::string error;
    const pid_t pid = process::startDetached(request, &error);
    if (pid <= 0) {
        LOG4CXX_WARN(logger, "cannot start " << program.toStdString() << ": " << error);
        return false;
    }
    LOG4CXX_INFO(logger, "started " << program.toStdString() << " pid " << pid);
    return true;
}

bool dryRun()
{
    return qEnvironmentVariable("TARNWELL_DRY_RUN") == QLatin1String("1");
}

} // namespace tw
