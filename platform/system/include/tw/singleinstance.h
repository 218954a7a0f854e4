#pragma once
// Named mutex for a single running instance: an exclusive flock on "<name>.lock" in
// $XDG_RUNTIME_DIR (else /tmp). The kernel drops the lock when the owner dies, which is the
// "abandoned" case: the next taker simply gets it.

#include <QString>

namespace tw {

// The lock file for a mutex name ("/" and "\" in the name become "_").
QString namedMutexPath(const QString &name);

// Tries to take the mutex for up to waitMs. On success the lock is held until the process ends
// (the descriptor is never closed and is not inherited by child processes).
bool acquireNamedMutex(const QString &name, int waitMs);

} // namespace tw
