#pragma once

#include "diffkind.h"
#include "diffside.h"

#include <core/compare/compare_export.h>

#include <QString>

#include <optional>

namespace Kelvane::Compare {

/// One run of a comparison: a kind, the side of a ONE_SIDED run, and half-open index ranges
/// [start, end) on the left (sequence A) and on the right (sequence B). An empty range marks
/// the side where a one-sided run has nothing; its start tells where the run would sit.
class KELVANE_CORE_COMPARE_EXPORT DiffBlock
{
public:
    DiffBlock(DiffKind kind, std::optional<DiffSide> side, int leftStart, int leftEnd,
              int rightStart, int rightEnd);

    DiffKind kind() const { return m_kind; }
    void setKind(DiffKind kind) { m_kind = kind; }
    /// The side that holds the items of a ONE_SIDED block; none for the other kinds.
    std::optional<DiffSide> side() const { return m_side; }
    void setSide(std::optional<DiffSide> side) { m_side = side; }

    int leftStart() const { return m_leftStart; }
    int leftEnd() const { return m_leftEnd; }
    int rightStart() const { return m_rightStart; }
    int rightEnd() const { return m_rightEnd; }

    /// The start on the given side; throws Checks::unhandledValue for an unknown side.
    int start(DiffSide side) const;
    /// The end (exclusive) on the given side.
    int end(DiffSide side) const;
    void setStart(DiffSide side, int value);
    void setEnd(DiffSide side, int value);

    /// Copies the kind, the side and the four positions.
    void copyFrom(const DiffBlock& other);

    /// "kind=ONE_SIDED side=RIGHT leftStart=1 leftEnd=1 rightStart=1 rightEnd=2"; the side
    /// item appears for ONE_SIDED blocks only.
    QString toString() const;

    friend bool operator==(const DiffBlock&, const DiffBlock&) = default;

private:
    DiffKind m_kind;
    std::optional<DiffSide> m_side;
    int m_leftStart;
    int m_leftEnd;
    int m_rightStart;
    int m_rightEnd;
};

} // namespace Kelvane::Compare
