#pragma once

#include <differs/text/text_export.h>

#include <core/compare/diffblock.h>

namespace Kelvane::Text {

/// A difference block of lines that also knows its range [alignedStart, alignedEnd) in the
/// aligned view, where both sides show the same number of lines per block.
class KELVANE_DIFFERS_TEXT_EXPORT TextBlock : public Compare::DiffBlock
{
public:
    TextBlock(Compare::DiffKind kind, std::optional<Compare::DiffSide> side, int leftStart,
              int leftEnd, int rightStart, int rightEnd, int alignedStart, int alignedEnd);

    int alignedStart() const { return m_alignedStart; }
    int alignedEnd() const { return m_alignedEnd; }
    void setAlignedStart(int value) { m_alignedStart = value; }
    void setAlignedEnd(int value) { m_alignedEnd = value; }

    /// Copies all eight values.
    void copyFrom(const TextBlock& other);
    /// The block's text form followed by " alignedStart=… alignedEnd=…".
    QString toString() const;

    friend bool operator==(const TextBlock&, const TextBlock&) = default;

private:
    int m_alignedStart;
    int m_alignedEnd;
};

} // namespace Kelvane::Text
