/*
 * Finds the first CR or LF of a text and tells which line ending it belongs to. Texts and bytes in
 * memory share one template loop that can look a unit ahead, while a stream is decoded chunk by
 * chunk and a CR is remembered until the next character arrives. A failure while scanning a stream
 * is reported and leaves the platform's ending as the result.
 */
#include "lineendingdetector.h"

#include <core/services/failures/failures.h>
#include <core/services/failures/problemhook.h>

#include <QIODevice>
#include <QStringDecoder>

namespace Kelvane::Text {

namespace {

constexpr qint64 s_chunkSize = 4096;

LineEnding scan(QIODevice& input, const QString& charset)
{
    QStringDecoder decoder(charset.toLatin1().constData(),
                           QStringConverter::Flag::ConvertInitialBom);
    if (!decoder.isValid())
        throw Core::CoreFailure(QStringLiteral("Unknown charset '") + charset
                                + QStringLiteral("'."));
    // Kept outside the read loop because CR and LF can fall into different chunks: a CR that ends
    // one chunk is judged by the first character of the next.
    bool afterCr = false;
    char buffer[s_chunkSize];
    for (;;) {
        const qint64 count = input.read(buffer, s_chunkSize);
        if (count < 0)
            throw Core::CoreFailure(QStringLiteral("Could not read the text: ")
                                    + input.errorString());
        if (count == 0) {
            if (input.atEnd() || !input.waitForReadyRead(-1))
                break;
            continue;
        }
        // The decoder keeps its state between calls, so a character whose bytes are split over two
        // reads is still decoded whole.
        const QString text = decoder(QByteArrayView(buffer, count));
        for (const QChar c : text) {
            if (afterCr)
                return c == u'\n' ? LineEnding::CRLF : LineEnding::CR;
            if (c == u'\r')
                afterCr = true;
            else if (c == u'\n')
                return LineEnding::LF;
        }
    }
    return afterCr ? LineEnding::CR : LineEnding::LF;
}

// The ending of the first terminator among `units`.
template<typename Unit>
LineEnding firstEnding(const Unit* units, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        if (units[i] == Unit('\n'))
            return LineEnding::LF;
        // The bound is tested first, so a CR in the last unit gives CR without a read past the
        // end.
        if (units[i] == Unit('\r'))
            return i + 1 < size && units[i + 1] == Unit('\n') ? LineEnding::CRLF : LineEnding::CR;
    }
    return LineEnding::LF;
}

} // namespace

LineEnding LineEndingDetector::detect(QStringView text)
{
    return firstEnding(text.utf16(), text.size());
}

LineEnding LineEndingDetector::detect(QByteArrayView bytes)
{
    return firstEnding(bytes.data(), bytes.size());
}

LineEnding LineEndingDetector::detect(QIODevice& input, const QString& charset)
{
    // When scan throws, nothing is assigned and this value stays the result.
    LineEnding ending = platformLineEnding();
    try {
        ending = scan(input, charset);
    } catch (const Core::CoreFailure&) {
        Core::ProblemHook::report(std::current_exception());
    }
    input.close();
    return ending;
}

LineEnding LineEndingDetector::platformLineEnding()
{
#if defined(Q_OS_WIN)
    return LineEnding::CRLF;
#else
    return LineEnding::LF;
#endif
}

} // namespace Kelvane::Text
