/*
 * Adds the aligned range to a difference block's values and text form.
 */
#include "textblock.h"

namespace Kelvane::Text {

TextBlock::TextBlock(Compare::DiffKind kind, std::optional<Compare::DiffSide> side, int leftStart,
                     int leftEnd, int rightStart, int rightEnd, int alignedStart, int alignedEnd)
    : DiffBlock(kind, side, leftStart, leftEnd, rightStart, rightEnd)
    , m_alignedStart(alignedStart)
    , m_alignedEnd(alignedEnd)
{ }

// The implicit assignment copies the base part too, so a member added later is carried along
// without a change here.
void TextBlock::copyFrom(const TextBlock& other)
{
    *this = other;
}

QString TextBlock::toString() const
{
    return DiffBlock::toString() + QStringLiteral(" alignedStart=")
        + QString::number(m_alignedStart) + QStringLiteral(" alignedEnd=")
        + QString::number(m_alignedEnd);
}

} // namespace Kelvane::Text
