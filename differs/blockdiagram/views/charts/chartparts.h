#pragma once

#include "curverouter.h"

#include <differs/blockdiagram/views/parts/diagramparts.h>
#include <differs/blockdiagram/views/views_export.h>

#include <QColor>

#include <memory>
#include <optional>
#include <vector>

namespace Kelvane::BlockDiagram {

class ChartElement;
class ChartFrame;
class ChartFrameFigure;
class ChartNode;
class ChartPointNode;
class JunctionFigure;
class StateFigure;
class TransitionElement;
class TransitionFigure;

/// The contents of a chart view: no figure of its own (the scene is its layer); it sets the
/// view's background and lists the frame and every node shown.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT ChartRootPart : public EditPart
{
public:
    explicit ChartRootPart(ChartNode& root);
    ~ChartRootPart() override;

    ChartNode& root() const { return m_root; }
    /// The background of a view of the root. Throws IllegalArgument quoting a root that is
    /// neither a chart nor a chart element.
    static QColor background(const ChartNode& root);
    /// For a chart element, a new frame of it first; then the nodes of the root, each
    /// followed by those inside it when it is an open element, at their chart coordinates.
    /// The contents of closed elements are left out.
    std::vector<DiagramElement*> modelChildren() const override;
    bool hasHandles() const override { return false; }

protected:
    /// Sets the background on the viewer's scene; makes no figure.
    std::unique_ptr<QGraphicsItem> createFigure() override;

private:
    ChartNode& m_root;
    /// Every frame listed, kept while the parts made for them may live.
    mutable std::vector<std::unique_ptr<ChartFrame>> m_frames;
};

/// The frame behind a view of a chart element.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT ChartFramePart : public EditPart
{
public:
    explicit ChartFramePart(ChartFrame& frame);

    ChartFrame& frame() const { return m_frame; }
    ChartFrameFigure& frameFigure();
    void refreshVisuals() override;
    bool hasHandles() const override { return false; }

protected:
    std::unique_ptr<QGraphicsItem> createFigure() override;

private:
    ChartFrame& m_frame;
};

/// A node of a chart view, state or junction: its transitions of the view as sources and
/// targets (computed once), selection shown by the figure's colour.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT ChartNodePart : public EditPart
{
public:
    ChartNodePart(ChartNode& node, ChartNode& root);
    ~ChartNodePart() override;

    ChartNode& node() const { return m_node; }
    ChartNode& root() const { return m_root; }
    /// The node's outgoing transitions of this view, then its incoming ones of this view
    /// that start at no node, or whose second flag is set and that start at the root.
    const std::vector<TransitionElement*>& sources() const;
    /// The node's incoming transitions of this view.
    const std::vector<TransitionElement*>& targets() const;
    /// Whether the transition is drawn in a view of the root: it belongs to the root and
    /// its rectangle does not lie at x = 0.
    static bool isOfView(const TransitionElement& transition, const ChartNode& root);

    bool hasHandles() const override { return false; }
    void setSelectedFigure(bool selected) override;
    void setForeground(const QColor& colour) override;

private:
    void computeConnections() const;

    ChartNode& m_node;
    ChartNode& m_root;
    mutable bool m_computed = false;
    mutable std::vector<TransitionElement*> m_sources;
    mutable std::vector<TransitionElement*> m_targets;
};

/// A state: its box at the element's bounds. Lists no children: the view's root lists every
/// node, also those inside open states, at its chart coordinates.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT StatePart : public ChartNodePart
{
public:
    StatePart(ChartElement& element, ChartNode& root);

    ChartElement& chartElement() const { return m_element; }
    StateFigure& stateFigure();
    void refreshVisuals() override;

protected:
    std::unique_ptr<QGraphicsItem> createFigure() override;

private:
    ChartElement& m_element;
};

/// A junction: its circle centred on the node's position.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT JunctionPart : public ChartNodePart
{
public:
    JunctionPart(ChartPointNode& node, ChartNode& root);

    ChartPointNode& pointNode() const { return m_node; }
    JunctionFigure& junctionFigure();
    void refreshVisuals() override;

protected:
    std::unique_ptr<QGraphicsItem> createFigure() override;

private:
    ChartPointNode& m_node;
};

/// A transition between the parts of its two ends; the figure's points come from the
/// viewer's curve router.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT TransitionPart : public EditPart
{
public:
    explicit TransitionPart(TransitionElement& transition);

    TransitionElement& transition() const { return m_transition; }
    TransitionFigure& transitionFigure();
    /// Refreshes the figure and makes the transition its routing constraint.
    void refreshVisuals() override;
    bool hasHandles() const override { return false; }
    void setSelectedFigure(bool selected) override;
    void setForeground(const QColor& colour) override;

    EditPart* sourcePart() const { return m_source; }
    EditPart* targetPart() const { return m_target; }
    void setSourcePart(EditPart* part) { m_source = part; }
    void setTargetPart(EditPart* part) { m_target = part; }

protected:
    std::unique_ptr<QGraphicsItem> createFigure() override;

private:
    TransitionElement& m_transition;
    EditPart* m_source = nullptr;
    EditPart* m_target = nullptr;
};

/// Makes the part of each object of a chart view whose root is the given node.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT ChartPartFactory
{
public:
    explicit ChartPartFactory(ChartNode& root)
        : m_root(root)
    { }

    ChartNode& root() const { return m_root; }
    /// Throws IllegalArgument quoting the element for null and for one it does not handle.
    std::unique_ptr<EditPart> createPart(DiagramElement* model) const;

private:
    ChartNode& m_root;
};

/// Shows one chart node on a graphics scene: the frame (for a chart element), the states
/// and junctions, and the transitions routed as curves. Selection recolours the figure;
/// clicks reach `elementEvent` as in every diagram viewer. UI thread.
class KELVANE_BLOCKDIAGRAM_VIEWS_EXPORT ChartViewer : public DiagramViewer
{
    Q_OBJECT

public:
    explicit ChartViewer(QObject* parent = nullptr);
    ~ChartViewer() override;

    /// Makes the parts and figures of the chart node's view and routes its transitions.
    /// Throws IllegalArgument for a root that is neither a chart nor a chart element, and
    /// for a state of an unknown kind or mode.
    void setContents(ChartNode& root);
    CurveRouter& router() { return m_router; }
    /// The scene's background, set by the root part.
    QColor background() const;

private:
    TransitionPart* transitionPart(const ChartPartFactory& factory, TransitionElement* element,
                                   std::vector<TransitionPart*>& created);

    CurveRouter m_router;
};

} // namespace Kelvane::BlockDiagram
