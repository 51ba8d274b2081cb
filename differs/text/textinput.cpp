#include "textinput.h"

#include "charsetsniffer.h"
#include "lineendingdetector.h"
#include "singleinputdocument.h"

#include <core/compare/contentsource.h>
#include <core/compare/fileitemcontent.h>
#include <core/services/util/checks.h>
#include <core/services/util/failures.h>
#include <core/services/util/problemhook.h>

#include <QIODevice>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace Kelvane::Text {

namespace {

QStringConverter::Flags s_exactFlags = QStringConverter::Flag::ConvertInitialBom;

Core::CoreFailure readFailure(const Compare::ContentSource& source, const QString& reason)
{
    return Core::CoreFailure(QStringLiteral("Could not read '") + source.displayName()
                             + QStringLiteral("': ") + reason);
}

QByteArray readAll(QIODevice& input, const Compare::ContentSource& source)
{
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const qint64 count = input.read(buffer, sizeof buffer);
        if (count < 0)
            throw readFailure(source, input.errorString());
        if (count == 0) {
            if (input.atEnd() || !input.waitForReadyRead(-1))
                break;
            continue;
        }
        bytes.append(buffer, count);
    }
    input.close();
    return bytes;
}

} // namespace

TextInput::TextInput(std::shared_ptr<Compare::ContentSource> source)
    : m_source(std::move(source))
{
    if (!m_source)
        throw Core::Checks::badNullArgument();
    read();
}

TextInput::TextInput(const Core::FileItem& item)
    : TextInput(std::make_shared<Compare::FileItemContent>(item))
{ }

TextInput::TextInput(const QString& text)
    : m_charset(CharsetSniffer::defaultCharset())
{
    split(text, false);
}

TextInput::~TextInput() = default;

SingleInputDocument& TextInput::document()
{
    if (!m_document)
        m_document = std::make_unique<SingleInputDocument>(*this);
    return *m_document;
}

void TextInput::read()
{
    // Three passes over fresh streams: the mark, the line ending, then the lines.
    const std::optional<QString> marked = CharsetSniffer::detect(*m_source->openInput());
    m_hasByteOrderMark = marked.has_value();
    // Without a mark the bytes decide between UTF-8 and ISO-8859-1 below; CR and LF are the
    // same single bytes in both, so the line ending does not depend on that choice.
    m_charset = marked.value_or(CharsetSniffer::defaultCharset());
    try {
        const std::unique_ptr<QIODevice> input = m_source->openInput();
        m_lineEnding = LineEndingDetector::detect(*input, m_charset);
    } catch (const Core::CoreFailure&) {
        Core::ProblemHook::report(std::current_exception());
        m_lineEnding = LineEndingDetector::platformLineEnding();
    }

    QByteArray bytes = readAll(*m_source->openInput(), *m_source);
    if (m_hasByteOrderMark)
        bytes.remove(0, CharsetSniffer::byteOrderMark(m_charset).size());
    if (m_charset == CharsetSniffer::defaultCharset() && !bytes.isValidUtf8()) {
        // Not UTF-8 after all: read every byte as one character, so that saving writes the
        // same bytes back. A UTF-8 mark then becomes the first three characters of the text.
        if (m_hasByteOrderMark)
            bytes.prepend(CharsetSniffer::byteOrderMark(m_charset));
        m_hasByteOrderMark = false;
        m_charset = CharsetSniffer::fallbackCharset();
    }
    QStringDecoder decoder(m_charset.toLatin1().constData(), s_exactFlags);
    if (!decoder.isValid())
        throw readFailure(*m_source,
                          QStringLiteral("the charset ") + m_charset
                              + QStringLiteral(" is not supported."));
    const QString text = decoder(bytes);
    bytes.clear();
    split(text, true);
}

void TextInput::split(const QString& text, bool terminatorsByEnding)
{
    m_lines.clear();
    m_mixedLineEndings = false;
    const QStringView view(text);
    const QChar* data = text.constData();
    const qsizetype size = text.size();
    // A text given in memory treats CR LF as one break, like a CR LF file.
    const bool pairs = !terminatorsByEnding || m_lineEnding == LineEnding::CRLF;
    const bool reportMixed = terminatorsByEnding && pairs;
    m_lines.reserve(std::count(text.cbegin(), text.cend(), u'\n') + 1);
    // The next CR and the next LF, each found by a vectorised search and kept until passed.
    const auto next = [&view, size](char16_t terminator, qsizetype from) {
        const qsizetype found = view.indexOf(QChar(terminator), from);
        return found < 0 ? size : found;
    };
    qsizetype nextCr = next(u'\r', 0);
    qsizetype nextLf = next(u'\n', 0);
    qsizetype start = 0;
    for (;;) {
        qsizetype i = std::min(nextCr, nextLf);
        if (i == size)
            break;
        const bool isCr = i == nextCr;
        m_lines.append(TextLine(text.mid(start, i - start)));
        ++i;
        if (pairs) {
            if (!isCr || i == size)
                m_mixedLineEndings = reportMixed;
            else if (data[i] == u'\n')
                ++i;
            else
                m_mixedLineEndings = reportMixed; // a lone CR; what follows is read as usual
        }
        start = i;
        if (nextCr < i)
            nextCr = next(u'\r', i);
        if (nextLf < i)
            nextLf = next(u'\n', i);
    }
    m_lines.append(TextLine(text.mid(start)));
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
    const QString lineSeparator = separator(m_lineEnding);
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
        if (i > 0)
            chunk += lineSeparator;
        chunk += m_lines[i].text();
        if (chunk.size() >= chunkSize)
            flush();
    }
    flush();
}

void TextInput::save(QIODevice& output)
{
    write(output);
    m_dirty = false;
    m_mixedLineEndings = false;
}

void TextInput::save()
{
    if (!m_source)
        throw Core::Checks::unsupported();
    m_source->replaceContent([this](QIODevice& output) { write(output); });
    m_dirty = false;
    m_mixedLineEndings = false;
}

} // namespace Kelvane::Text
