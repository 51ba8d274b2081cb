#pragma once

#include "textline.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace Kelvane::Text::Internal {

/// Consecutive lines of a list read as one text in which every line ends with LF: the lines
/// from `firstLine` on, line `firstLine + i` starting at `lineOffsets[i]`. The stores over
/// lines check their offsets and ranges before they ask it.
class LineRun
{
public:
    LineRun(const QList<TextLine>& lines, int firstLine, const std::vector<int>& lineOffsets);

    /// The index in the run of the line that holds the offset.
    int lineAt(int offset) const;
    /// The character at the offset; the LF at the end of its line.
    QChar charAt(int offset) const;
    /// The text of [offset, offset + length).
    QString text(int offset, int length) const;

    /// Replaces `count` lines of the list from `first` on with one line per piece.
    static void replaceLines(QList<TextLine>& lines, int first, int count,
                             const QStringList& pieces);

private:
    const QList<TextLine>& m_lines;
    int m_firstLine;
    const std::vector<int>& m_lineOffsets;
};

} // namespace Kelvane::Text::Internal
