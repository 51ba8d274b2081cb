#pragma once

#include "diagramviewerbase.h"
#include "elementtreeaccessor.h"

#include <differs/blockdiagram/views/details/elementdetailspanel.h>
#include <differs/blockdiagram/views/views_export.h>

#include <differs/blockdiagram/model/elementcontentprovider.h>

#include <core/tree/view/simpletreeview.h>
#include <core/ui/kit/listenerlist.h>

#include <QPointer>

#include <memory>

class QSplitter;

namespace Kelvane::BlockDiagram {

class DiagramElement;
class DiagramPane;
class ElementLabelProvider;
class ZoomController;

/// One model shown without comparing: its element tree, the details of the selected
/// element and its diagram, kept in step: a click selects, a double click (or Enter) opens.
/// UI thread, except the loading step.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT ModelViewer : public DiagramViewerBase
{
    Q_OBJECT
public:
    ModelViewer(Compare::ComparisonHost& host, const Compare::FileItems& inputs,
                const Compare::DifferChoice& choice);
    ~ModelViewer() override;

    /// Expands the element's row and shows it in the diagram.
    void openElement(const DiagramElement* element);
    /// Selects the element's row, shows it in the details and marks it in the diagram when
    /// the diagram shows it.
    void selectElement(const DiagramElement* element);

    const ModelDocument* document() const;
    TreeView::SimpleTreeView* tree() const { return m_tree; }
    ElementDetailsPanel* details() const { return m_details; }
    DiagramPane* pane() const { return m_pane; }
    ZoomController& zoom() const { return *m_zoom; }
    const ElementContentProvider& contentProvider() const { return m_contentProvider; }
    /// The problems action; null when the model reported no problem.
    QAction* problemsAction() const { return m_problemsAction; }

protected:
    LoadStep loadStep() override;
    void buildControls(QWidget& parent) override;
    void clearControls() override;
    QWidget* focusWidget() const override;

private:
    class PaneListener;

    void treeSelected(bool defaultSelection);
    void treeExpanded(Tree::Element element);
    void expandOpenCharts(const DiagramElement* element);

    std::unique_ptr<ZoomController> m_zoom;
    ElementContentProvider m_contentProvider;
    ElementTreeAccessor m_accessor {m_contentProvider};
    std::unique_ptr<ElementLabelProvider> m_labels;
    std::unique_ptr<PaneListener> m_listener;
    QPointer<QSplitter> m_sash;
    QPointer<TreeView::SimpleTreeView> m_tree;
    QPointer<ElementDetailsPanel> m_details;
    DiagramPane* m_pane = nullptr;
    QPointer<QAction> m_problemsAction;
};

} // namespace Kelvane::BlockDiagram
