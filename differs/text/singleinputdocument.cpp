#include "singleinputdocument.h"

#include "linerun_p.h"
#include "textinput.h"

#include <core/services/failures/checks.h>

namespace Kelvane::Text {

LineListTextStore::LineListTextStore(TextInput& input)
    : m_input(input)
{
    recomputeFrom(0);
}

LineListTextStore::~LineListTextStore() = default;

void LineListTextStore::recomputeFrom(int line)
{
    const QList<TextLine>& lines = m_input.lines();
    m_lineOffsets.resize(static_cast<std::size_t>(lines.size()));
    int offset = line == 0 ? 0
                           : m_lineOffsets[static_cast<std::size_t>(line) - 1]
            + static_cast<int>(lines[line - 1].text().size()) + 1;
    for (qsizetype i = line; i < lines.size(); ++i) {
        m_lineOffsets[static_cast<std::size_t>(i)] = offset;
        offset += static_cast<int>(lines[i].text().size()) + 1;
    }
    m_length = offset - 1;
}

void LineListTextStore::checkRange(int offset, int length) const
{
    if (offset < 0 || offset > m_length)
        throw Core::Checks::badIndex(offset);
    if (length < 0 || offset + length > m_length)
        throw Core::Checks::badIndex(length);
}

int LineListTextStore::lineOffset(int line) const
{
    if (line < 0 || line >= lineCount())
        throw Core::Checks::badIndex(line);
    return m_lineOffsets[static_cast<std::size_t>(line)];
}

int LineListTextStore::lineOfOffset(int offset) const
{
    if (offset < 0 || offset > m_length)
        throw Core::Checks::badIndex(offset);
    return Internal::LineRun(m_input.lines(), 0, m_lineOffsets).lineAt(offset);
}

QChar LineListTextStore::charAt(int offset) const
{
    if (offset < 0 || offset >= m_length)
        throw Core::Checks::badIndex(offset);
    return Internal::LineRun(m_input.lines(), 0, m_lineOffsets).charAt(offset);
}

QString LineListTextStore::text(int offset, int length) const
{
    checkRange(offset, length);
    return Internal::LineRun(m_input.lines(), 0, m_lineOffsets).text(offset, length);
}

void LineListTextStore::replace(int offset, int length, const QString& text)
{
    checkRange(offset, length);
    m_input.markDirty();
    QList<TextLine>& lines = m_input.lines();
    const int first = lineOfOffset(offset);
    const int last = lineOfOffset(offset + length);
    const QString prefix
        = lines[first].text().left(offset - m_lineOffsets[static_cast<std::size_t>(first)]);
    const QString suffix
        = lines[last].text().mid(offset + length - m_lineOffsets[static_cast<std::size_t>(last)]);
    const QStringList pieces = QString(prefix + text + suffix).split(u'\n');
    Internal::LineRun::replaceLines(lines, first, last - first + 1, pieces);
    recomputeFrom(first);
}

// Made here rather than beside the reading, so that reading texts needs no document code.
SingleInputDocument& TextInput::document()
{
    if (!m_document)
        m_document = std::make_unique<SingleInputDocument>(*this);
    return *m_document;
}

void LineListTextStore::setText(const QString& text)
{
    Q_UNUSED(text);
    throw Core::Checks::unsupported();
}

SingleInputDocument::SingleInputDocument(TextInput& input)
    : m_input(input)
    , m_store(input)
{ }

SingleInputDocument::~SingleInputDocument() = default;

int SingleInputDocument::numberOfLines() const
{
    return m_store.lineCount();
}

int SingleInputDocument::lineOffset(int line) const
{
    return m_store.lineOffset(line);
}

int SingleInputDocument::lineOfOffset(int offset) const
{
    return m_store.lineOfOffset(offset);
}

} // namespace Kelvane::Text
