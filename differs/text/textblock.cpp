#include "textblock.h"

namespace Kelvane::Text {

TextBlock::TextBlock(Compare::DiffKind kind, std::optional<Compare::DiffSide> side, int leftStart,
                     int leftEnd, int rightStart, int rightEnd, int alignedStart, int alignedEnd)
    : DiffBlock(kind, side, leftStart, leftEnd, rightStart, rightEnd)
    , m_alignedStart(alignedStart)
    , m_alignedEnd(alignedEnd)
{ }

void TextBlock::copyFrom(const TextBlock& other)
{
    DiffBlock::copyFrom(other);
    m_alignedStart = other.m_alignedStart;
    m_alignedEnd = other.m_alignedEnd;
}

QString TextBlock::toString() const
{
    return DiffBlock::toString() + QStringLiteral(" alignedStart=")
        + QString::number(m_alignedStart) + QStringLiteral(" alignedEnd=")
        + QString::number(m_alignedEnd);
}

} // namespace Kelvane::Text
