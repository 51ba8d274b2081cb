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
    const QString removed = this->text(offset, length);
    // The edit history of the pane knows only characters: it puts back removed lines as
    // text. The endings they had are remembered here, so that they come back with them.
    std::optional<Removal> putBack;
    for (auto it = m_removals.rbegin(); it != m_removals.rend(); ++it) {
        if (it->offset == offset && it->removed == text && it->inserted == removed) {
            putBack = std::move(*it);
            m_removals.erase(std::next(it).base());
            break;
        }
    }
    if (removed.contains(u'\n')) {
        Removal removal {offset, removed, text, {}};
        removal.endings.reserve(static_cast<std::size_t>(last - first + 1));
        for (int line = first; line <= last; ++line)
            removal.endings.push_back(lines[line].ending());
        m_removals.push_back(std::move(removal));
        if (m_removals.size() > REMEMBERED_REMOVALS)
            m_removals.pop_front();
    }
    const QString prefix
        = lines[first].text().left(offset - m_lineOffsets[static_cast<std::size_t>(first)]);
    const QString suffix
        = lines[last].text().mid(offset + length - m_lineOffsets[static_cast<std::size_t>(last)]);
    const QStringList pieces = QString(prefix + text + suffix).split(u'\n');
    Internal::LineRun::replaceLines(lines, first, last - first + 1, pieces);
    if (putBack && putBack->endings.size() == static_cast<std::size_t>(pieces.size())) {
        for (std::size_t i = 0; i < putBack->endings.size(); ++i) {
            TextLine& line = lines[first + static_cast<int>(i)];
            line = TextLine(line.text(), putBack->endings[i]);
        }
    }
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
