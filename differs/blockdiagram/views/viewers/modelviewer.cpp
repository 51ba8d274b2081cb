/*
 * Shows one model as an element tree, a details panel and a diagram that follow each other. Clicks
 * in the diagram come through PaneListener and clicks in the tree through treeSelected; both end
 * in selectElement or openElement, which update the areas. The controls are made by buildControls
 * for each load and dropped by clearControls before the documents they show are replaced, so the
 * two element methods may be called only while the controls exist.
 */
#include "modelviewer.h"

#include <differs/blockdiagram/views/charts/chartfigures.h>
#include <differs/blockdiagram/views/details/elementdetailspanel.h>
#include <differs/blockdiagram/views/elementlabelprovider.h>
#include <differs/blockdiagram/views/pane/diagrampane.h>
#include <differs/blockdiagram/views/pane/problemdialogs.h>
#include <differs/blockdiagram/views/pane/viewzoommanager.h>
#include <differs/blockdiagram/views/pane/zoomcontroller.h>

#include <differs/blockdiagram/model/blockelement.h>
#include <differs/blockdiagram/model/chartobjects.h>
#include <differs/blockdiagram/model/modeldocument.h>
#include <differs/blockdiagram/model/modelelement.h>

#include <core/services/failures/checks.h>
#include <core/services/vfs/fileitem.h>
#include <core/tree/view/pairtreewidget.h>
#include <core/tree/view/simpletreeview.h>
#include <core/ui/kit/diagramhostpanel.h>

#include <QAction>
#include <QLayout>
#include <QSplitter>

namespace Kelvane::BlockDiagram {

/// Turns the clicks of the diagram into selections and openings of the element.
class ModelViewer::PaneListener : public Ui::Listener
{
public:
    explicit PaneListener(ModelViewer& viewer)
        : m_viewer(viewer)
    { }

