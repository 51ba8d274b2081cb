/*
 * Builds a tree of pair nodes from two root elements and then marks where the two sides differ.
 * build makes the root pair and hands it to an expander, which fetches the children of both
 * elements and lets a child matcher append nodes for them; pairs that match go back to the same
 * expander, so the tree grows from a work stack. The default expander runs one matcher over the
 * full child lists, the grouped one a matcher per group key. finish reads the built tree, so it
 * does nothing until build has run.
 */
#include "pairtreemodel.h"

#include "pairnode.h"

#include <core/compare/sequencediffer.h>
#include <core/services/failures/failures.h>

#include <QHash>

#include <algorithm>

namespace Kelvane::Tree {

using Compare::DiffKind;

QueuedPairExpander::~QueuedPairExpander() = default;

void QueuedPairExpander::expand(PairNode& node)
{
    // The stack holds raw pointers. They stay valid while siblings are added, because a parent
    // holds its children through unique_ptr and its growing vector moves just those pointers.
    m_pending.push_back(&node);
    if (m_working)
        return;
    m_working = true;
    try {
        while (!m_pending.empty()) {
            PairNode* next = m_pending.back();
            m_pending.pop_back();
            // Entries below the mark wait from earlier steps and keep their places. Say the root
            // queues A and B: the reversal leaves B, A, and A is popped next. If A queues A1 and
            // A2, the stack becomes B, A2, A1, so A's subtree is done before B is reached.
            const std::size_t mark = m_pending.size();
            expandNow(*next);
            // The nodes this step queued come out first-emitted first: the tree is paired
            // in pre-order.
            std::reverse(m_pending.begin() + static_cast<std::ptrdiff_t>(mark), m_pending.end());
        }
    } catch (...) {
        // Without this reset the expander would stay marked as working, and a later expand would
        // just queue its node. Nodes added before the failure stay in the tree.
        m_pending.clear();
        m_working = false;
        throw;
    }
    m_working = false;
}

namespace {

/// The list differ of one NodeMatcherRun: turns its events into nodes under the parent.
class ElementListDiffer : public Compare::SequenceDiffer<Element>
{
public:
    ElementListDiffer(PairNode& parent, PairExpander& expander, std::span<const Element> left,
                      std::span<const Element> right, const Compare::ItemMatcher<Element>& matcher)
        : SequenceDiffer<Element>(static_cast<int>(left.size()), static_cast<int>(right.size()),
                                  matcher)
        , m_parent(parent)
        , m_expander(expander)
    {
        loadSequences(left, right);
    }

protected:
    // A changed pair isn't handed to the expander, so it stays a leaf even when its elements have
    // children.
    void onChanged(int indexA, int indexB) override
    {
        m_parent.addChild(DiffKind::CHANGED, itemA(indexA), itemB(indexB));
    }
    void onMatch(int indexA, int indexB) override
    {
        m_expander.expand(m_parent.addChild(DiffKind::SAME, itemA(indexA), itemB(indexB)));
    }
    void onOnlyA(int indexA, int) override
    {
        m_parent.addChild(DiffKind::ONE_SIDED, itemA(indexA), Element());
    }
    void onOnlyB(int, int indexB) override
    {
        m_parent.addChild(DiffKind::ONE_SIDED, Element(), itemB(indexB));
    }

private:
    PairNode& m_parent;
    PairExpander& m_expander;
};

class DefaultPairExpander : public QueuedPairExpander
{
public:
    explicit DefaultPairExpander(PairTreeModel& model)
        : m_model(model)
    { }

protected:
    void expandNow(PairNode& node) override
    {
        ChildMatcher* matcher = m_model.childMatcher();
        if (!matcher)
            throw Core::UncheckedFailure(QStringLiteral("This pair tree has no child matcher."));
        const auto& children = m_model.childrenFunction();
        const std::vector<Element> left = children.children(node.left());
        const std::vector<Element> right = children.children(node.right());
        matcher->run(node, *this, left, right);
    }

private:
    PairTreeModel& m_model;
};

class GroupedPairExpander : public QueuedPairExpander
{
public:
    explicit GroupedPairExpander(PairTree& tree)
        : m_tree(tree)
    { }

protected:
    void expandNow(PairNode& node) override
    {
        const QHash<QString, std::vector<Element>> left = grouped(node.left());
        const QHash<QString, std::vector<Element>> right = grouped(node.right());
        // The group list drives the loop, so node order follows it and not the hash. With groups
        // a, b and c, two left children in a and one right child in b, the result is two left-only
        // nodes, then one right-only node, and nothing for c.
        for (const PairTree::GroupEntry& entry : m_tree.groups()) {
            const auto leftGroup = left.constFind(entry.first());
            const auto rightGroup = right.constFind(entry.first());
            const bool onLeft = leftGroup != left.constEnd();
            const bool onRight = rightGroup != right.constEnd();
            if (onLeft && onRight) {
                // The matcher is needed just where both sides have the group; a one-sided group
                // works with a null one.
                if (!entry.second()) {
                    throw Core::IllegalArgument(
                        QStringLiteral("The group \"%1\" has no matcher.").arg(entry.first()));
                }
                entry.second()->run(node, *this, *leftGroup, *rightGroup);
            } else if (onLeft) {
                for (const Element& kid : *leftGroup)
                    node.addChild(DiffKind::ONE_SIDED, kid, Element());
            } else if (onRight) {
                for (const Element& kid : *rightGroup)
                    node.addChild(DiffKind::ONE_SIDED, Element(), kid);
            }
        }
    }

private:
    QHash<QString, std::vector<Element>> grouped(Element element) const
    {
        QHash<QString, std::vector<Element>> groups;
        // operator[] creates a group along with its first child, so a key that is found has at
        // least one child. Children keep their order within a group.
        for (const Element& kid : m_tree.childrenFunction().children(element))
            groups[m_tree.groupKeyFunction().key(kid)].push_back(kid);
        return groups;
    }

