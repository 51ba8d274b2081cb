#pragma once

#include "textblock.h"
#include "textline.h"

#include <differs/text/text_export.h>

#include <core/compare/itemmatcher.h>
#include <core/compare/sequencedifferbase.h>

#include <QList>

#include <vector>

namespace Kelvane::Text {

/// Turns two lists of lines into the ordered blocks of a text comparison: runs of SAME,
/// CHANGED and ONE_SIDED lines, gap-free on the left, the right and the aligned axis.
class KELVANE_DIFFERS_TEXT_EXPORT LineBlockBuilder
{
public:
    LineBlockBuilder() = delete;

    /// The blocks of the two lists (left is side A, right side B) under the matcher. Throws
    /// Compare::ComparisonTooLarge, with a message for the user, when the comparison needs
    /// more than `workLimit` (SequenceDifferBase's unit).
    static std::vector<TextBlock> compute(const QList<TextLine>& left, const QList<TextLine>& right,
                                          const Compare::ItemMatcher<TextLine>& matcher,
                                          qint64 workLimit
                                          = Compare::SequenceDifferBase::defaultWorkLimit);
};

} // namespace Kelvane::Text
