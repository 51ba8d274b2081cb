#include "textline.h"

namespace Kelvane::Text {

TextLine::TextLine(const QString& text)
    : m_text(text)
{
    const QChar* data = m_text.constData();
    qsizetype start = 0;
    qsizetype end = m_text.size();
    while (start < end && data[start].unicode() <= 0x20)
        ++start;
    while (end > start && data[end - 1].unicode() <= 0x20)
        --end;
    m_trimmedStart = static_cast<int>(start);
    m_trimmedLength = static_cast<int>(end - start);
}

} // namespace Kelvane::Text
