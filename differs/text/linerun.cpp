#include "linerun_p.h"

#include <algorithm>

namespace Kelvane::Text::Internal {

LineRun::LineRun(const QList<TextLine>& lines, int firstLine, const std::vector<int>& lineOffsets)
    : m_lines(lines)
    , m_firstLine(firstLine)
    , m_lineOffsets(lineOffsets)
{ }

int LineRun::lineAt(int offset) const
{
    const auto after = std::upper_bound(m_lineOffsets.begin(), m_lineOffsets.end(), offset);
    return static_cast<int>(after - m_lineOffsets.begin()) - 1;
}

QChar LineRun::charAt(int offset) const
{
    const int index = lineAt(offset);
    const QString& text = m_lines[m_firstLine + index].text();
    const int column = offset - m_lineOffsets[static_cast<std::size_t>(index)];
    return column == text.size() ? QChar(u'\n') : text[column];
}

QString LineRun::text(int offset, int length) const
{
    QString result;
    result.reserve(length);
    int index = lineAt(offset);
    int column = offset - m_lineOffsets[static_cast<std::size_t>(index)];
    while (result.size() < length) {
        const QString& text = m_lines[m_firstLine + index].text();
        const int take = std::min<int>(static_cast<int>(text.size()) - column,
                                       length - static_cast<int>(result.size()));
        result += QStringView(text).mid(column, take);
        if (result.size() < length) {
            result += u'\n';
            ++index;
            column = 0;
        }
    }
    return result;
}

void LineRun::replaceLines(QList<TextLine>& lines, int first, int count, const QStringList& pieces)
{
    // A new line keeps the terminator of the line it takes the place of, so that an edit
    // changes no other bytes of the file; a line added beyond those takes its neighbour's.
    // The last piece ends where the last replaced line ended, so it keeps that terminator:
    // joining two lines removes the break between them, not the one after the second.
    std::vector<std::optional<LineEnding>> endings(static_cast<std::size_t>(pieces.size()));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        std::optional<LineEnding>& ending = endings[static_cast<std::size_t>(i)];
        if (count > 0 && i + 1 == pieces.size())
            ending = lines[first + count - 1].ending();
        else if (i < count)
            ending = lines[first + i].ending();
        else if (i > 0)
            ending = endings[static_cast<std::size_t>(i) - 1];
        else if (first > 0)
            ending = lines[first - 1].ending();
        else if (first + count < lines.size())
            ending = lines[first + count].ending();
    }
    // QList has no insertion of a range: room is made first, then filled.
    lines.remove(first, count);
    lines.insert(first, pieces.size(), TextLine());
    for (qsizetype i = 0; i < pieces.size(); ++i)
        lines[first + i] = TextLine(pieces[i], endings[static_cast<std::size_t>(i)]);
}

} // namespace Kelvane::Text::Internal
