#pragma once

#include <differs/text/view/textview_export.h>

#include <core/compare/diffside.h>

#include <QColor>

namespace Kelvane::Text {
class TextBlock;
}

namespace Kelvane::TextView {

/// The fourteen colours of the text comparison: line backgrounds by block kind, their
/// current-block and caret-line variants, padding, the strip's and the overview's colours.
/// Qt colours are plain values, so they exist from the start and are shared by every view.
class KELVANE_DIFFERS_TEXT_VIEW_EXPORT TextDiffColors
{
public:
    TextDiffColors() = delete;

    static QColor black() { return {0, 0, 0}; }
    /// Line numbers of a single-file pane.
    static QColor lineNumber() { return {100, 100, 100}; }
    static QColor white() { return {255, 255, 255}; }
    /// SAME lines of the current block; an equal line pair in the strip.
    static QColor sameCurrent() { return {170, 255, 170}; }
    static QColor difference() { return {255, 255, 170}; }
    /// Difference lines of the current block; differing characters in the strip.
    static QColor differenceCurrent() { return {255, 170, 170}; }
    static QColor padding() { return {170, 170, 170}; }
    static QColor paddingCurrent() { return {170, 150, 150}; }
    /// The caret line on a white line, and of a single-file pane.
    static QColor caretOnWhite() { return {232, 242, 254}; }

    /// The lighter caret-line variant of a line background: white and the five block colours
    /// (each component + 40, capped at 255). Any other colour is Checks::badObject.
    static QColor caretLineColor(const QColor& background);

    /// The background of a line of `block` in the pane of `side`, drawn stronger when the
    /// block is current. CONTAINS_CHANGES is Checks::unhandledValue.
    static QColor lineBackground(const Text::TextBlock& block, Compare::DiffSide side,
                                 bool current);
};

} // namespace Kelvane::TextView
