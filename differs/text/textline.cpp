/*
 * Keeps a line's text with its terminator packed into one byte, and works out the trimmed text on
 * demand.
 */
#include "textline.h"

namespace Kelvane::Text {

TextLine::TextLine(QString text)
    : m_text(std::move(text))
{ }

// The ordinal is stored one higher, which leaves 0 for no terminator: ordinal 2 is kept as 3, and
// ending() takes the one off again.
TextLine::TextLine(QString text, std::optional<LineEnding> ending)
    : m_text(std::move(text))
    , m_ending(ending ? static_cast<quint8>(Core::enumOrdinal(*ending) + 1) : 0)
{ }

std::optional<LineEnding> TextLine::ending() const
{
    if (m_ending == 0)
        return std::nullopt;
    return static_cast<LineEnding>(m_ending - 1);
}

QStringView TextLine::trimmedText() const
{
    const QChar* data = m_text.constData();
    qsizetype start = 0;
    qsizetype end = m_text.size();
    // On a line of blanks only, start reaches end and the view is empty.
    while (start < end && data[start].unicode() <= 0x20)
        ++start;
    while (end > start && data[end - 1].unicode() <= 0x20)
        --end;
    return QStringView(data + start, end - start);
}

} // namespace Kelvane::Text
