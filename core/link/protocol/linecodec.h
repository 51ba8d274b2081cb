#pragma once

#include <core/link/protocol/menuvocabulary.h>
#include <core/link/protocol/protocol_export.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Kelvane::Link {

/// The writing half of the link's line form: every line is UTF-16 in big-endian order
/// followed by CR LF. The main program starts its output on a connection with the
/// byte-order mark FE FF; the context-menu library writes none.
class KELVANE_LINK_PROTOCOL_EXPORT LineEncoder
{
public:
    explicit LineEncoder(bool byteOrderMark);

    /// The bytes of one line with its CR LF, the mark in front of the first one when asked.
    std::string encode(std::u16string_view line);

private:
    bool m_markPending;
};

/// The reading half: takes the received bytes in any pieces (a piece may end inside a
/// two-byte unit or between CR and LF), drops a U+FEFF that comes first in the stream,
/// and hands out complete lines without their terminator. A line ends at CR LF or at a
/// lone LF; a CR that no LF follows stays in the text. Not synchronised.
class KELVANE_LINK_PROTOCOL_EXPORT LineDecoder
{
public:
    explicit LineDecoder(std::size_t maxUnits = MenuVocabulary::MAX_LINE_UNITS);

    /// Adds received bytes.
    void feed(std::string_view bytes);
    /// The next complete line, or none until more bytes arrive. A line longer than the
    /// limit fails with a LinkIoError (TooLong).
    std::optional<std::u16string> nextLine();
    /// Whether bytes of an incomplete line are waiting.
    bool hasPartialLine() const;

private:
    std::size_t m_maxUnits;
    std::u16string m_units;
    std::size_t m_scanned = 0;
    std::optional<unsigned char> m_oddByte;
    bool m_atStart = true;
};

/// The value of a count line: plain decimal digits, no sign, within int; none otherwise.
KELVANE_LINK_PROTOCOL_EXPORT std::optional<int> parseCount(std::u16string_view line);

} // namespace Kelvane::Link
