#pragma once
// Diagnostic texts of the library.

#include <QByteArray>

namespace hostkit {

// Longest message the library writes, its terminating zero included.
constexpr int kMessageBufferSize = 1024;

// `pattern` with its first "%s" replaced by `text` (UTF-8), cut to fit the message buffer at
// a character boundary. The text is never read as a format.
QByteArray boundedMessage(const char *pattern, const QByteArray &text);

// boundedMessage() written as one Qt debug message, `text` (a path, a name) escaped so that it
// stays on that one line.
void debugMessage(const char *pattern, const QByteArray &text);

} // namespace hostkit
