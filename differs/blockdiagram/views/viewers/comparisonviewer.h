#pragma once

#include "diagramviewerbase.h"
#include "elementtreeaccessor.h"

#include <differs/blockdiagram/views/details/pairdetailspanel.h>
#include <differs/blockdiagram/views/views_export.h>

#include <differs/blockdiagram/model/elementcontentprovider.h>

#include <differs/text/view/linecomparestrip.h>

#include <core/services/collections/keyedvalue.h>
#include <core/tree/view/treecompareview.h>
#include <core/ui/kit/listenerlist.h>

#include <QPointer>

#include <memory>
#include <unordered_map>

class QSplitter;

namespace Kelvane::Tree {
class PairNode;
}

namespace Kelvane::BlockDiagram {

class ChartTextViews;
class DiagramElement;
class DiagramPane;
class ElementLabelProvider;
class PlaceholderElement;
class ZoomControllerPair;

/// Two elements that have no pair node between them (either may be none).
using ElementEntry = Core::KeyedEntry<const DiagramElement*, const DiagramElement*>;

/// Two models read and paired, shown in four areas kept in step: the paired element tree,
/// the details of the selected pair, the two diagrams side by side and, under them, the
/// strip of one value pair. Choosing a pair in the tree shows both sides of it in the
/// diagrams; choosing an element in a diagram finds its pair in the tree. UI thread, except
/// the loading step.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT ComparisonViewer : public DiagramViewerBase
{
    Q_OBJECT
public:
    /// The message of showPair for a pair with neither side.
    static const QString NO_SIDE_MESSAGE;

    ComparisonViewer(Compare::ComparisonHost& host, const Compare::FileItems& inputs,
                     const Compare::DifferChoice& choice);
    ~ComparisonViewer() override;

    /// Opens a pair (a double click or Enter in the tree, a double click in a diagram): both
    /// diagrams show their side of it; a side where it is missing shows its nearest two-sided
    /// diagram, else a placeholder. Throws IllegalArgument for a pair with neither side.
    void showPair(Tree::PairNode* node);
    void showPair(const ElementEntry& entry);
    /// Selects a pair (a click): the tree selects it, the details show it, and each diagram
    /// marks its side when it shows that side's diagram already.
    void selectPair(Tree::PairNode* node);
    void selectPair(const ElementEntry& entry);

    const ModelDocument* leftDocument() const;
    const ModelDocument* rightDocument() const;
    const DiagramComparison* comparison() const { return m_comparison.get(); }
    TreeView::TreeCompareView* tree() const { return m_tree; }
    PairDetailsPanel* details() const { return m_details; }
    TextView::LineCompareStrip* strip() const { return m_strip; }
    DiagramPane* leftPane() const { return m_leftPane; }
    DiagramPane* rightPane() const { return m_rightPane; }
    ZoomControllerPair& zoom() const { return *m_zoom; }
    const ElementContentProvider& contentProvider() const { return m_contentProvider; }
    /// The placeholder made for an element missing on one side; null when none was made.
    const PlaceholderElement* placeholderOf(const DiagramElement* element) const;
    /// The problems action; null when neither model reported a problem.
    QAction* problemsAction() const { return m_problemsAction; }

    /// Whether expanding a row also expands this element's: a chart node with children,
    /// unless it is a closed chart element.
    static bool isAutoExpanded(const DiagramElement* element);

protected:
    LoadStep loadStep() override;
    void buildControls(QWidget& parent) override;
    void clearControls() override;
    QWidget* focusWidget() const override;

private:
    class PaneListener;

    void treeSelected(bool defaultSelection);
    void treeExpanded(Tree::Element element);
    void expandAutoExpanded(const DiagramElement* element);
    void showSides(const DiagramElement* left, const DiagramElement* right, bool pairNode);
    const PlaceholderElement* placeholderFor(const DiagramElement* missing);
    void selectSides(const DiagramElement* left, const DiagramElement* right);
    void revealSides(const DiagramElement* left, const DiagramElement* right);

    std::unique_ptr<ZoomControllerPair> m_zoom;
    ElementContentProvider m_contentProvider;
    ElementTreeAccessor m_accessor {m_contentProvider};
    std::unique_ptr<ElementLabelProvider> m_labels;
    std::unordered_map<const DiagramElement*, std::unique_ptr<PlaceholderElement>> m_placeholders;
    std::unique_ptr<ChartTextViews> m_textViews;
    std::unique_ptr<PaneListener> m_leftListener;
    std::unique_ptr<PaneListener> m_rightListener;
    QPointer<QSplitter> m_sash;
    QPointer<TreeView::TreeCompareView> m_tree;
    QPointer<PairDetailsPanel> m_details;
    QPointer<TextView::LineCompareStrip> m_strip;
    DiagramPane* m_leftPane = nullptr;
    DiagramPane* m_rightPane = nullptr;
    QPointer<QAction> m_problemsAction;
};

} // namespace Kelvane::BlockDiagram
