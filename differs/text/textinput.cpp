#include "textinput.h"

#include "charsetsniffer.h"
#include "lineendingdetector.h"
#include "singleinputdocument.h"

#include <core/compare/contentsource.h>
#include <core/compare/fileitemcontent.h>
#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>

#include <QIODevice>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace Kelvane::Text {

namespace {

// A mark inside the text is kept as text; a sequence cut off at the end is an error, not dropped.
QStringConverter::Flags s_exactFlags
    = QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless;

Core::CoreFailure readFailure(const Compare::ContentSource& source, const QString& reason)
{
    return Core::CoreFailure(QStringLiteral("Could not read '") + source.displayName()
                             + QStringLiteral("': ") + reason);
}

// Reads the whole stream, but never more than `limit` bytes: a longer stream, also one that
// grows while it is read, stops the reading.
QByteArray readAll(QIODevice& input, const Compare::ContentSource& source, qint64 limit)
{
    const auto tooLarge = [&source, limit] {
        return readFailure(source,
                           QStringLiteral("it is larger than %1 bytes, the most that is read as "
                                          "a text here.")
                               .arg(limit));
    };
    QByteArray bytes;
    // Room for what the stream says it holds (up to the limit) and one byte more, which shows
    // a stream that goes on beyond the limit.
    const qint64 expected = input.isSequential() ? 0 : std::clamp<qint64>(input.size(), 0, limit);
    bytes.resize(std::max<qint64>(expected + 1, 65536));
    qint64 filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > limit)
                throw tooLarge();
            bytes.resize(std::min<qint64>(filled * 2, limit + 1));
        }
        const qint64 count = input.read(bytes.data() + filled, bytes.size() - filled);
        if (count < 0)
            throw readFailure(source, input.errorString());
        if (count == 0) {
            if (input.atEnd() || !input.waitForReadyRead(-1))
                break;
            continue;
        }
        filled += count;
    }
    input.close();
    if (filled > limit)
        throw tooLarge();
    bytes.truncate(filled);
    bytes.squeeze();
    return bytes;
}

// Splits a text at CR and LF, giving each line with the terminator after it (none for the
// last). `find` gives the next index of a unit at or after an index, or the size. With
// `pairs`, CR LF is one terminator and every other terminator is a mix.
template<typename Find, typename Line>
bool splitAt(qsizetype size, const Find& find, const Line& line, bool pairs, const auto* data)
{
    bool mixed = false;
    qsizetype nextCr = find(u'\r', 0);
    qsizetype nextLf = find(u'\n', 0);
    qsizetype start = 0;
    for (;;) {
        qsizetype i = std::min(nextCr, nextLf);
        if (i == size)
            break;
        const bool isCr = i == nextCr;
        const qsizetype end = i;
        LineEnding ending = isCr ? LineEnding::CR : LineEnding::LF;
        ++i;
        if (pairs) {
            if (!isCr || i == size) {
                mixed = true;
            } else if (data[i] == u'\n') {
                ending = LineEnding::CRLF;
                ++i;
            } else {
                mixed = true; // a lone CR; what follows is read as usual
            }
        }
        line(start, end - start, ending);
        start = i;
        if (nextCr < i)
            nextCr = find(u'\r', i);
        if (nextLf < i)
            nextLf = find(u'\n', i);
    }
    line(start, size - start, std::nullopt);
    return mixed;
}

} // namespace

TextInput::TextInput(std::shared_ptr<Compare::ContentSource> source, qint64 byteLimit)
    : m_source(std::move(source))
{
    if (!m_source)
        throw Core::Checks::badNullArgument();
    if (byteLimit < 0)
        throw Core::Checks::badIndex(byteLimit);
    decode(readAll(*m_source->openInput(), *m_source, byteLimit));
}

TextInput::TextInput(const Core::FileItem& item, qint64 byteLimit)
    : TextInput(std::make_shared<Compare::FileItemContent>(item), byteLimit)
{ }

TextInput::TextInput(std::shared_ptr<Compare::ContentSource> source, const QByteArray& content)
    : m_source(std::move(source))
{
    if (!m_source)
        throw Core::Checks::badNullArgument();
    decode(content);
}

TextInput::TextInput(const QString& text)
    : m_charset(CharsetSniffer::defaultCharset())
{
    split(text, false);
}

TextInput::~TextInput() = default;

