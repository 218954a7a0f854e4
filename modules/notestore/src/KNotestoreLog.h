#pragma once
// The model's logger ("Notestore", after the module's file) and the entry/exit lines that most
// of its operations write at debug level.

#include <log4cxx/logger.h>

#include <cstddef>
#include <string>

class QByteArray;
class QJsonObject;
class QString;

namespace notestore {

log4cxx::LoggerPtr logger();

// A text from outside (a device's field, a server's answer, a name from an event) as a log line
// holds it: its first OutsideTextLimit bytes (whole UTF-8 characters) and its length, so that
// one device or server cannot roll the teacher's history out of the log.
constexpr std::size_t OutsideTextLimit = 2000;
std::string outsideText(const QString &text);
// Bytes of the text in UTF-8, counted without converting it.
std::size_t utf8Size(const QString &text);
std::string outsideText(const QByteArray &text);
std::string outsideText(const std::string &text);
// The JSON with each of its texts cut like that, for a line that shows it whole otherwise.
QJsonObject outsideTextsCut(const QJsonObject &json);

// Writes "******<name> in ******" now and "******<name> out ******" when it goes out of scope.
class KScopeLog
{
public:
    explicit KScopeLog(const char *name);
    ~KScopeLog();
    KScopeLog(const KScopeLog &) = delete;
    KScopeLog &operator=(const KScopeLog &) = delete;

private:
    const char *m_pName;
};

} // namespace notestore