    PairTree& m_tree;
};

} // namespace

NodeMatcherRun::NodeMatcherRun(const Compare::ItemMatcher<Element>& matcher)
    : m_matcher(matcher)
{ }

NodeMatcherRun::~NodeMatcherRun() = default;

void NodeMatcherRun::run(PairNode& parent, PairExpander& expander, std::span<const Element> left,
                         std::span<const Element> right)
{
    ElementListDiffer differ(parent, expander, left, right, m_matcher);
    differ.emitDifferences();
}

PairTreeModel::PairTreeModel(Element leftRoot, Element rightRoot, const ChildrenFunction& children,
                             ChildMatcher* matcher, const ContentEquality& equality)
    : m_leftRoot(leftRoot)
    , m_rightRoot(rightRoot)
    , m_children(children)
    , m_matcher(matcher)
    , m_equality(equality)
{ }

PairTreeModel::PairTreeModel(Element leftRoot, Element rightRoot, const ChildrenFunction& children,
                             const Compare::ItemMatcher<Element>& itemMatcher,
                             const ContentEquality& equality)
    : PairTreeModel(leftRoot, rightRoot, children, nullptr, equality)
{
    m_ownMatcher = std::make_unique<NodeMatcherRun>(itemMatcher);
    m_matcher = m_ownMatcher.get();
}

PairTreeModel::~PairTreeModel() = default;

PairExpander& PairTreeModel::expander()
{
    // Made on first use rather than in the constructor, where a subclass's createExpander
    // would not be reached yet.
    if (!m_expander)
        m_expander = createExpander();
    return *m_expander;
}

std::unique_ptr<PairExpander> PairTreeModel::createExpander()
{
    return std::make_unique<DefaultPairExpander>(*this);
}

void PairTreeModel::build()
{
    // This frees the old tree, so node pointers taken from it dangle after a second build. The new
    // root is stored before it is expanded; if expansion throws, root() returns the part built so
    // far.
    m_root = std::make_unique<PairNode>(DiffKind::SAME, m_leftRoot, m_rightRoot);
    expander().expand(*m_root);
}

void PairTreeModel::finish()
{
    if (!m_root)
        return;
    // The equality test comes before propagation because it looks at SAME nodes, and propagation
    // turns some of them into CONTAINS_CHANGES. One-sided nodes are skipped, so no missing element
    // is compared. For an equal root over a child with different contents, the child becomes
    // CHANGED and the root CONTAINS_CHANGES.
    for (PairNode* node : PairNode::allNodes(m_root.get())) {
        if (node->state() == DiffKind::SAME && !m_equality.equal(node->left(), node->right()))
            node->setState(DiffKind::CHANGED);
    }
    m_root->propagateStates();
}

PairTree::PairTree(Element leftRoot, Element rightRoot, const ChildrenFunction& children,
                   std::vector<GroupEntry> groups, const GroupKeyFunction& keys,
                   const ContentEquality& equality)
    : PairTreeModel(leftRoot, rightRoot, children, nullptr, equality)
    , m_groups(std::move(groups))
    , m_keys(keys)
{ }

PairTree::~PairTree() = default;

std::unique_ptr<PairExpander> PairTree::createExpander()
{
    return std::make_unique<GroupedPairExpander>(*this);
}

} // namespace Kelvane::Tree
