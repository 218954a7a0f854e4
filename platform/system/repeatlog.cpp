/*
 * Throttles a repeated log line and prepares text for the log. RepeatedLine counts occurrences
 * under a mutex and says which ones to write; the clock can be injected so tests can drive the
 * interval. cutText shortens text at a UTF-8 character boundary and adds the whole size.
 * escapeText and quoteText turn control bytes and invalid UTF-8 into escapes, while valid
 * multibyte characters pass through unchanged.
 */
#include "tw/repeatlog.h"

#include <chrono>

namespace tw::log {

RepeatedLine::RepeatedLine(Clock clock) : m_clock(std::move(clock))
{
    // With no clock given, the steady clock is used, so changes to the wall clock cannot shorten
    // or stretch the interval.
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
    // Writes the first occurrence, every Every-th one, and any that arrives IntervalMs or more
    // after the last written one. The count grows either way, so pCount lets the caller report how
    // many occurrences were skipped.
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
    return cutText(data, size, limit, size);
}

std::string cutText(const char *data, std::size_t size, std::size_t limit, std::size_t wholeSize)
{
    // wholeSize lets a caller pass only a prefix of larger data and still report the full length.
    // The text is returned unchanged only when both the part and the whole fit within the limit.
    if (wholeSize <= limit && size <= limit)
        return std::string(data, size);
    std::size_t n = limit < size ? limit : size;
    // Back off to the start of a character.
    while (n > 0 && n < size && (static_cast<unsigned char>(data[n]) & 0xC0) == 0x80)
        --n;
    // Example: data "ab" + C3 A9 + "cd" (size 6) with limit 3. Byte 3 (A9) is a continuation byte,
    // so n backs off to 2 and the result is "ab... (6 bytes)".
    return std::string(data, n) + "... (" + std::to_string(wholeSize) + " bytes)";
}

namespace {

// Length of the UTF-8 character at data[i], 0 when the bytes there are not one.
std::size_t utf8Length(const unsigned char *data, std::size_t size, std::size_t i)
{
    const unsigned char c = data[i];
    std::size_t n = 0;
    std::uint32_t code = 0;
    // Lead bytes C0, C1 and F5–FF are rejected here, since C0 and C1 could only start overlong
    // two-byte forms. That is why the overlong check below covers only three- and four-byte
    // sequences.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        code = c & 0x07;
    } else {
        return 0;
    }
    if (i + n > size)
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((data[i + k] & 0xC0) != 0x80)
            return 0;
        // Example: E2 82 AC gives code 2, then (2<<6)|0x02 = 0x82, then (0x82<<6)|0x2C = 0x20AC,
        // so the length is 3.
        code = (code << 6) | (data[i + k] & 0x3F);
    }
    // E0 80 80 decodes to 0 (below 0x800) and counts as overlong; F4 90 80 80 decodes above
    // 0x10FFFF. Both give 0.
    const bool overlong = (n == 3 && code < 0x800) || (n == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (overlong || surrogate || code > 0x10FFFF)
        return 0;
    return n;
}

// Appends data to out and never clears it. quote additionally escapes double quotes for quoteText.
void appendEscaped(std::string &out, const char *data, std::size_t size, bool quote)
{
    static const char kHex[] = "0123456789abcdef";
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    auto hex = [&](unsigned char b) {
        out += "\\x";
        out += kHex[b >> 4];
        out += kHex[b & 0x0F];
    };
    for (std::size_t i = 0; i < size;) {
        const unsigned char c = bytes[i];
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (quote && c == '"') {
            out += "\\\"";
        } else if (c < 0x20 || c == 0x7F) {
            hex(c);
        } else if (c >= 0x80) {
            // n == 0 is tested first, so bytes[i+1] is read only when a complete sequence exists.
            // C2 80–C2 9F comes out as two escapes, because the lone continuation byte also fails
            // utf8Length on the next pass. For example, C2 85 gives "\xc2\x85".
            const std::size_t n = utf8Length(bytes, size, i);
            // The C1 controls (U+0080-U+009F) are control characters too.
            if (n == 0 || (c == 0xC2 && bytes[i + 1] < 0xA0)) {
                hex(c);
                ++i;
                continue;
            }
            // Valid multibyte characters are copied whole, and i jumps past all of their bytes.
            out.append(data + i, n);
            i += n;
            continue;
        } else {
            out += char(c);
        }
        ++i;
    }
}

} // namespace

std::string escapeText(const char *data, std::size_t size)
{
    std::string out;
    // Reserving the input size covers the common case where nothing is escaped. Each escape only
    // grows the string further.
    out.reserve(size);
    appendEscaped(out, data, size, false);
    return out;
}

std::string quoteText(const std::string &text)
{
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    appendEscaped(out, text.data(), text.size(), true);
    out += '"';
    return out;
}

} // namespace tw::log
