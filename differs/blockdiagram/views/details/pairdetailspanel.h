#pragma once

#include "detailstreeaccessor.h"

#include <differs/blockdiagram/views/elementlabelprovider.h>
#include <differs/blockdiagram/views/views_export.h>

#include <differs/text/view/linecomparestrip.h>
#include <differs/text/view/textcompareview.h>

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class QAction;
class QLabel;
class QStackedWidget;
class QToolBar;

namespace Kelvane::Tree {
class PairNode;
}

namespace Kelvane::TreeView {
class TreeCompareView;
}

namespace Kelvane::TextView {
class OverviewBar;
} // namespace Kelvane::TextView

namespace Kelvane::BlockDiagram {

class DiagramElement;

/// The raw parameters of the two elements of the selected pair, side by side in a two-tree
/// view with the differences coloured; a click on a row puts its two values into the
/// viewer's strip. For a pair of chart texts it shows the overview bar of their text
/// comparison instead. UI thread only.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT PairDetailsPanel : public QWidget
{
    Q_OBJECT
public:
    explicit PairDetailsPanel(QWidget* parent);
    ~PairDetailsPanel() override;

    /// The strip that shows the values of the clicked row (not owned); set before the first
    /// selection in the tree.
    void setStrip(TextView::LineCompareStrip* strip);
    /// Shows a pair whose left and right items are elements (the root of a pair's parameter
    /// comparison): its paired entries. The node must outlive the panel's next showPair or
    /// showEntry.
    void showPair(Tree::PairNode* node);
    /// Shows two unpaired elements (either may be none), each with its own entries.
    void showEntry(const DiagramElement* left, const DiagramElement* right);
    /// Shows the overview of a chart-text comparison and lets the strip follow the view's
    /// current difference. The view is not owned; it stays attached until the next showPair.
    void showTextComparison(TextView::TextCompareView* view);

    TreeView::TreeCompareView* tree() const { return m_tree; }
    TextView::OverviewBar* overviewBar() const { return m_overviewBar; }
    TextView::LineCompareStrip* strip() const { return m_strip; }
    TextView::TextCompareView* textView() const { return m_textView; }
    /// Expand differences, expand all, collapse all, hide unchanged.
    const QList<QAction*>& treeActions() const { return m_treeActions; }
    /// Whether the stack shows the tree (else the overview bar).
    bool isShowingTree() const;
    QLabel* leftText() const { return m_leftText; }
    QLabel* rightText() const { return m_rightText; }
    QLabel* leftIcon() const { return m_leftIcon; }
    QLabel* rightIcon() const { return m_rightIcon; }

    /// Puts the values of the tree's first selected row into the strip. Throws
    /// IllegalArgument for a row that is neither a key/value entry nor a section.
    void treeSelectionChanged();

private:
    void detachTextView();
    void setHeader(QLabel* icon, QLabel* text, const DiagramElement* element);

    DetailsTreeAccessor m_contents;
    ElementLabelProvider m_labelProvider;
    QLabel* m_leftIcon;
    QLabel* m_leftText;
    QLabel* m_rightIcon;
    QLabel* m_rightText;
    QStackedWidget* m_stack;
    TreeView::TreeCompareView* m_tree;
    QWidget* m_overviewComposite;
    TextView::OverviewBar* m_overviewBar;
    QList<QAction*> m_treeActions;
    QPointer<TextView::LineCompareStrip> m_strip;
    QPointer<TextView::TextCompareView> m_textView;
    // The node made for two unpaired elements, kept while the tree shows it.
    std::unique_ptr<Tree::PairNode> m_entryNode;
};

} // namespace Kelvane::BlockDiagram
