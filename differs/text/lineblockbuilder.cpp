/*
 * Merges the events of a line-by-line comparison into blocks. ListDiffer reports its steps through
 * the on... methods, event() extends the current run or has close() store it, and takeBlocks()
 * ends the last one. Each block starts where the one before it ended, on both sides and on the
 * aligned axis.
 */
#include "lineblockbuilder.h"

#include <core/compare/comparisontoolarge.h>
#include <core/compare/listdiffer.h>
#include <core/services/failures/checks.h>

#include <optional>

namespace Kelvane::Text {

namespace {

using Compare::DiffKind;
using Compare::DiffSide;

class BlockListDiffer : public Compare::ListDiffer<TextLine>
{
public:
    // The spans only point into the lists, so both must stay alive and unchanged while the differ
    // is used.
    BlockListDiffer(const QList<TextLine>& left, const QList<TextLine>& right,
                    const Compare::ItemMatcher<TextLine>& matcher, qint64 workLimit)
        : ListDiffer<TextLine>(std::span<const TextLine>(left.constData(), left.size()),
                               std::span<const TextLine>(right.constData(), right.size()), matcher,
                               workLimit)
    { }

    // To be called once per object, as the blocks are moved out and the run's state is not reset.
    // Without an event there is no run to close and the result is empty.
    std::vector<TextBlock> takeBlocks(int leftSize, int rightSize)
    {
        emitDifferences();
        // The closing event with no kind ends the last run.
        if (m_kind)
            close(leftSize, rightSize);
        return std::move(m_blocks);
    }

protected:
    void onChanged(int a, int b) override { event(DiffKind::CHANGED, std::nullopt, a, b); }
    void onMatch(int a, int b) override { event(DiffKind::SAME, std::nullopt, a, b); }
    void onOnlyA(int a, int b) override { event(DiffKind::ONE_SIDED, DiffSide::LEFT, a, b); }
    void onOnlyB(int a, int b) override { event(DiffKind::ONE_SIDED, DiffSide::RIGHT, a, b); }

private:
    void event(DiffKind kind, std::optional<DiffSide> side, int a, int b)
    {
        if (kind == DiffKind::ONE_SIDED && !side)
            throw Core::IllegalArgument(QStringLiteral("A one-sided run needs a side."));
        // The first run begins at 0 on each axis, whatever positions its event carries.
        if (!m_kind) {
            m_kind = kind;
            m_side = side;
            return;
        }
        // The side counts as well: left-only lines followed by right-only lines make two blocks.
        if (*m_kind == kind && m_side == side)
            return;
        close(a, b);
        m_kind = kind;
        m_side = side;
    }

    // The positions are exclusive ends. After a match at (0, 0), a right-only line at (1, 1)
    // closes SAME with 0 to 1 on all axes; a match at (1, 2) then closes the one-sided block with
    // left 1 to 1, right 1 to 2 and aligned 1 to 2.
    void close(int a, int b)
    {
        const DiffKind kind = *m_kind;
        int alignedEnd = 0;
        switch (kind) {
        case DiffKind::SAME:
        case DiffKind::CHANGED:
            // These runs advance equally on both sides, so the left count gives the aligned length
            // too.
            alignedEnd = m_alignedStart + (a - m_leftStart);
            break;
        case DiffKind::ONE_SIDED:
            if (!m_side)
                throw Core::Checks::unhandledValue(m_side);
            alignedEnd = *m_side == DiffSide::RIGHT ? m_alignedStart + (b - m_rightStart)
                                                    : m_alignedStart + (a - m_leftStart);
            break;
        case DiffKind::CONTAINS_CHANGES:
            throw Core::Checks::unhandledValue(kind);
        }
        m_blocks.emplace_back(kind, m_side, m_leftStart, a, m_rightStart, b, m_alignedStart,
                              alignedEnd);
        m_leftStart = a;
        m_rightStart = b;
        m_alignedStart = alignedEnd;
    }

    std::optional<DiffKind> m_kind;
    std::optional<DiffSide> m_side;
    int m_leftStart = 0;
    int m_rightStart = 0;
    int m_alignedStart = 0;
    std::vector<TextBlock> m_blocks;
};

} // namespace

std::vector<TextBlock> LineBlockBuilder::compute(const QList<TextLine>& left,
                                                 const QList<TextLine>& right,
                                                 const Compare::ItemMatcher<TextLine>& matcher,
                                                 qint64 workLimit)
{
    const int leftSize = static_cast<int>(left.size());
    const int rightSize = static_cast<int>(right.size());
    try {
        BlockListDiffer differ(left, right, matcher, workLimit);
        return differ.takeBlocks(leftSize, rightSize);
    } catch (const Compare::ComparisonTooLarge&) {
        // Thrown anew with the full line counts and the unit, in place of the details of the
        // caught exception.
        throw Compare::ComparisonTooLarge(leftSize, rightSize, QStringLiteral("lines"));
    }
}

} // namespace Kelvane::Text
