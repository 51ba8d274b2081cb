/*
 * Loads two block-diagram models, compares them and shows the result as a tree of pairs beside two
 * linked diagram panes, with details and a line strip. The load step runs off the UI thread and
 * publishes documents and comparison together; buildControls then makes the widgets on top of
 * them, and clearControls must remove those widgets before that data goes. Tree rows, pane clicks
 * and problem rows all end in showPair, which opens a pair in the panes, or selectPair, which
 * marks it in tree, details and panes. Both accept either a pair node or an entry of loose
 * elements, where one side may be absent.
 */
#include "comparisonviewer.h"

#include <differs/blockdiagram/views/charts/chartfigures.h>
#include <differs/blockdiagram/views/details/pairdetailspanel.h>
#include <differs/blockdiagram/views/elementlabelprovider.h>
#include <differs/blockdiagram/views/pane/charttextviews.h>
#include <differs/blockdiagram/views/pane/diagramcanvas.h>
#include <differs/blockdiagram/views/pane/diagrampane.h>
#include <differs/blockdiagram/views/pane/problemdialogs.h>
#include <differs/blockdiagram/views/pane/viewzoommanager.h>
#include <differs/blockdiagram/views/pane/zoomcontroller.h>
#include <differs/blockdiagram/views/placeholderelement.h>

#include <differs/blockdiagram/comparison/diagramcomparison.h>
#include <differs/blockdiagram/comparison/diagramdiffersettings.h>
#include <differs/blockdiagram/model/chartobjects.h>
#include <differs/blockdiagram/model/modeldocument.h>

#include <differs/text/view/linecomparestrip.h>

#include <core/compare/differ.h>
#include <core/compare/differchoice.h>
#include <core/compare/differdescriptor.h>
#include <core/compare/ui/comparisonactionset.h>
#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>
#include <core/services/vfs/fileitem.h>
#include <core/tree/pairs/pairnode.h>
#include <core/tree/view/pairtreewidget.h>
#include <core/tree/view/treecomparefindtarget.h>
#include <core/tree/view/treecompareview.h>
#include <core/ui/kit/diagramhostpanel.h>

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QSplitter>
#include <QVBoxLayout>

#include <future>

namespace Kelvane::BlockDiagram {

using Compare::DiffSide;
using Tree::PairNode;

const QString ComparisonViewer::NO_SIDE_MESSAGE
    = QStringLiteral("A pair to show needs an element on at least one side.");

namespace {

const QString s_notDiagramSettings
    = QStringLiteral("The settings of a block-diagram comparison are of another differ.");

// Wraps an element for the tree view. selectPair also passes null here for the absent side of an
// entry.
Tree::Element handle(const DiagramElement* element)
{
    return ElementTreeAccessor::handle(element);
}

} // namespace

/// Turns the clicks of one diagram pane into pairs: the element's pair when it has one,
/// else an entry of the element on the pane's side.
class ComparisonViewer::PaneListener : public Ui::Listener
{
public:
    PaneListener(ComparisonViewer& viewer, bool left)
        : m_viewer(viewer)
        , m_left(left)
    { }

