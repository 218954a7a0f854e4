#pragma once
// Diagnostic texts of the library.

#include <QByteArray>
#include <QString>

namespace hostkit {

// Longest message the library writes, its terminating zero included.
constexpr int kMessageBufferSize = 1024;

// `pattern` with its first "%s" replaced by `text` (UTF-8), cut to fit the message buffer at
// a character boundary. The text is never read as a format.
QByteArray boundedMessage(const char *pattern, const QByteArray &text);

// boundedMessage() written as one Qt debug message, `text` (a path, a name) escaped so that it
// stays on that one line.
void debugMessage(const char *pattern, const QByteArray &text);

// `path` as the file system's bytes. False, with a debug line naming `call`, when the text names
// no file exactly: a zero byte would cut it short, and a character that does not encode (a lone
// surrogate, which encoding drops or turns into "?") would name another entry.
bool exactPath(const char *call, const QString &path, QByteArray &bytes);

} // namespace hostkit
