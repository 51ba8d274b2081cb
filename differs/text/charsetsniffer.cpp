/*
 * Finds out which Unicode encoding a text starts in, first by its byte-order mark and, for bytes
 * without one, by where the NUL bytes fall. The stream form of detect gathers the first bytes and
 * passes them to the form that takes bytes. One table of marks serves both detect and
 * byteOrderMark, so a name returned by the first is accepted by the second.
 */
#include "charsetsniffer.h"

#include <core/services/failures/checks.h>

#include <QIODevice>
#include <QStringDecoder>

#include <algorithm>
#include <array>

namespace Kelvane::Text {

namespace {

struct Mark
{
    const char* charset;
    // Built with an explicit length, since the UTF-32 marks contain zero bytes that would end a C
    // string.
    QByteArrayView bytes;
};

// The order matters: the UTF-32 little-endian mark begins with the UTF-16 one.
const std::array<Mark, 5> s_byteOrderMarks {{
    {"UTF-32BE", QByteArrayView("\x00\x00\xFE\xFF", 4)},
    {"UTF-32LE", QByteArrayView("\xFF\xFE\x00\x00", 4)},
    {"UTF-16BE", QByteArrayView("\xFE\xFF", 2)},
    {"UTF-16LE", QByteArrayView("\xFF\xFE", 2)},
    {"UTF-8", QByteArrayView("\xEF\xBB\xBF", 3)},
}};

} // namespace

std::optional<QString> CharsetSniffer::detect(QIODevice& input)
{
    char buffer[4];
    qint64 count = 0;
    // One read may deliver fewer bytes than asked for, so reading goes on until four are there or
    // the input ends. A shorter file simply gives a shorter view.
    while (count < qint64(sizeof buffer)) {
        const qint64 read = input.read(buffer + count, qint64(sizeof buffer) - count);
        if (read < 0) {
            // Taken before close(), which resets the device's error string.
            const QString reason = input.errorString();
            input.close();
            throw Core::CoreFailure(QStringLiteral("Could not read the start of the text: ")
                                    + reason);
        }
        if (read == 0)
            break;
        count += read;
    }
    input.close();
    return detect(QByteArrayView(buffer, count));
}

std::optional<QString> CharsetSniffer::detect(QByteArrayView bytes)
{
    for (const Mark& mark : s_byteOrderMarks) {
        if (bytes.startsWith(mark.bytes))
            return QString::fromLatin1(mark.charset);
    }
    return std::nullopt;
}

std::optional<QString> CharsetSniffer::detectUnmarkedUtf16(QByteArrayView bytes, bool whole)
{
    if (bytes.size() < 2 || (whole && bytes.size() % 2 != 0))
        return std::nullopt;
    // Drops a last unpaired byte: 5 bytes become 4. A whole file of odd length has been refused
    // above.
    const QByteArrayView pairs = bytes.first(bytes.size() & ~qsizetype(1));
    qsizetype evenNuls = 0;
    qsizetype oddNuls = 0;
    for (qsizetype i = 0; i < pairs.size(); i += 2) {
        evenNuls += pairs[i] == '\0';
        oddNuls += pairs[i + 1] == '\0';
    }
    // Text in a script of the Latin alphabet has a NUL in most pairs, on the side of the high
    // byte; fewer leave too little to tell text from numbers.
    const qsizetype count = pairs.size() / 2;
    // The high byte comes second in little-endian text: 61 00 62 00 gives oddNuls 2 and evenNuls 0
    // over 2 pairs, and 4 > 2 passes the test below. Exactly half is not enough.
    const bool littleEndian = oddNuls > evenNuls;
    if (std::max(evenNuls, oddNuls) * 2 <= count)
        return std::nullopt;
    QStringDecoder decoder(littleEndian ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                           QStringConverter::Flag::Stateless);
    const QString text = decoder(pairs);
    if (decoder.hasError())
        return std::nullopt;
    // The NUL character counts as a control here, so a pair 00 00 rules the bytes out. A valid
    // surrogate pair is stepped over as one.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t unit = c.unicode();
        const bool control = unit < 0x20 && unit != u'\t' && unit != u'\n' && unit != u'\r'
            && unit != u'\f' && unit != u'\v';
        if (control || unit == 0xFFFE || unit == 0xFFFF)
            return std::nullopt;
        // A high surrogate cut off at the end of a start of the file is no fault.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if ((c.isHighSurrogate() && (whole || i + 1 < text.size())) || c.isLowSurrogate())
            return std::nullopt;
    }
    return QString::fromLatin1(littleEndian ? "UTF-16LE" : "UTF-16BE");
}

QString CharsetSniffer::defaultCharset()
{
    return QStringLiteral("UTF-8");
}

QString CharsetSniffer::fallbackCharset()
{
    // Each byte value stands for the character of the same number, so any bytes can be decoded and
    // written back unchanged.
    return QStringLiteral("ISO-8859-1");
}

QByteArray CharsetSniffer::byteOrderMark(const QString& charset)
{
    // Names are compared exactly, case included; a charset without a mark, such as the fallback
    // one, ends in the exception.
    for (const Mark& mark : s_byteOrderMarks) {
        if (charset == QLatin1String(mark.charset))
            return mark.bytes.toByteArray();
    }
    throw Core::Checks::badText(charset);
}

} // namespace Kelvane::Text