    void handleEvent(Ui::Event& event) override
    {
        // Other event types are rejected, so the listener may be registered for these two alone,
        // as buildControls does.
        if (event.type != DiagramPane::SELECTION_EVENT
            && event.type != DiagramPane::DEFAULT_SELECTION_EVENT)
            throw Core::Checks::badIndex(event.type);
        // A default selection, such as a double click, opens the element; a plain selection marks
        // it.
        const bool open = event.type == DiagramPane::DEFAULT_SELECTION_EVENT;
        const DiagramElement* element = DiagramPane::elementOf(event);
        // Without a comparison there are no pairs to look up, and the element is treated as one
        // that has no partner.
        if (PairNode* node
            = m_viewer.m_comparison ? m_viewer.m_comparison->pairNodeOf(element) : nullptr) {
            open ? m_viewer.showPair(node) : m_viewer.selectPair(node);
            return;
        }
        const ElementEntry entry
            = m_left ? ElementEntry(element, nullptr) : ElementEntry(nullptr, element);
        open ? m_viewer.showPair(entry) : m_viewer.selectPair(entry);
    }

private:
    ComparisonViewer& m_viewer;
    bool m_left;
};

ComparisonViewer::ComparisonViewer(Compare::ComparisonHost& host, const Compare::FileItems& inputs,
                                   const Compare::DifferChoice& choice)
    : DiagramViewerBase(host, inputs, choice)
    , m_zoom(std::make_unique<ZoomControllerPair>())
    , m_labels(std::make_unique<ElementLabelProvider>())
{
    setObjectName(QStringLiteral("blockDiagramComparisonViewer"));
    // Made once for the viewer's lifetime. The panes are rebuilt, and buildControls registers
    // these same two listeners with the new ones.
    m_leftListener = std::make_unique<PaneListener>(*this, true);
    m_rightListener = std::make_unique<PaneListener>(*this, false);
    createPanelControls();
}

ComparisonViewer::~ComparisonViewer()
{
    // The destructor's body runs before the members are destroyed, so the controls go while the
    // comparison and the text views they read still exist.
    clearControls();
}

const ModelDocument* ComparisonViewer::leftDocument() const
{
    return !documents().empty() ? documents()[0].get() : nullptr;
}

// Null until two documents are loaded; a right document therefore implies a left one.
const ModelDocument* ComparisonViewer::rightDocument() const
{
    return documents().size() > 1 ? documents()[1].get() : nullptr;
}

DiagramViewerBase::LoadStep ComparisonViewer::loadStep()
{
    // The settings and the text differ's option are read here, on the UI thread; the
    // loading thread gets copies.
    Core::SettingsInterface* settings = choice().settings();
    // A choice without settings of its own falls back to those of its differ.
    if (!settings)
        settings = &choice().descriptor().differ().settings();
    // Settings of another type leave `options` empty. The error is then thrown by the returned
    // step, so it surfaces as a failed load and not as an exception from this method.
    const auto* diagramSettings = dynamic_cast<const DiagramDifferSettings*>(settings);
    std::optional<DiagramComparisonOptions> options;
    if (diagramSettings)
        options = DiagramComparisonOptions::from(*diagramSettings, textIgnoresWhitespace());
    return [options](const std::vector<Core::FileItem>& items, DiagramLoadResult& result) {
        if (!options)
            throw Core::IllegalArgument(s_notDiagramSettings);
        if (items.size() != 2)
            throw Core::Checks::badIndex(int(items.size()));
        // The right model is read beside the left one; both are joined before leaving.
        auto right = std::async(std::launch::async, [item = items[1]] { return readModel(item); });
        std::unique_ptr<ModelDocument> left;
        std::exception_ptr failure;
        // A failure on the left is held back until the right reading has ended, so neither reading
        // outlives the step.
        try {
            left = readModel(items[0]);
        } catch (...) {
            failure = std::current_exception();
        }
        std::unique_ptr<ModelDocument> rightDocument;
        try {
            rightDocument = right.get();
        } catch (...) {
            // The left failure takes precedence: if both files are unreadable, the left one's
            // exception is rethrown and the right one's is dropped.
            if (!failure)
                failure = std::current_exception();
        }
        if (failure)
            std::rethrow_exception(failure);
        // The comparison is built on references to both models. Moving the unique_ptrs below
        // leaves the models at their addresses, so those references stay good. The cancel flag is
        // passed by address so that a cancellation can be seen while comparing.
        auto comparison = std::make_unique<DiagramComparison>(*left, *rightDocument, *options,
                                                              &result.cancelled);
        // Reading and comparing are done before the lock is taken, so it is held just for the
        // handover. An exception up to here leaves the documents and comparison in the result
        // untouched.
        const std::lock_guard lock(result.mutex);
        result.documents.clear();
        // Position decides the side: leftDocument() reads index 0 and rightDocument() index 1.
        result.documents.push_back(std::move(left));
        result.documents.push_back(std::move(rightDocument));
        result.comparison = std::move(comparison);
    };
}

void ComparisonViewer::clearControls()
{
    // The trees, panes and text views read the documents of the last load: they go first,
    // and the placeholders of its elements with them.
    m_leftPane = nullptr;
    m_rightPane = nullptr;
    // Deleting the outer splitter takes the widgets parented below it along. Before the first
    // build it is null, and deleting null does nothing.
    delete m_sash.data();
    // The panes were given a raw pointer to the text views and may be showing placeholders, so
    // both are released after the splitter.
    m_textViews.reset();
    m_placeholders.clear();
}

void ComparisonViewer::buildControls(QWidget& parent)
{
    // No comparison, no controls: focusWidget() then has no tree to offer and answers null.
    if (!m_comparison)
        return;
    auto* sash = new QSplitter(Qt::Horizontal, &parent);
    m_sash = sash;
    sash->setChildrenCollapsible(false);
    parent.layout()->addWidget(sash);
    // The left column stacks the tree over the details; the diagrams and the strip form the right
    // part.
    auto* column = new QSplitter(Qt::Vertical, sash);
    column->setChildrenCollapsible(false);

    // Single selection matches treeSelected(), which ignores a selection of any other size.
    m_tree = new TreeView::TreeCompareView(column, QAbstractItemView::SingleSelection, m_accessor,
                                           *m_labels);
    m_details = new PairDetailsPanel(column);
    column->addWidget(m_tree);
    column->addWidget(m_details);
    // The side in the signal is not used: treeSelected() reads the selection from the tree, and it
    // covers both sides.
    connect(m_tree, &TreeView::TreeCompareView::selectionChanged, this,
            [this](DiffSide) { treeSelected(false); });
    connect(m_tree, &TreeView::TreeCompareView::defaultSelected, this,
            [this](DiffSide) { treeSelected(true); });
    connect(m_tree, &TreeView::TreeCompareView::expanded, this,
            [this](Tree::Element element) { treeExpanded(element); });

    auto* diagrams = new QWidget(sash);
    auto* grid = new QGridLayout(diagrams);
    grid->setContentsMargins(0, 0, 0, 0);
    const ChartTextOptions textOptions {textShowsWhitespace(), nullptr};
    // One set of text views serves both panes and the details panel, so a script pair has one
    // comparison view whichever of them shows it.
    m_textViews = std::make_unique<ChartTextViews>(*m_comparison, textOptions);
    m_leftPane = new DiagramPane(diagrams, m_zoom->first(), m_comparison.get(), m_textViews.get());
    m_rightPane
        = new DiagramPane(diagrams, m_zoom->second(), m_comparison.get(), m_textViews.get());
    for (DiagramPane* pane : {m_leftPane, m_rightPane}) {
        // A page as wide as its text's information bar must not widen the window: the
        // page is clipped instead.
        pane->host().setMinimumWidth(MINIMUM_PANE_WIDTH);
        // A script without a partner shows as the text differ shows a file of its own.
        pane->setTextOptions(textOptions);
    }
    grid->addWidget(&m_leftPane->host(), 0, 0);
    grid->addWidget(&m_rightPane->host(), 0, 1);
    auto* stripFrame = new QFrame(diagrams);
    stripFrame->setFrameShape(QFrame::StyledPanel);
    stripFrame->setMinimumWidth(MINIMUM_PANE_WIDTH);
    auto* stripLayout = new QVBoxLayout(stripFrame);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    m_strip = new TextView::LineCompareStrip(stripFrame);
    stripLayout->addWidget(m_strip);
    // The strip spans both diagram columns. Row 0 alone has a stretch, so extra height goes to the
    // diagrams.
    grid->addWidget(stripFrame, 1, 0, 1, 2);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // The details panel feeds the strip, although the strip sits under the diagrams.
    m_details->setStrip(m_strip);

    m_leftPane->addListener(DiagramPane::SELECTION_EVENT, m_leftListener.get());
    m_leftPane->addListener(DiagramPane::DEFAULT_SELECTION_EVENT, m_leftListener.get());
    m_rightPane->addListener(DiagramPane::SELECTION_EVENT, m_rightListener.get());
    m_rightPane->addListener(DiagramPane::DEFAULT_SELECTION_EVENT, m_rightListener.get());

    // Adding a widget the splitter already holds moves it to the end, so these two calls fix the
    // order: column at 0, diagrams at 1. The stretch factors and sizes below count on it.
    sash->addWidget(column);
    sash->addWidget(diagrams);
    column->setStretchFactor(0, 2);
    column->setStretchFactor(1, 1);
    sash->setStretchFactor(0, 1);
    sash->setStretchFactor(1, 2);
    // The lower bound of 3 keeps both parts above zero while the viewer has no size yet: 3 gives 1
    // and 2, and 1000 gives 333 and 667. Taking the remainder for the second part makes the sum
    // exact.
    const int width = std::max(3, this->width());
    sash->setSizes({width / 3, width - width / 3});
    const int height = std::max(3, this->height());
    // Two thirds for the tree: a height of 600 gives 400 and 200, the minimum of 3 gives 2 and 1.
    column->setSizes({height * 2 / 3, height - height * 2 / 3});

    m_tree->setInput(m_comparison->root());
    // The tree has its input by now, so its rows can be opened. The first child of the root is the
    // initial view: showPair fills both panes, then selectPair marks the row and fills the
    // details. A root without children leaves the panes empty.
    if (PairNode* root = m_comparison->root(); root && root->childCount() > 0) {
        PairNode* models = root->child(0);
        showPair(models);
        selectPair(models);
    }

    QList<QAction*> tools {
        m_tree->createExpandDifferencesAction(this), m_tree->createExpandAllAction(this),
        m_tree->createCollapseAllAction(this), m_tree->createHideUnchangedAction(this)};
    const auto separator = [this] {
        auto* action = new QAction(this);
        action->setSeparator(true);
        return action;
    };
    tools.append(separator());
    tools.append(m_tree->actionSet().navigationActions());
    tools.append(separator());
    tools.append(m_zoom->first().actions());
    const ModelDocument* left = leftDocument();
    const ModelDocument* right = rightDocument();
    // `left` may be dereferenced even if just the right model has problems, since a right document
    // exists only beside a left one.
    if ((left && left->hasProblems()) || (right && right->hasProblems())) {
        // The dialog's rows select and open as clicks in the diagrams do.
        m_problemsAction = new ShowProblemsAction(this, *left, right, m_leftListener.get(),
                                                  m_rightListener.get(), this);
        tools.append(m_problemsAction);
    } else {
        // Forgets the action of an earlier load that did have problems.
        m_problemsAction = nullptr;
    }
    setContributions(tools);
}

QWidget* ComparisonViewer::focusWidget() const
{
    // The keys go to the tree of the side last used, the left one at first.
    return m_tree ? m_tree->tree(m_tree->focusedSide()) : nullptr;
}

// A pure lookup: null means no placeholder has been made for the element since the controls were
// last cleared. placeholderFor() is the one that creates them.
const PlaceholderElement* ComparisonViewer::placeholderOf(const DiagramElement* element) const
{
    const auto it = m_placeholders.find(element);
    return it == m_placeholders.end() ? nullptr : it->second.get();
}

// Tells whether a row opens along with its parent: a chart node with children does, unless it is a
// chart element drawn closed. Null gives false, because the cast of a null pointer is null.
bool ComparisonViewer::isAutoExpanded(const DiagramElement* element)
{
    const auto* node = dynamic_cast<const ChartNode*>(element);
    if (!node || node->children().empty())
        return false;
    const auto* chartElement = dynamic_cast<const ChartElement*>(node);
    // Chart nodes that are not chart elements have no drawn mode and open whenever they have
    // children.
    return !chartElement || drawnMode(*chartElement) != ChartElementMode::CLOSED;
}

void ComparisonViewer::treeSelected(bool defaultSelection)
{
    const QList<TreeView::SelectionEntry> selection = m_tree->selectionList();
    if (selection.size() != 1)
        return;
    const TreeView::SelectionEntry& entry = selection.first();
    // A row of the tree is either a pair node or up to two loose elements. The pair node is looked
    // for in the first slot of the entry.
    if (const PairNode* node = entry.first().as<PairNode>()) {
        auto* pair = const_cast<PairNode*>(node);
        defaultSelection ? showPair(pair) : selectPair(pair);
        return;
    }
    // An absent side is fine, but a side holding something other than a diagram element is
    // refused. The message gives its address in hexadecimal, so 255 reads 0xff.
    for (const Tree::Element& side : {entry.first(), entry.second()}) {
        if (side && !side.is<DiagramElement>())
            throw Core::Checks::badObject(
                QStringLiteral("0x%1").arg(quintptr(side.address()), 0, 16));
    }
    const ElementEntry elements(entry.first().as<DiagramElement>(),
                                entry.second().as<DiagramElement>());
    defaultSelection ? showPair(elements) : selectPair(elements);
}

// Continues an expansion one level down, so that opening a chart also opens those of its children
// that isAutoExpanded() accepts.
void ComparisonViewer::treeExpanded(Tree::Element element)
{
    if (const PairNode* node = element.as<PairNode>()) {
        // A pair without child pairs may still have rows made of its elements' own children, so
        // both sides are searched directly.
        if (node->childCount() == 0) {
            expandAutoExpanded(node->left().as<DiagramElement>());
            expandAutoExpanded(node->right().as<DiagramElement>());
            return;
        }
        // The left element decides whether a child pair opens; the right one is asked when there
        // is no left.
        for (const auto& child : node->children()) {
            const DiagramElement* side = child->left().as<DiagramElement>();
            if (!side)
                side = child->right().as<DiagramElement>();
            if (isAutoExpanded(side))
                m_tree->setExpanded(true, Tree::Element::of(child.get()));
        }
        return;
    }
    if (const DiagramElement* owner = element.as<DiagramElement>()) {
        expandAutoExpanded(owner);
        return;
    }
    throw Core::Checks::badObject(QStringLiteral("0x%1").arg(quintptr(element.address()), 0, 16));
}

void ComparisonViewer::expandAutoExpanded(const DiagramElement* element)
{
    // Lets treeExpanded() pass both sides of a pair without checking which of them exist.
    if (!element)
        return;
    for (const DiagramElement* child :
         m_contentProvider.children(const_cast<DiagramElement*>(element))) {
        if (isAutoExpanded(child))
            m_tree->setExpanded(true, handle(child));
    }
}

// Opens the row and draws both sides. The final `true` lets showSides() put a script's text
// comparison into the details, which an entry of loose elements does not get.
void ComparisonViewer::showPair(PairNode* node)
{
    Core::Preconditions::checkNotNull(node);
    m_tree->setExpanded(true, Tree::Element::of(node));
    showSides(node->left().as<DiagramElement>(), node->right().as<DiagramElement>(), true);
}

void ComparisonViewer::showPair(const ElementEntry& entry)
{
    for (const DiagramElement* element : {entry.first(), entry.second()}) {
        if (element)
            m_tree->setExpanded(true, handle(element));
    }
    showSides(entry.first(), entry.second(), false);
}

// Decides what both panes show. With two elements each pane gets its own. With one, the other pane
// shows either the matching surrounding diagram or a placeholder. `pairNode` affects the text
// comparison alone, so callers that merely bring a diagram into view pass false.
void ComparisonViewer::showSides(const DiagramElement* left, const DiagramElement* right,
                                 bool pairNode)
{
    Core::Preconditions::checkArgument(left || right, NO_SIDE_MESSAGE);
    if (left && right) {
        m_leftPane->show(left);
        m_rightPane->show(right);
        // Both sides need a script. The view is looked up by the left text and may be missing, in
        // which case the details keep their content.
        if (pairNode && ChartLookup::hasChartText(left) && ChartLookup::hasChartText(right)) {
            if (auto* view = m_textViews->textViewOf(ChartLookup::chartTextOf(left)))
                m_details->showTextComparison(view);
        }
        // Linking makes sense for two diagrams; elements that are not diagrams themselves are
        // shown without it.
        if (DiagramPane::isDiagramCapable(left) && DiagramPane::isDiagramCapable(right))
            DiagramPane::link(*m_leftPane, left, *m_rightPane, right);
        return;
    }
    const DiagramElement* present = left ? left : right;
    DiagramPane* presentPane = left ? m_leftPane : m_rightPane;
    DiagramPane* missingPane = left ? m_rightPane : m_leftPane;
    // The element the placeholder will stand for: the element itself unless a surrounding diagram
    // is found to be missing too.
    const DiagramElement* missing = present;
    if (!DiagramPane::isDiagramCapable(present)) {
        const DiagramElement* ancestor = DiagramPane::diagramAncestor(present);
        const PairNode* pair = ancestor ? m_comparison->pairNodeOf(ancestor) : nullptr;
        // The surrounding diagram exists on both sides, so the other pane can show the real place
        // where the element is absent. Example: an element found only on the left, in a diagram
        // both models have, gives that diagram in both panes, after which the left pane goes on to
        // the element. Its show() has to come last or the diagram would replace it.
        if (pair && pair->left() && pair->right()) {
            m_leftPane->show(pair->left().as<DiagramElement>());
            m_rightPane->show(pair->right().as<DiagramElement>());
            presentPane->show(present);
            return;
        }
        // The whole diagram lacks a partner, so the placeholder names the diagram and not the
        // small part inside it.
        if (ancestor)
            missing = ancestor;
    }
    presentPane->show(present);
    missingPane->show(placeholderFor(missing));
}

// Returns the same placeholder for the same element until clearControls() empties the map, so a
// pane can hold the pointer between calls.
const PlaceholderElement* ComparisonViewer::placeholderFor(const DiagramElement* missing)
{
    auto& placeholder = m_placeholders[missing];
    // A first request has just inserted an empty slot, which is filled here.
    if (!placeholder) {
        QString path;
        try {
            // path() can throw; the failure is absorbed so that a nameless element can still be
            // shown.
            path = missing->path();
        } catch (const std::exception&) {
            // An element without a name (a problem of its document) stands as its tree label.
            path = ElementLabelProvider::shared().text(missing);
        }
        placeholder = std::make_unique<PlaceholderElement>(path);
    }
    return placeholder.get();
}

void ComparisonViewer::selectPair(PairNode* node)
{
    Core::Preconditions::checkNotNull(node);
    // Rows are made as their parents open: the rows above are opened first, so that a pair
    // chosen in a diagram is seen selected in the tree.
    m_tree->expandTo(Tree::Element::of(node));
    m_tree->setSelectedNodes({node});
    const auto* left = node->left().as<DiagramElement>();
    const auto* right = node->right().as<DiagramElement>();
    // Pairs with compared parameters show that comparison; for others the details list the two
    // elements themselves.
    if (ParameterComparison* parameters = m_comparison->parameterComparisonOf(node))
        m_details->showPair(parameters->root());
    else
        m_details->showEntry(left, right);
    selectSides(left, right);
}

// The counterpart for elements without a pair node: the rows above are opened for whichever side
// exists, and the details show the elements, never a parameter comparison.
void ComparisonViewer::selectPair(const ElementEntry& entry)
{
    for (const DiagramElement* element : {entry.first(), entry.second()}) {
        if (element)
            m_tree->expandTo(handle(element));
    }
    m_tree->setSelection({TreeView::SelectionEntry(handle(entry.first()), handle(entry.second()))});
    m_details->showEntry(entry.first(), entry.second());
    selectSides(entry.first(), entry.second());
}

// Brings the diagram around the pair into the panes when it is not there yet. The left element
// leads if present, and its pane is the one examined.
void ComparisonViewer::revealSides(const DiagramElement* left, const DiagramElement* right)
{
    // The diagrams that hold the pair: a pair chosen in the tree ("next difference", a
    // state deep in a chart) is shown where it is drawn, not selected out of sight.
    const DiagramElement* present = left ? left : right;
    const DiagramElement* holder = DiagramPane::diagramAncestor(present);
    // An element with no surrounding diagram has nothing to bring into view.
    if (!holder)
        return;
    const DiagramCanvas* shown = (left ? m_leftPane : m_rightPane)->currentCanvas();
    // The diagram is already shown, so the panes are left alone and not loaded anew for a
    // selection within it.
    if (shown && &shown->element() == holder)
        return;
    const PairNode* pair = m_comparison->pairNodeOf(holder);
    // One side of this pair may be null; showSides() then fills that pane with a placeholder.
    if (pair) {
        showSides(pair->left().as<DiagramElement>(), pair->right().as<DiagramElement>(), false);
        return;
    }
    // Without a pair node the diagram goes in on the side it came from, and null on the other.
    showSides(left ? holder : nullptr, left ? nullptr : holder, false);
}

// Revealing comes first because it may exchange the content of both panes; a selection made
// earlier would be in a diagram no longer shown. A missing side gets no select() call.
void ComparisonViewer::selectSides(const DiagramElement* left, const DiagramElement* right)
{
    revealSides(left, right);
    if (left)
        m_leftPane->select(left);
    if (right)
        m_rightPane->select(right);
}

} // namespace Kelvane::BlockDiagram
