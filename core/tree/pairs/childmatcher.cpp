/*
 * Pairs the only left child with the only right one under their parent and hands the new node to
 * the expander, which sees to the next level down.
 */
#include "childmatcher.h"

#include "pairnode.h"

#include <core/services/failures/failures.h>

namespace Kelvane::Tree {

ChildrenFunction::~ChildrenFunction() = default;
PairExpander::~PairExpander() = default;
ChildMatcher::~ChildMatcher() = default;
ContentEquality::~ContentEquality() = default;
GroupKeyFunction::~GroupKeyFunction() = default;
SingleChildMatcher::~SingleChildMatcher() = default;

void SingleChildMatcher::run(PairNode& parent, PairExpander& expander,
                             std::span<const Element> left, std::span<const Element> right)
{
    if (left.size() != 1 || right.size() != 1) {
        throw Core::IllegalArgument(
            QStringLiteral("Exactly one child on each side can be paired here, not %1 and %2.")
                .arg(left.size())
                .arg(right.size()));
    }
    // The node is attached to its parent first, so the expander gets a reference to a node that
    // the tree already owns.
    expander.expand(parent.addChild(Compare::DiffKind::SAME, left.front(), right.front()));
}

} // namespace Kelvane::Tree
