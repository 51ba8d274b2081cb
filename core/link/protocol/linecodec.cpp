/*
 * Converts lines to and from big-endian UTF-16 bytes ended by CR LF, and parses decimal counts.
 * The decoder takes chunks cut at any byte through feed and keeps the unfinished rest; nextLine
 * then hands out one line per call until it has none.
 */
#include "linecodec.h"

#include "linkioerror.h"

#include <climits>

namespace Kelvane::Link {

namespace {

constexpr char16_t BYTE_ORDER_MARK = 0xFEFF;

void appendUnit(std::string& out, char16_t unit)
{
    out += static_cast<char>(unit >> 8);
    out += static_cast<char>(unit & 0xFF);
}

} // namespace

LineEncoder::LineEncoder(bool byteOrderMark)
    : m_markPending(byteOrderMark)
{ }

std::string LineEncoder::encode(std::u16string_view line)
{
    std::string bytes;
    // Two bytes per unit, plus two each for the mark, CR and LF.
    bytes.reserve(2 * line.size() + 6);
    if (m_markPending) {
        appendUnit(bytes, BYTE_ORDER_MARK);
        m_markPending = false;
    }
    for (const char16_t unit : line)
        appendUnit(bytes, unit);
    appendUnit(bytes, u'\r');
    appendUnit(bytes, u'\n');
    return bytes;
}

LineDecoder::LineDecoder(std::size_t maxUnits)
    : m_maxUnits(maxUnits)
{ }

void LineDecoder::feed(std::string_view bytes)
{
    std::size_t i = 0;
    // A chunk may end inside a unit: after 00, the chunk 41 00 completes 0x0041 and leaves 00
    // waiting.
    if (m_oddByte && !bytes.empty()) {
        m_units += static_cast<char16_t>((*m_oddByte << 8) | static_cast<unsigned char>(bytes[0]));
        m_oddByte.reset();
        i = 1;
    }
    for (; i + 1 < bytes.size(); i += 2) {
        m_units += static_cast<char16_t>((static_cast<unsigned char>(bytes[i]) << 8)
                                         | static_cast<unsigned char>(bytes[i + 1]));
    }
    if (i < bytes.size())
        m_oddByte = static_cast<unsigned char>(bytes[i]);
    // Waits for a whole unit, so a mark split between chunks is still found. A later 0xFEFF stays
    // in the text.
    if (m_atStart && !m_units.empty()) {
        if (m_units.front() == BYTE_ORDER_MARK)
            m_units.erase(0, 1);
        m_atStart = false;
    }
}

std::optional<std::u16string> LineDecoder::nextLine()
{
    const std::size_t end = m_units.find(u'\n', m_scanned);
    if (end == std::u16string::npos) {
        // Remembers what was searched, so that a line arriving in small chunks is not scanned from
        // its start each time.
        m_scanned = m_units.size();
        // One unit more than the limit may be the CR of a line of full length.
        if (m_units.size() > m_maxUnits + 1)
            throw LinkIoError(LinkIoError::Kind::TooLong, "A received line is too long.");
        return std::nullopt;
    }
    std::size_t textEnd = end;
    // The CR is optional; a bare LF also ends a line.
    if (textEnd > 0 && m_units[textEnd - 1] == u'\r')
        --textEnd;
    // Catches a long line that arrived together with its end. It stays in the buffer, so another
    // call throws again.
    if (textEnd > m_maxUnits)
        throw LinkIoError(LinkIoError::Kind::TooLong, "A received line is too long.");
    std::u16string line = m_units.substr(0, textEnd);
    m_units.erase(0, end + 1);
    m_scanned = 0;
    return line;
}

bool LineDecoder::hasPartialLine() const
{
    return !m_units.empty() || m_oddByte.has_value();
}

std::optional<int> parseCount(std::u16string_view line)
{
    // Ten digits cannot overflow a long long; with a 32-bit int, "2147483647" passes and
    // "2147483648" is refused below.
    if (line.empty() || line.size() > 10)
        return std::nullopt;
    long long value = 0;
    for (const char16_t unit : line) {
        if (unit < u'0' || unit > u'9')
            return std::nullopt;
        value = value * 10 + (unit - u'0');
    }
    if (value > INT_MAX)
        return std::nullopt;
    return static_cast<int>(value);
}

} // namespace Kelvane::Link
