#pragma once

#include <differs/text/text_export.h>

#include <QByteArray>
#include <QString>

#include <optional>

class QIODevice;

namespace Kelvane::Text {

/// Recognises the byte-order mark at the start of a file and names its charset. The marks are
/// tried in a fixed order, so FF FE 00 00 is UTF-32 little-endian, never UTF-16.
class KELVANE_DIFFERS_TEXT_EXPORT CharsetSniffer
{
public:
    CharsetSniffer() = delete;

    /// The charset whose mark begins the stream, or none; reads at most 4 bytes and closes
    /// the stream. A read failure is a CoreFailure.
    static std::optional<QString> detect(QIODevice& input);
    /// The charset whose mark begins the bytes, or none.
    static std::optional<QString> detect(QByteArrayView bytes);
    /// The UTF-16 charset ("UTF-16LE" or "UTF-16BE") of bytes without a mark that hold NUL
    /// bytes in the pattern of UTF-16 text, or none: more than half of the byte pairs have a
    /// NUL on the same side (text mostly in the Latin range), and the pairs read that way are
    /// UTF-16 text (no NUL character, no
    /// control character other than tab and line breaks, no lone surrogate). `whole` tells
    /// that the bytes are all the file's: then an odd count or a cut-off pair at the end is
    /// not UTF-16; for a start of the file, they are ignored.
    static std::optional<QString> detectUnmarkedUtf16(QByteArrayView bytes, bool whole);
    /// The charset of a file without a mark (when its bytes are valid UTF-8) and of texts
    /// held in memory: "UTF-8".
    static QString defaultCharset();
    /// The lossless single-byte charset of a file without a mark whose bytes are not valid
    /// UTF-8: "ISO-8859-1".
    static QString fallbackCharset();
    /// The mark bytes of a charset of the table; any other charset is an illegal argument.
    static QByteArray byteOrderMark(const QString& charset);
};

} // namespace Kelvane::Text
