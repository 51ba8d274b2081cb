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
    // QList has no insertion of a range: room is made first, then filled.
    lines.remove(first, count);
    lines.insert(first, pieces.size(), TextLine());
    for (qsizetype i = 0; i < pieces.size(); ++i)
        lines[first + i] = TextLine(pieces[i]);
}

} // namespace Kelvane::Text::Internal
