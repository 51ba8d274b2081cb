#pragma once

#include "diagramelement.h"
#include "parametervalue.h"

#include <differs/blockdiagram/model/model_export.h>

#include <QHash>
#include <QRect>

#include <memory>
#include <unordered_set>
#include <vector>

namespace Kelvane::Core {
class TreeNode;
}

namespace Kelvane::BlockDiagram {

class Chart;
class ChartBlockLink;
class ChartElement;
class ChartIndex;
class ChartPointNode;
class ChartRoot;
class ChartSection;
class ModelDocument;
class NamedChartItemA;
class NamedChartItemB;
class NamedChartItemC;
class TransitionElement;

/// One numbered object of the chart part. Objects refer to one another by id; the section
/// resolves the ids once everything is bound (relink), and the graph is only read after.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT ChartObject : public DiagramElement
{
public:
    ~ChartObject() override;

    /// Resolves the kind's references through the index. Throws for an id that names no
    /// object or one of the wrong kind, and for a block path that names no block.
    virtual void relink(ChartIndex& index) = 0;
    /// The value of the id. Throws when it is unbound or malformed.
    int id() const { return m_idParameter.value(); }
    /// The object's display text.
    virtual QString label() const = 0;
    /// What holds this object: the parent node of a node, the owner of a transition, the
    /// block of a link, the link of a chart, the section for the root and the named items.
    virtual DiagramElement* container() const = 0;
    ChartSection& section() const { return m_section; }

    /// The decimal id.
    QString name() const override;
    DiagramElement* parent() const override;

protected:
    explicit ChartObject(ChartSection& section);
    /// The kind's own bindings.
    virtual void declareMore(ElementBindings& bindings) = 0;
    /// The kind's own checks and defaults once bound.
    virtual void afterBindMore() = 0;

    void declareBindings(ElementBindings& bindings) final;
    void afterBind() final;

private:
    ChartSection& m_section;
    IntegerValue m_idParameter;
};

/// A chart object that holds other nodes and ends transitions: a chart, a chart element or
/// a point node. A node is in the children of its parent node and of no other.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT ChartNode : public ChartObject
{
public:
    ~ChartNode() override;

    /// Appends the transition when it is visible.
    void addOutgoing(TransitionElement* transition);
    void addOwned(TransitionElement* transition);
    /// Appends the transition when it is visible.
    void addIncoming(TransitionElement* transition);
    /// Moves this node from its parent's children to the end of `node`'s. Throws
    /// UncheckedFailure for null.
    void setParentNode(ChartNode* node);
    /// Takes this node out of its parent's children; it then has no parent node.
    void clearParentNode();
    /// Puts the node below `node` for good: geometry does not move it.
    void fixParentNode(ChartNode* node);
    /// The id the node's parent id (text form: its chart's) gives; 0 when it gives none.
    int parentIdGiven() const { return m_parentIdGiven; }
    const std::vector<ChartNode*>& children() const { return m_children; }
    const std::vector<TransitionElement*>& outgoing() const { return m_outgoing; }
    const std::vector<TransitionElement*>& owned() const { return m_owned; }
    ChartNode* parentNode() const { return m_parentNode; }
    const std::vector<TransitionElement*>& incoming() const { return m_incoming; }
    /// Whether the node's links (text form) name the node that holds it; such a node is not
    /// moved by its geometry. The archive form says it by nesting, written as the parent id.
    bool hasNamedParent() const { return m_namedParent; }

    DiagramElement* container() const override;

protected:
    using ChartObject::ChartObject;
    /// Gives the node its parent: the one its links name (text form); else the one its
    /// parent id names, which leaves the node free to move into a sibling that contains it.
    /// Throws for an id that names no node.
    void relinkParent(ChartIndex& index, const IntegerValue& parentId, const IntTripleValue& links);

private:
    std::vector<ChartNode*> m_children;
    std::vector<TransitionElement*> m_outgoing;
    std::vector<TransitionElement*> m_incoming;
    std::vector<TransitionElement*> m_owned;
    ChartNode* m_parentNode = nullptr;
    bool m_namedParent = false;
    int m_parentIdGiven = 0;
};

/// What relinking is given: the section and one id map.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT ChartIndex
{
public:
    ChartIndex(ChartSection& section, QHash<int, ChartObject*> ids)
        : m_section(section)
        , m_ids(std::move(ids))
    { }

    ChartSection& section() const { return m_section; }
    /// The object filed under the id; null when none is.
    ChartObject* byId(int id) const { return m_ids.value(id); }
    /// The first chart of the section whose path is the text; when there is none, a new
    /// placeholder chart of that path, linked to no block, which the section keeps.
    Chart* chartForPath(const QString& path);

private:
    ChartSection& m_section;
    QHash<int, ChartObject*> m_ids;
};

/// The chart part of a model file: the objects of its eight kinds, each kind in a list of
/// its own in file order, and the root. Once bound, the ids are resolved, nodes are nested
/// by their geometry and transitions placed on the nodes that own them.
class KELVANE_BLOCKDIAGRAM_MODEL_EXPORT ChartSection : public DiagramElement
{
public:
    explicit ChartSection(ModelDocument& document);
    ~ChartSection() override;

