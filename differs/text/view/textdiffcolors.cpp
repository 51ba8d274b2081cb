/*
 * Picks a line's background from the kind of its block, and derives the caret-line shade from that
 * background. The shade is found by exact colour match, so a new colour returned by lineBackground
 * must be made known to caretLineColor too, or it throws.
 */
#include "textdiffcolors.h"

#include <differs/text/textblock.h>

#include <core/services/failures/checks.h>

#include <algorithm>

namespace Kelvane::TextView {

using Compare::DiffKind;
using Compare::DiffSide;

namespace {

QColor lighter(const QColor& color)
{
    // Without the cap a component could leave QColor's range: sameCurrent (170, 255, 170) gives
    // (210, 255, 210).
    return {std::min(color.red() + 40, 255), std::min(color.green() + 40, 255),
            std::min(color.blue() + 40, 255)};
}

} // namespace

QColor TextDiffColors::caretLineColor(const QColor& background)
{
    // White needs a colour of its own, since capped lightening would leave it white.
    if (background == white())
        return caretOnWhite();
    for (const QColor& blockColor :
         {sameCurrent(), difference(), differenceCurrent(), padding(), paddingCurrent()}) {
        if (background == blockColor)
            return lighter(blockColor);
    }
    throw Core::Checks::badObject(background.name());
}

QColor TextDiffColors::lineBackground(const Text::TextBlock& block, DiffSide side, bool current)
{
    switch (block.kind()) {
    case DiffKind::SAME:
        return current ? sameCurrent() : white();
    case DiffKind::CHANGED:
        return current ? differenceCurrent() : difference();
    case DiffKind::ONE_SIDED:
        // The side that has the lines shows a difference; the opposite pane shows padding.
        if (block.side() == side)
            return current ? differenceCurrent() : difference();
        return current ? paddingCurrent() : padding();
    case DiffKind::CONTAINS_CHANGES:
        break;
    }
    throw Core::Checks::unhandledValue(block.kind());
}

} // namespace Kelvane::TextView
