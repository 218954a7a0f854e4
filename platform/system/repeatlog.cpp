#include "tw/repeatlog.h"

#include <chrono>

namespace tw::log {

RepeatedLine::RepeatedLine(Clock clock) : m_clock(std::move(clock))
{
    if (!m_clock) {
        m_clock = [] {
            return std::int64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now().time_since_epoch()).count());
        };
    }
}

bool RepeatedLine::occur(std::uint64_t *pCount)
{
    const std::int64_t now = m_clock();
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::uint64_t n = ++m_nCount;
    if (pCount)
        *pCount = n;
    if (n == 1 || n % Every == 0 || now - m_nWrittenAtMs >= IntervalMs) {
        m_nWrittenAtMs = now;
        return true;
    }
    return false;
}

std::uint64_t RepeatedLine::count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nCount;
}

std::string cutText(const char *data, std::size_t size, std::size_t limit)
{
    if (size <= limit)
        return std::string(data, size);
    std::size_t n = limit;
    // Back off to the start of a character.
    while (n > 0 && (static_cast<unsigned char>(data[n]) & 0xC0) == 0x80)
        --n;
    return std::string(data, n) + "... (" + std::to_string(size) + " bytes)";
}

} // namespace tw::log
