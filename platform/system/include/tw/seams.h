#pragma once
// Small machine-facing functions behind one seam each, so tests can replace them.
// Passing an empty std::function restores the real one.

#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace tw {

QPoint cursorPos();                                   // QCursor::pos()
void setCursorPosSource(std::function<QPoint()> f);
qint64 tickCount();                                   // ms on a monotonic clock (QElapsedTimer)
void setTickCountSource(std::function<qint64()> f);
void raiseOnTop(QWidget *w);                          // show() + raise() (+ stays-on-top hint kept)
int showInTaskbar(QWidget *w, int show);              // skip-taskbar state; 1 done, 0 failed
QString fileVersion(const QString &filePath);         // version compiled into that file, "1.0.0.0" if none
// Starts program with exactly these arguments, never through a shell; false when it cannot be
// started. Not gated by dryRun(): tests point it at stub programs.
bool startDetached(const QString &program, const QStringList &args, const QString &workDir = QString());
bool dryRun();                                        // TARNWELL_DRY_RUN=1

} // namespace tw