    void handleEvent(Ui::Event& event) override
    {
        const DiagramElement* element = DiagramPane::elementOf(event);
        switch (event.type) {
        case DiagramPane::SELECTION_EVENT:
            m_viewer.selectElement(element);
            return;
        case DiagramPane::DEFAULT_SELECTION_EVENT:
            m_viewer.openElement(element);
            return;
        default:
            throw Core::Checks::badIndex(event.type);
        }
    }

private:
    ModelViewer& m_viewer;
};

ModelViewer::ModelViewer(Compare::ComparisonHost& host, const Compare::FileItems& inputs,
                         const Compare::DifferChoice& choice)
    : DiagramViewerBase(host, inputs, choice)
    , m_zoom(std::make_unique<ZoomController>())
    , m_labels(std::make_unique<ElementLabelProvider>())
    , m_listener(std::make_unique<PaneListener>(*this))
{
    setObjectName(QStringLiteral("blockDiagramModelViewer"));
    // Called in the constructor's body, when the zoom, the labels and the listener exist and
    // virtual calls reach this class.
    createPanelControls();
}

ModelViewer::~ModelViewer()
{
    // The controls hold references to the zoom, the labels, the accessor and the listener. Those
    // members are destroyed before the QWidget base would delete its child widgets, so the
    // controls have to go here.
    clearControls();
}

const ModelDocument* ModelViewer::document() const
{
    // Null until a load has delivered its document.
    return documents().empty() ? nullptr : documents().front().get();
}

DiagramViewerBase::LoadStep ModelViewer::loadStep()
{
    return [](const std::vector<Core::FileItem>& items, DiagramLoadResult& result) {
        if (items.size() != 1)
            throw Core::Checks::badIndex(int(items.size()));
        // The file is read before the lock is taken; the mutex is held only to hand the document
        // over.
        std::unique_ptr<ModelDocument> document = readModel(items.front());
        const std::lock_guard lock(result.mutex);
        result.documents.clear();
        result.documents.push_back(std::move(document));
    };
}

void ModelViewer::clearControls()
{
    // m_pane is a plain pointer and has to be reset by hand; the QPointer members become null by
    // themselves when the splitter deletes its children.
    m_pane = nullptr;
    delete m_sash.data();
}

void ModelViewer::buildControls(QWidget& parent)
{
    const ModelDocument* model = document();
    if (!model)
        return;
    auto* sash = new QSplitter(Qt::Horizontal, &parent);
    sash->setChildrenCollapsible(false);
    m_sash = sash;
    parent.layout()->addWidget(sash);
    auto* column = new QSplitter(Qt::Vertical, sash);
    column->setChildrenCollapsible(false);
    m_tree = new TreeView::SimpleTreeView(column, QAbstractItemView::SingleSelection, m_accessor,
                                          *m_labels);
    m_details = new ElementDetailsPanel(column);
    // The order of adding gives the splitter indexes that the stretch factors below use: 0 for the
    // tree, 1 for the details.
    column->addWidget(m_tree);
    column->addWidget(m_details);
    connect(m_tree, &TreeView::SimpleTreeView::selectionChanged, this,
            [this] { treeSelected(false); });
    connect(m_tree, &TreeView::SimpleTreeView::defaultSelected, this,
            [this] { treeSelected(true); });
    connect(m_tree, &TreeView::SimpleTreeView::expanded, this,
            [this](Tree::Element element) { treeExpanded(element); });

    m_pane = new DiagramPane(sash, *m_zoom, nullptr);
    m_pane->host().setMinimumWidth(MINIMUM_PANE_WIDTH);
    // A chart's script shows as the text differ shows a file of its own.
    m_pane->setTextOptions(ChartTextOptions {textShowsWhitespace(), nullptr});
    m_pane->addListener(DiagramPane::SELECTION_EVENT, m_listener.get());
    m_pane->addListener(DiagramPane::DEFAULT_SELECTION_EVENT, m_listener.get());
    sash->addWidget(column);
    sash->addWidget(&m_pane->host());
    column->setStretchFactor(0, 2);
    column->setStretchFactor(1, 1);
    sash->setStretchFactor(0, 1);
    sash->setStretchFactor(1, 2);
    // The minimum of 3 leaves each part at least one pixel. The second size is the remainder, so
    // rounding loses nothing: a width of 100 gives 33 and 67, a height of 100 gives 66 and 34.
    const int width = std::max(3, this->width());
    sash->setSizes({width / 3, width - width / 3});
    const int height = std::max(3, this->height());
    column->setSizes({height * 2 / 3, height - height * 2 / 3});

    // The input comes before opening and selecting the root, since both look for the root's row in
    // the tree.
    m_tree->setInput(ElementTreeAccessor::handle(model));
    const DiagramElement* root = &model->model();
    openElement(root);
    selectElement(root);

    QList<QAction*> tools {m_tree->createExpandAllAction(this),
                           m_tree->createCollapseAllAction(this)};
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    tools.append(separator);
    tools.append(m_zoom->actions());
    if (model->hasProblems()) {
        // The dialog's rows select and open as clicks in the diagram do.
        m_problemsAction = new ShowProblemsAction(this, *model, m_listener.get(), this);
        tools.append(m_problemsAction);
    } else {
        // Cleared so that problemsAction() does not return the action of an earlier load whose
        // model had problems.
        m_problemsAction = nullptr;
    }
    setContributions(tools);
}

QWidget* ModelViewer::focusWidget() const
{
    return m_tree ? m_tree->tree() : nullptr;
}

void ModelViewer::openElement(const DiagramElement* element)
{
    Core::Preconditions::checkNotNull(element);
    m_tree->setExpanded(true, ElementTreeAccessor::handle(element));
    // Opening changes which diagram is shown but leaves the selection and the details alone; those
    // belong to selectElement.
    m_pane->show(element);
}

void ModelViewer::selectElement(const DiagramElement* element)
{
    Core::Preconditions::checkNotNull(element);
    // Rows are made as their parents open: an element chosen in the diagram is seen
    // selected in the tree.
    m_tree->expandTo(ElementTreeAccessor::handle(element));
    m_tree->setSelection({ElementTreeAccessor::handle(element)});
    m_details->show(element);
    m_pane->select(element);
}

void ModelViewer::treeSelected(bool defaultSelection)
{
    const QList<Tree::Element> selection = m_tree->selectionList();
    // With no row or several rows selected, the details and the diagram keep what they show.
    if (selection.size() != 1)
        return;
    const Tree::Element& row = selection.first();
    const DiagramElement* element = row.as<DiagramElement>();
    // A handle that does not hold a DiagramElement gives null here; such a row is a programming
    // error and throws.
    if (!element)
        throw Core::Checks::badArgumentOfType(typeid(row));
    defaultSelection ? openElement(element) : selectElement(element);
}

void ModelViewer::treeExpanded(Tree::Element element)
{
    const DiagramElement* owner = element.as<DiagramElement>();
    if (const auto* block = dynamic_cast<const BlockElement*>(owner)) {
        // A chart block stands for the chart that its link names.
        owner = block->chartLink() ? block->chartLink()->chart() : nullptr;
    } else if (!dynamic_cast<const ChartElement*>(owner)) {
        // Rows other than blocks and chart elements open without opening anything below them; a
        // null owner ends here too.
        return;
    }
    expandOpenCharts(owner);
}

void ModelViewer::expandOpenCharts(const DiagramElement* element)
{
    // The chart's own nodes: the chart a block links to is no row of the tree.
    const auto* node = dynamic_cast<const ChartNode*>(element);
    // Null and elements that are not chart nodes end the recursion.
    if (!node)
        return;
    for (const ChartNode* child : node->children()) {
        const auto* chartElement = dynamic_cast<const ChartElement*>(child);
        // A child that is not drawn open stops the descent. If A is open and holds an open B and a
        // closed C, then A and B are expanded, while C and whatever lies below it stay as they
        // are, even an open element inside C.
        if (!chartElement || drawnMode(*chartElement) != ChartElementMode::OPEN)
            continue;
        m_tree->setExpanded(true, ElementTreeAccessor::handle(chartElement));
        expandOpenCharts(chartElement);
    }
}

} // namespace Kelvane::BlockDiagram
