#pragma once

#include <core/compare/ui/diffnavigation.h>
#include <core/tree/view/treeview_export.h>

namespace Kelvane::Tree {
class PairNode;
}

namespace Kelvane::TreeView {

class TreeCompareView;

/// The difference navigation of a TreeCompareView: the differences are the CHANGED and
/// ONE_SIDED pair nodes, found in pre-order of the pair tree without entering SAME nodes
/// (nothing differs below them). A difference is handed out as the address of its pair node.
/// UI thread only; lives as long as its view.
class KELVANE_CORE_TREE_VIEW_EXPORT TreeCompareNavigator : public CompareUi::DiffNavigation
{
public:
    using Difference = CompareUi::Difference;

    explicit TreeCompareNavigator(TreeCompareView& view);
    ~TreeCompareNavigator() override;

    /// The first selected pair node, null when no pair is selected.
    Difference currentDiff() const override;
    /// The first difference in pre-order from the input root (root included); null when
    /// there is none or no input.
    Difference firstDiff() const override;
    /// The last difference in pre-order.
    Difference lastDiff() const override;
    /// The difference after the selection (the later of two selected differences, or the next
    /// one after the last selected row of the focused tree); the last difference when nothing
    /// follows, the first when nothing is selected.
    Difference nextDiff() const override;
    /// The backward case of nextDiff; the first difference when nothing comes before.
    Difference previousDiff() const override;
    /// Expands the rows above the difference, selects it and tells as a user's selection
    /// would. Null fails Preconditions::checkArgument.
    void selectDiff(Difference difference) override;

    /// The difference nearest after (before) the node in pre-order; null for none.
    static Tree::PairNode* findDifference(Tree::PairNode* from, bool forward);

private:
    Tree::PairNode* stepDiff(bool forward) const;

    TreeCompareView& m_view;
};

} // namespace Kelvane::TreeView
