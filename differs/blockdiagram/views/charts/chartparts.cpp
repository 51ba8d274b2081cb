/*
 * Builds the contents of a chart view. ChartViewer::setContents has the factory make the root
 * part, takes from it one flat list of frame and nodes, and makes a part for each entry. The node
 * parts then report their transitions, which get parts of their own with both ends filled in from
 * the nodes at hand, and are drawn and routed last. That order matters: a transition needs its end
 * parts before it can be routed. The parts keep references to the model, so the model must outlive
 * them, and the transition figures share the viewer's one router.
 */
#include "chartparts.h"

#include "chartfigures.h"

#include <differs/blockdiagram/model/chartobjects.h>

#include <core/services/failures/checks.h>

#include <QGraphicsScene>

namespace Kelvane::BlockDiagram {

namespace {

/// Appends the node's children, then those inside each open element among them.
void collect(const ChartNode& node, std::vector<DiagramElement*>& nodes)
{
    for (ChartNode* child : node.children())
        nodes.push_back(child);
    // A second pass, so that all siblings stand before the contents of any of them: an open A
    // holding C, next to B, gives A, B, C. The mode of the starting node itself is not tested, so
    // a view of a closed element still lists what is inside it.
    for (ChartNode* child : node.children()) {
        const auto* element = dynamic_cast<const ChartElement*>(child);
        if (element && drawnMode(*element) != ChartElementMode::CLOSED)
            collect(*child, nodes);
    }
}

void selectFigure(QGraphicsItem* figure, bool selected)
{
    // The cast yields null for a null figure as well as for one that cannot be selected; both are
    // passed over.
    if (auto* selectable = dynamic_cast<SelectableFigure*>(figure))
        selectable->setSelected(selected);
}

void colourFigure(QGraphicsItem* figure, const QColor& colour)
{
    if (auto* chartFigure = dynamic_cast<ChartFigure*>(figure))
        chartFigure->setForeground(colour);
}

} // namespace

// --- ChartRootPart ---------------------------------------------------------------------------

ChartRootPart::ChartRootPart(ChartNode& root)
    : EditPart(root)
    , m_root(root)
{ }

ChartRootPart::~ChartRootPart() = default;

QColor ChartRootPart::background(const ChartNode& root)
{
    if (dynamic_cast<const Chart*>(&root))
        return ChartPalette::chartBackground();
    if (dynamic_cast<const ChartElement*>(&root))
        return ChartPalette::elementBackground();
    throw Core::Checks::badArgument(&root);
}

std::unique_ptr<QGraphicsItem> ChartRootPart::createFigure()
{
    // Worked out before the viewer is checked, so a root of an unsupported type throws even when
    // there is no scene to colour.
    const QColor colour = background(m_root);
    if (viewer())
        viewer()->scene().setBackgroundBrush(colour);
    return nullptr;
}

std::vector<DiagramElement*> ChartRootPart::modelChildren() const
{
    std::vector<DiagramElement*> children;
    // The returned list holds plain pointers, so the part keeps the frame itself. Each call makes
    // another one and leaves the earlier frames alive; growth of the vector moves the owning
    // pointers, not the frames.
    if (auto* element = dynamic_cast<ChartElement*>(&m_root)) {
        // First, so that its figure lies below all others.
        m_frames.push_back(std::make_unique<ChartFrame>(*element));
        children.push_back(m_frames.back().get());
    }
    collect(m_root, children);
    return children;
}

// --- ChartFramePart --------------------------------------------------------------------------

ChartFramePart::ChartFramePart(ChartFrame& frame)
    : EditPart(frame)
    , m_frame(frame)
{ }

std::unique_ptr<QGraphicsItem> ChartFramePart::createFigure()
{
    return std::make_unique<ChartFrameFigure>(m_frame);
}

ChartFrameFigure& ChartFramePart::frameFigure()
{
    // The cast is unchecked and relies on createFigure of this class making a ChartFrameFigure;
    // change the two together.
    return static_cast<ChartFrameFigure&>(*figure());
}

void ChartFramePart::refreshVisuals()
{
    ChartFrameFigure& figure = frameFigure();
    figure.refresh(m_frame);
    figure.setPos(m_frame.bounds().topLeft());
}

// --- ChartNodePart ---------------------------------------------------------------------------

ChartNodePart::ChartNodePart(ChartNode& node, ChartNode& root)
    : EditPart(node)
    , m_node(node)
    , m_root(root)
{ }

ChartNodePart::~ChartNodePart() = default;

bool ChartNodePart::isOfView(const TransitionElement& transition, const ChartNode& root)
{
    try {
        // A super-transition is drawn as its sub-transitions, each in the view it crosses;
        // its own geometry is a placeholder.
        if (transition.kind() == TransitionKind::SECOND)
            return false;
        // The parent is compared with the view's root alone, so a transition belonging to an open
        // element inside the view is not drawn here. With a matching parent, bounds at x = 12 give
        // true and at x = 0 false, whatever y is.
        return transition.parentId() == root.id() && transition.bounds().x() != 0;
    } catch (const std::exception&) {
        // Without its place it is drawn in no view; the document lists why.
        return false;
    }
}

void ChartNodePart::computeConnections() const
{
    // The flag marks the work as done, so a node without transitions is not scanned again.
    // Transitions added to the model after the first call do not appear in this part.
    if (m_computed)
        return;
    for (TransitionElement* transition : m_node.outgoing()) {
        if (isOfView(*transition, m_root))
            m_sources.push_back(transition);
    }
    for (TransitionElement* transition : m_node.incoming()) {
        if (isOfView(*transition, m_root))
            m_targets.push_back(transition);
    }
    // A transition from no node has this part at both ends.
    for (TransitionElement* transition : m_targets) {
        // Taken from m_targets, so isOfView has already been applied. A node with outgoing T and
        // an incoming D that starts nowhere ends with sources T, D and targets D.
        if (!transition->sourceNode())
            m_sources.push_back(transition);
    }
    m_computed = true;
}

const std::vector<TransitionElement*>& ChartNodePart::sources() const
{
    computeConnections();
    return m_sources;
}

const std::vector<TransitionElement*>& ChartNodePart::targets() const
{
    computeConnections();
    return m_targets;
}

void ChartNodePart::setSelectedFigure(bool selected)
{
    selectFigure(figure(), selected);
}

void ChartNodePart::setForeground(const QColor& colour)
{
    colourFigure(figure(), colour);
}

// --- StatePart -------------------------------------------------------------------------------

StatePart::StatePart(ChartElement& element, ChartNode& root)
    : ChartNodePart(element, root)
    , m_element(element)
{ }

std::unique_ptr<QGraphicsItem> StatePart::createFigure()
{
    auto figure = std::make_unique<StateFigure>(m_element);
    // The figure gets a plain pointer to this part, so the part must live as long as the figure
    // can report clicks.
    figure->setClickListener(this);
    return figure;
}

StateFigure& StatePart::stateFigure()
{
    return static_cast<StateFigure&>(*figure());
}

void StatePart::refreshVisuals()
{
    StateFigure& figure = stateFigure();
    figure.refresh(m_element);
    figure.setPos(m_element.bounds().topLeft());
}

// --- JunctionPart ----------------------------------------------------------------------------

JunctionPart::JunctionPart(ChartPointNode& node, ChartNode& root)
    : ChartNodePart(node, root)
    , m_node(node)
{ }

std::unique_ptr<QGraphicsItem> JunctionPart::createFigure()
{
    auto figure = std::make_unique<JunctionFigure>(m_node);
    figure->setClickListener(this);
    return figure;
}

JunctionFigure& JunctionPart::junctionFigure()
{
    return static_cast<JunctionFigure&>(*figure());
}

void JunctionPart::refreshVisuals()
{
    JunctionFigure& figure = junctionFigure();
    figure.refresh(m_node);
    // The model stores the centre while the figure is placed by its top left corner: with a radius
    // of 5, a node at (50, 30) puts the figure at (45, 25).
    const int radius = JunctionFigure::DIAMETER / 2;
    figure.setPos(m_node.position() - QPoint(radius, radius));
}

// --- TransitionPart --------------------------------------------------------------------------

TransitionPart::TransitionPart(TransitionElement& transition)
    : EditPart(transition)
    , m_transition(transition)
{ }

std::unique_ptr<QGraphicsItem> TransitionPart::createFigure()
{
    auto figure = std::make_unique<TransitionFigure>(m_transition);
    figure->setClickListener(this);
    return figure;
}

TransitionFigure& TransitionPart::transitionFigure()
{
    return static_cast<TransitionFigure&>(*figure());
}

void TransitionPart::refreshVisuals()
{
    TransitionFigure& figure = transitionFigure();
    figure.refresh(m_transition);
    // setContents calls this method before route(), so the constraint is in place when the curve
    // is worked out.
    figure.setRoutingConstraint(&m_transition);
}

void TransitionPart::setSelectedFigure(bool selected)
{
    selectFigure(figure(), selected);
}

void TransitionPart::setForeground(const QColor& colour)
{
    colourFigure(figure(), colour);
}

// --- ChartPartFactory ------------------------------------------------------------------------

std::unique_ptr<EditPart> ChartPartFactory::createPart(DiagramElement* model) const
{
    // Compared by identity before any cast: a root that is a ChartElement would otherwise match
    // the state branch below and become a box inside its own view.
    if (model == &m_root)
        return std::make_unique<ChartRootPart>(m_root);
    if (!model)
        throw Core::Checks::badArgument(model);
    if (auto* frame = dynamic_cast<ChartFrame*>(model))
        return std::make_unique<ChartFramePart>(*frame);
    if (auto* element = dynamic_cast<ChartElement*>(model))
        return std::make_unique<StatePart>(*element, m_root);
    if (auto* node = dynamic_cast<ChartPointNode*>(model))
        return std::make_unique<JunctionPart>(*node, m_root);
    if (auto* transition = dynamic_cast<TransitionElement*>(model))
        return std::make_unique<TransitionPart>(*transition);
    throw Core::Checks::badArgument(model);
}

// --- ChartViewer -----------------------------------------------------------------------------

ChartViewer::ChartViewer(QObject* parent)
    : DiagramViewer(parent)
{ }

ChartViewer::~ChartViewer()
{
    // The figures outlive this viewer's router: the base destroys the parts.
    for (EditPart* part : parts()) {
        // Members are destroyed after this body but before the base destructor runs, so the
        // pointers to m_router have to be dropped here.
        if (auto* transition = dynamic_cast<TransitionPart*>(part))
            transition->transitionFigure().setRouter(nullptr);
    }
}

QColor ChartViewer::background() const
{
    return scene().backgroundBrush().color();
}

TransitionPart* ChartViewer::transitionPart(const ChartPartFactory& factory,
                                            TransitionElement* element,
                                            std::vector<TransitionPart*>& created)
{
    // A transition between two shown nodes is asked for twice, by its source and by its target.
    // The second request finds the part made by the first, so it enters the created list once and
    // is drawn once.
    if (EditPart* known = part(element))
        return static_cast<TransitionPart*>(known);
    auto* made = static_cast<TransitionPart*>(add(factory.createPart(element)));
    created.push_back(made);
    return made;
}

void ChartViewer::setContents(ChartNode& root)
{
    const ChartPartFactory factory(root);
    EditPart* rootPart = add(factory.createPart(&root));
    setRoot(rootPart);
    // The result is unused; the call is there for createFigure, which sets the scene's background.
    // It follows add() because createFigure reaches the scene through the viewer.
    rootPart->figure();
    std::vector<ChartNodePart*> nodes;
    for (DiagramElement* child : rootPart->modelChildren()) {
        // An object whose values cannot be read is one of its document's problems; the
        // chart shows the others.
        EditPart* part = addDrawn(factory.createPart(child));
        // The cast fails for the frame's part, which has no transitions to connect.
        if (auto* node = dynamic_cast<ChartNodePart*>(part))
            nodes.push_back(node);
    }
    std::vector<TransitionPart*> transitions;
    for (ChartNodePart* node : nodes) {
        // An end whose node has no part stays null: a transition from a shown A to a B inside a
        // closed element gets A as its source part and no target part.
        for (TransitionElement* transition : node->sources())
            transitionPart(factory, transition, transitions)->setSourcePart(node);
        for (TransitionElement* transition : node->targets())
            transitionPart(factory, transition, transitions)->setTargetPart(node);
    }
    // Above every node, in the order the nodes list them.
    for (TransitionPart* transition : transitions) {
        TransitionFigure& figure = transition->transitionFigure();
        figure.setRouter(&m_router);
        addFigure(*transition);
        // The figure is already in the scene, so a transition that cannot be refreshed or routed
        // is hidden, and the loop goes on with the next one.
        try {
            transition->refreshVisuals();
            figure.route();
        } catch (const std::exception&) {
            figure.setVisible(false);
        }
    }
}

} // namespace Kelvane::BlockDiagram
