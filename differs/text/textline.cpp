#include "textline.h"

namespace Kelvane::Text {

TextLine::TextLine(QString text)
    : m_text(std::move(text))
{ }

QStringView TextLine::trimmedText() const
{
    const QChar* data = m_text.constData();
    qsizetype start = 0;
    qsizetype end = m_text.size();
    while (start < end && data[start].unicode() <= 0x20)
        ++start;
    while (end > start && data[end - 1].unicode() <= 0x20)
        --end;
    return QStringView(data + start, end - start);
}

} // namespace Kelvane::Text