void TextInput::decode(QByteArray bytes)
{
    // The bytes are read once; the mark, the line ending and the lines all come from them.
    const std::optional<QString> marked = CharsetSniffer::detect(bytes);
    m_hasByteOrderMark = marked.has_value();
    m_charset = marked.value_or(CharsetSniffer::defaultCharset());
    // UTF-16 is often written without a mark; its NUL bytes tell it.
    if (!marked && bytes.contains('\0'))
        m_charset = CharsetSniffer::detectUnmarkedUtf16(bytes, true).value_or(m_charset);
    if (m_hasByteOrderMark)
        bytes.remove(0, CharsetSniffer::byteOrderMark(m_charset).size());
    QStringDecoder decoder(m_charset.toLatin1().constData(), s_exactFlags);
    if (!decoder.isValid())
        throw readFailure(*m_source,
                          QStringLiteral("the charset ") + m_charset
                              + QStringLiteral(" is not supported."));
    QString text = decoder(bytes);
    if (decoder.hasError() && m_charset == CharsetSniffer::defaultCharset()) {
        // Not UTF-8 after all: read every byte as one character, so that saving writes the
        // same bytes back. A UTF-8 mark then becomes the first three characters of the text.
        if (m_hasByteOrderMark)
            bytes.prepend(CharsetSniffer::byteOrderMark(m_charset));
        m_hasByteOrderMark = false;
        m_charset = CharsetSniffer::fallbackCharset();
        text = QString::fromLatin1(bytes);
    }
    bytes = QByteArray();
    m_lineEnding = LineEndingDetector::detect(QStringView(text));
    split(std::move(text), true);
}

void TextInput::split(QString text, bool terminatorsByEnding)
{
    m_lines.clear();
    // The lines share the buffer of the whole text instead of holding a copy each: a line
    // costs its entry in the list and nothing more. The terminator after each line becomes
    // '\0', so that every line ends as a QString does; that writes into our own copy.
    char16_t* data = reinterpret_cast<char16_t*>(text.data());
    const QStringView view(text);
    const qsizetype size = text.size();
    // A text given in memory treats CR LF as one break, like a CR LF file.
    const bool pairs = !terminatorsByEnding || m_lineEnding == LineEnding::CRLF;
    const char16_t counted = terminatorsByEnding && m_lineEnding == LineEnding::CR ? u'\r' : u'\n';
    m_lines.reserve(std::count(data, data + size, counted) + 1);
    // The next CR and the next LF, each found by a vectorised search and kept until passed.
    const auto find = [&view, size](char16_t terminator, qsizetype from) {
        const qsizetype found = view.indexOf(QChar(terminator), from);
        return found < 0 ? size : found;
    };
    QString::DataPointer& whole = text.data_ptr();
    const auto line = [this, &whole, data](qsizetype start, qsizetype length,
                                           std::optional<LineEnding> ending) {
        if (length == 0) {
            m_lines.append(TextLine(QString(), ending));
            return;
        }
        QString::DataPointer part = whole; // one more holder of the buffer
        part.ptr = data + start;
        part.size = length;
        // splitAt reads on after the terminator, never at it again.
        data[start + length] = u'\0';
        m_lines.append(TextLine(QString(std::move(part)), ending));
    };
    const bool mixed = splitAt(size, find, line, pairs, data);
    m_mixedLineEndings = terminatorsByEnding && pairs && mixed;
}

void TextInput::write(QIODevice& output) const
{
    const auto put = [&output](const QByteArray& bytes) {
        if (output.write(bytes) != bytes.size())
            throw Core::CoreFailure(QStringLiteral("Could not write the text: ")
                                    + output.errorString());
    };
    if (m_hasByteOrderMark)
        put(CharsetSniffer::byteOrderMark(m_charset));
    QStringEncoder encoder(m_charset.toLatin1().constData());
    if (!encoder.isValid())
        throw Core::CoreFailure(QStringLiteral("The charset ") + m_charset
                                + QStringLiteral(" is not supported."));
    // Every line is written with the terminator it was read with, so that saving changes
    // only the lines that were edited. A line without one that is not the last (a former
    // last line with lines added after it) takes the terminator of the line before it.
    LineEnding previous = m_lineEnding;
    QString chunk;
    constexpr qsizetype chunkSize = 1 << 16;
    const auto flush = [&] {
        const QByteArray bytes = encoder(chunk);
        // A character the charset cannot hold would be written as a replacement: refuse.
        if (encoder.hasError())
            throw Core::CoreFailure(QStringLiteral("The text holds characters that the charset ")
                                    + m_charset + QStringLiteral(" cannot represent."));
        put(bytes);
        chunk.clear();
    };
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const TextLine& line = m_lines[i];
        chunk += line.text();
        if (i + 1 < m_lines.size()) {
            previous = line.ending().value_or(previous);
            chunk += separator(previous);
        }
        if (chunk.size() >= chunkSize)
            flush();
    }
    flush();
}

void TextInput::save(QIODevice& output)
{
    write(output);
    m_dirty = false;
}

void TextInput::save()
{
    if (!m_source)
        throw Core::Checks::unsupported();
    m_source->replaceContent([this](QIODevice& output) { write(output); });
    m_dirty = false;
}

} // namespace Kelvane::Text