    ModelDocument& document() const { return m_document; }
    ChartRoot& root() const { return *m_root; }
    const std::vector<std::unique_ptr<ChartBlockLink>>& links() const { return m_links; }
    const std::vector<std::unique_ptr<Chart>>& charts() const { return m_charts; }
    const std::vector<std::unique_ptr<ChartElement>>& elements() const { return m_elements; }
    const std::vector<std::unique_ptr<ChartPointNode>>& pointNodes() const { return m_pointNodes; }
    const std::vector<std::unique_ptr<TransitionElement>>& transitions() const
    {
        return m_transitions;
    }
    const std::vector<std::unique_ptr<NamedChartItemA>>& itemsA() const { return m_itemsA; }
    const std::vector<std::unique_ptr<NamedChartItemB>>& itemsB() const { return m_itemsB; }
    const std::vector<std::unique_ptr<NamedChartItemC>>& itemsC() const { return m_itemsC; }
    /// Archive form: the chart sections found below the root, in walk order; empty in the
    /// text form.
    const std::vector<Core::TreeNode*>& collectedChartSections() const
    {
        return m_collectedChartSections;
    }
    /// Archive form: whether the section was prepared from nested charts.
    bool isArchiveLayout() const { return m_archiveLayout; }
    /// Appends a placeholder chart of the path, bound to a small tree of its own.
    Chart* addPlaceholderChart(const QString& path);
    /// The most steps a walk up a chain of parent nodes can take: one per node. Walks are
    /// bounded by it, whatever the file's links make of the chains.
    std::size_t parentChainLimit() const;

    QString name() const override;
    DiagramElement* parent() const override;

    /// Whether a rectangle contains another one, edges included.
    static bool contains(const QRect& outer, const QRect& inner);
    /// Whether a rectangle contains a point: left and top edges in, right and bottom out.
    static bool contains(const QRect& outer, const QPoint& point);

protected:
    void declareBindings(ElementBindings& bindings) override;
    void prepareArchiveForm() override;
    void afterBind() override;

private:
    void relinkAll(const std::vector<ChartObject*>& objects, Chart* chart = nullptr);
    void relinkTextForm();
    void relinkArchiveForm();
    void breakParentLoops(const std::vector<ChartObject*>& objects, ChartIndex& index,
                          Chart* chart);
    void nestByContainment();
    static void nestGroup(const std::vector<ChartNode*>& members);

    ModelDocument& m_document;
    std::unique_ptr<ChartRoot> m_root;
    std::vector<std::unique_ptr<ChartBlockLink>> m_links;
    std::vector<std::unique_ptr<Chart>> m_charts;
    std::vector<std::unique_ptr<ChartElement>> m_elements;
    std::vector<std::unique_ptr<ChartPointNode>> m_pointNodes;
    std::vector<std::unique_ptr<TransitionElement>> m_transitions;
    std::vector<std::unique_ptr<NamedChartItemA>> m_itemsA;
    std::vector<std::unique_ptr<NamedChartItemB>> m_itemsB;
    std::vector<std::unique_ptr<NamedChartItemC>> m_itemsC;
    std::vector<Core::TreeNode*> m_collectedChartSections;
    std::vector<std::unordered_set<const Core::TreeNode*>> m_chartContents;
    std::vector<std::unique_ptr<Core::TreeNode>> m_placeholderTrees;
    bool m_archiveLayout = false;
};

} // namespace Kelvane::BlockDiagram
