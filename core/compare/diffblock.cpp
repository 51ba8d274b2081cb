/*
 * Holds one run of a comparison and gives access to its bounds by side, so that callers can treat
 * left and right alike instead of branching themselves. Bounds are stored as given and not
 * compared with each other.
 */
#include "diffblock.h"

#include <core/services/failures/checks.h>

namespace Kelvane::Compare {

namespace {

const QLatin1String s_kindLabel("kind=");
const QLatin1String s_sideLabel(" side=");
const QLatin1String s_leftStartLabel(" leftStart=");
const QLatin1String s_leftEndLabel(" leftEnd=");
const QLatin1String s_rightStartLabel(" rightStart=");
const QLatin1String s_rightEndLabel(" rightEnd=");

// Takes the length from the view, because a string_view need not end in a null byte.
QString nameText(std::string_view name)
{
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

} // namespace

DiffBlock::DiffBlock(DiffKind kind, std::optional<DiffSide> side, int leftStart, int leftEnd,
                     int rightStart, int rightEnd)
    : m_kind(kind)
    , m_side(side)
    , m_leftStart(leftStart)
    , m_leftEnd(leftEnd)
    , m_rightStart(rightStart)
    , m_rightEnd(rightEnd)
{ }

int DiffBlock::start(DiffSide side) const
{
    switch (side) {
    case DiffSide::LEFT:
        return m_leftStart;
    case DiffSide::RIGHT:
        return m_rightStart;
    }
    // Reached only by a value outside the enum, such as a bad cast; no side is assumed for it.
    throw Core::Checks::unhandledValue(side);
}

int DiffBlock::end(DiffSide side) const
{
    switch (side) {
    case DiffSide::LEFT:
        return m_leftEnd;
    case DiffSide::RIGHT:
        return m_rightEnd;
    }
    throw Core::Checks::unhandledValue(side);
}

// Moves one bound only; a caller that shifts a run sets the end as well to keep start <= end.
void DiffBlock::setStart(DiffSide side, int value)
{
    switch (side) {
    case DiffSide::LEFT:
        m_leftStart = value;
        return;
    case DiffSide::RIGHT:
        m_rightStart = value;
        return;
    }
    throw Core::Checks::unhandledValue(side);
}

void DiffBlock::setEnd(DiffSide side, int value)
{
    switch (side) {
    case DiffSide::LEFT:
        m_leftEnd = value;
        return;
    case DiffSide::RIGHT:
        m_rightEnd = value;
        return;
    }
    throw Core::Checks::unhandledValue(side);
}

void DiffBlock::copyFrom(const DiffBlock& other)
{
    *this = other;
}

QString DiffBlock::toString() const
{
    QString text = s_kindLabel + nameText(Core::enumName(m_kind));
    // A side left set on another kind is not printed: a CHANGED block gives "kind=CHANGED
    // leftStart=2 leftEnd=4 rightStart=2 rightEnd=5".
    if (m_kind == DiffKind::ONE_SIDED && m_side)
        text += s_sideLabel + nameText(Core::enumName(*m_side));
    return text + s_leftStartLabel + QString::number(m_leftStart) + s_leftEndLabel
        + QString::number(m_leftEnd) + s_rightStartLabel + QString::number(m_rightStart)
        + s_rightEndLabel + QString::number(m_rightEnd);
}

} // namespace Kelvane::Compare
