#pragma once
// Log lines that outside input can repeat at will (a dropped send, a refused message): the
// first is written, then only a count, so that one sender cannot fill the log and roll the
// teacher's history out of it. Qt-free, so that libraries and services of any layer use it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace tw::log {

class RepeatedLine
{
public:
    // A monotonic clock in milliseconds; the steady clock when none is given (tests give one).
    using Clock = std::function<std::int64_t()>;
    static constexpr std::int64_t IntervalMs = 1000;
    static constexpr std::uint64_t Every = 100;

    explicit RepeatedLine(Clock clock = Clock());

    // Notes one occurrence. True when the line is to be written now: the first time, then when
    // a second has passed since the last written line, and at every hundredth occurrence.
    // *pCount receives the occurrences so far. Safe from any thread.
    bool occur(std::uint64_t *pCount = nullptr);
    std::uint64_t count() const;

private:
    Clock m_clock;
    mutable std::mutex m_mutex;
    std::uint64_t m_nCount = 0;
    std::int64_t m_nWrittenAtMs = 0;
};

// A text from outside as a log line may hold it: whole when at most limit bytes, else its
// start (whole UTF-8 characters, at most limit bytes) and "... (<n> bytes)".
std::string cutText(const char *data, std::size_t size, std::size_t limit);
inline std::string cutText(const std::string &text, std::size_t limit)
{
    return cutText(text.data(), text.size(), limit);
}
// The same for a text of wholeSize bytes of which only the start (data, size) is at hand, so
// that a text of megabytes need not be converted whole to be logged.
std::string cutText(const char *data, std::size_t size, std::size_t limit, std::size_t wholeSize);

// A text from outside (a path, a name) as one log line shows it: backslash as "\\", line feed
// and tab as "\n" and "\t", every other control character and every byte that is not part of
// UTF-8 as "\xHH". Nothing it holds can start a line of its own or pass for another text.
std::string escapeText(const char *data, std::size_t size);
inline std::string escapeText(const std::string &text)
{
    return escapeText(text.data(), text.size());
}
// escapeText() in double quotes, a quote inside written as "\"".
std::string quoteText(const std::string &text);

} // namespace tw::log
