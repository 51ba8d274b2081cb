/*
 * Decides for each element kind whether a changed pair may count as equal, and whether an equal
 * pair must count as changed because its ends join other elements. A review checks the kind of
 * both elements, asks the kind's own rule, and writes the new state into the pair node. The rules
 * draw on the lookup's element pairs, parameter comparisons and text comparisons, so these must be
 * in place before a pair is offered. Lines and transitions are judged by their ends first, then by
 * name or label, and last by their parameters.
 */
#include "pairprocessors.h"

#include "diagramcomparisonoptions.h"
#include "pairlookup.h"
#include "parametercomparison.h"

#include <differs/blockdiagram/model/annotationelement.h>
#include <differs/blockdiagram/model/blockelement.h>
#include <differs/blockdiagram/model/chartobjects.h>
#include <differs/blockdiagram/model/connectionelement.h>
#include <differs/blockdiagram/model/port.h>

#include <differs/text/textcomparemodel.h>

#include <core/compare/diffkind.h>
#include <core/services/collections/keyvalueleaf.h>
#include <core/tree/pairs/pairnode.h>
#include <core/tree/pairs/scorematrixmatcher.h>

#include <algorithm>
#include <cmath>

namespace Kelvane::BlockDiagram {

using Compare::DiffKind;
using Tree::PairNode;

namespace {

const DiagramElement* elementOf(Tree::Element element)
{
    return element.as<DiagramElement>();
}

// Null for a node that is not a key/value entry, such as a section; the cast passes a null pointer
// through.
const Core::KeyValueLeaf* leafOf(Tree::Element element)
{
    return dynamic_cast<const Core::KeyValueLeaf*>(element.as<Core::TreeNode>());
}

// Two absent texts are equal; an absent and a present one are not.
bool sameText(const QString& a, const QString& b)
{
    // QString's == takes a null and an empty text as equal, so the null test is needed: null
    // against "" gives false here.
    return a.isNull() == b.isNull() && a == b;
}

// The zero-based place of the port among its block's inputs or outputs, -1 when the block does not
// list it there. The port must not be null.
int positionOf(const Port* port, bool inputs)
{
    auto& block = port->block();
    const std::vector<Port*>& ports = inputs ? block.inputPorts() : block.outputPorts();
    const auto found = std::find(ports.begin(), ports.end(), port);
    return found == ports.end() ? -1 : int(found - ports.begin());
}

// Ties a processor to one element class. The dynamic cast also accepts classes derived from T, and
// a null element is of no kind.
template<typename T>
class KindProcessor : public ElementPairProcessor
{
public:
    KindProcessor(const PairLookup& comparison, QStringList ignoreNames)
        : ElementPairProcessor(comparison, std::move(ignoreNames))
    { }

protected:
    bool isOfKind(const DiagramElement* element) const override
    {
        return dynamic_cast<const T*>(element) != nullptr;
    }
};

// A differing chart text keeps the block changed whatever its parameters say. Asking the left
// element is enough to find the text comparison, since that one covers the text and its partner.
class BlockPairProcessor : public KindProcessor<BlockElement>
{
public:
    using KindProcessor::KindProcessor;
    bool decide(const PairNode& node) override
    {
        return !chartTextDiffers(elementOf(node.left())) && onlyIgnorableDifferences(node);
    }
};

// An annotation moved in front of or behind another, or shifted, is the same note.
class AnnotationPairProcessor : public KindProcessor<AnnotationElement>
{
public:
    using KindProcessor::KindProcessor;
    bool decide(const PairNode& node) override { return onlyIgnorableDifferences(node); }
};

class ChartElementPairProcessor : public KindProcessor<ChartElement>
{
public:
    using KindProcessor::KindProcessor;
    bool decide(const PairNode& node) override
    {
        return !chartTextDiffers(elementOf(node.left())) && onlyIgnorableDifferences(node);
    }
};

// Judged by parameters alone, against the chart's ignore list.
class ChartPointNodePairProcessor : public KindProcessor<ChartPointNode>
{
public:
    using KindProcessor::KindProcessor;
    bool decide(const PairNode& node) override { return onlyIgnorableDifferences(node); }
};

// Ends that do not correspond keep a line changed. With linesByConnections set, equal names then
// settle it: two lines named "speed" between the same ports are equal even if a parameter outside
// the ignore list differs. With it off, that parameter keeps them changed.
class ConnectionPairProcessor : public KindProcessor<ConnectionElement>
{
public:
    using KindProcessor::KindProcessor;
    bool decide(const PairNode& node) override
    {
        if (endsDiffer(node))
            return false;
        // The casts are used unchecked: review has already confirmed the kind of both elements
        // before it calls decide.
        const auto* l = dynamic_cast<const ConnectionElement*>(elementOf(node.left()));
        const auto* r = dynamic_cast<const ConnectionElement*>(elementOf(node.right()));
        if (comparison().options().linesByConnections && sameText(l->name(), r->name()))
            return true;
        return onlyIgnorableDifferences(node);
    }

protected:
    bool endsDiffer(const PairNode& node) const override
    {
        const auto* l = dynamic_cast<const ConnectionElement*>(elementOf(node.left()));
        const auto* r = dynamic_cast<const ConnectionElement*>(elementOf(node.right()));
        return !portsCorrespond(l->sourcePort(), r->sourcePort())
            || !sameSourcePosition(l->sourcePort(), r->sourcePort())
            || !destinationsCorrespond(*l, *r);
    }

private:
    // Compares the blocks that own the ports, not the ports' places, which the callers check
    // themselves. The first port must be from the left model: its block's pair is looked up and
    // the right side of that pair must be the other port's block. A block without a pair
    // corresponds to nothing.
    bool portsCorrespond(const Port* p, const Port* q) const
    {
        if (p == q)
            return true;
        // From here one port at most is missing: a line attached on one side only does not
        // correspond.
        if (!p || !q)
            return false;
        const PairNode* node = comparison().pairNodeOf(&p->block());
        return node && elementOf(node->right()) == &q->block();
    }
    // Two missing ports agree; a missing and a present one do not.
    static bool sameSourcePosition(const Port* p, const Port* q)
    {
        return p == q || (p && q && positionOf(p, false) == positionOf(q, false));
    }
    // The order of the destinations does not count. Each left and right port that correspond score
    // 1, others 0, and the best scores taken must add up to the number of destinations. For A, B
    // against B', A' the rows are 0 1 and 1 0, the sum is 2 and the lines agree; for A, B against
    // A', C' it is 1 and they do not.
    bool destinationsCorrespond(const ConnectionElement& l, const ConnectionElement& r) const
    {
        const std::vector<Port*> left = l.destinationPorts();
        const std::vector<Port*> right = r.destinationPorts();
        if (left.size() != right.size())
            return false;
        // Two lines without destinations agree, and no empty matrix is built.
        if (left.empty())
            return true;
        Tree::ScoreMatrixMatcher matrix(int(left.size()), int(right.size()));
        for (std::size_t i = 0; i < left.size(); ++i) {
            for (std::size_t j = 0; j < right.size(); ++j) {
                // portsCorrespond also accepts two null ports; the identity test lets them through
                // before positionOf, which would dereference them.
                const bool alike = portsCorrespond(left[i], right[j])
                    && (left[i] == right[j]
                        || (left[i] && right[j]
                            && positionOf(left[i], true) == positionOf(right[j], true)));
                matrix.setScore(int(i), int(j), alike ? 1.0 : 0.0);
            }
        }
        double sum = 0;
        while (matrix.hasNext())
            sum += matrix.takeBest().score();
        // Rounds to the nearest whole number before the exact comparison of doubles.
        return std::floor(sum + 0.5) == double(left.size());
    }
};

// Follows the rule for lines, with the label in place of the name and chart nodes as ends. Nodes
// have no port positions, so only the partner at each end counts.
class TransitionPairProcessor : public KindProcessor<TransitionElement>
{
public:
    using KindProcessor::KindProcessor;
    bool decide(const PairNode& node) override
    {
        if (endsDiffer(node))
            return false;
        const auto* l = dynamic_cast<const TransitionElement*>(elementOf(node.left()));
        const auto* r = dynamic_cast<const TransitionElement*>(elementOf(node.right()));
        if (comparison().options().transitionsByConnections && sameText(l->label(), r->label()))
            return true;
        return onlyIgnorableDifferences(node);
    }

protected:
    bool endsDiffer(const PairNode& node) const override
    {
        const auto* l = dynamic_cast<const TransitionElement*>(elementOf(node.left()));
        const auto* r = dynamic_cast<const TransitionElement*>(elementOf(node.right()));
        return !endsCorrespond(l->sourceNode(), r->sourceNode())
            || !endsCorrespond(l->destinationNode(), r->destinationNode());
    }

private:
    // The first node must be from the left model, since it is the right side of its pair that is
    // compared. Two missing ends correspond; a single missing one does not.
    bool endsCorrespond(const ChartNode* x, const ChartNode* y) const
    {
        if (!x && !y)
            return true;
        if (!x || !y)
            return false;
        const PairNode* node = comparison().pairNodeOf(x);
        return node && elementOf(node->right()) == y;
    }
};

} // namespace

// The lookup is held by reference and must outlive the processor; the name list is a copy of its
// own.
ElementPairProcessor::ElementPairProcessor(const PairLookup& comparison, QStringList ignoreNames)
    : m_comparison(comparison)
    , m_ignoreNames(std::move(ignoreNames))
{ }

ElementPairProcessor::~ElementPairProcessor() = default;

// Blocks, lines and annotations get the diagram's ignore list, chart objects the chart's. The
// lists are read here, so the lookup must already be able to answer options().
std::vector<std::unique_ptr<ElementPairProcessor>>
ElementPairProcessor::createAll(const PairLookup& comparison)
{
    const QStringList& diagram = comparison.options().ignoredDiagramParameters;
    const QStringList& chart = comparison.options().ignoredChartParameters;
    std::vector<std::unique_ptr<ElementPairProcessor>> result;
    result.push_back(std::make_unique<BlockPairProcessor>(comparison, diagram));
    result.push_back(std::make_unique<ConnectionPairProcessor>(comparison, diagram));
    result.push_back(std::make_unique<AnnotationPairProcessor>(comparison, diagram));
    result.push_back(std::make_unique<ChartElementPairProcessor>(comparison, chart));
    result.push_back(std::make_unique<ChartPointNodePairProcessor>(comparison, chart));
    result.push_back(std::make_unique<TransitionPairProcessor>(comparison, chart));
    return result;
}

// False when the element has no chart text or the lookup has no text comparison for it, so only a
// comparison that found differences counts.
bool ElementPairProcessor::chartTextDiffers(const DiagramElement* element) const
{
    const ChartLookup* text = ChartLookup::chartTextOf(element);
    if (!text)
        return false;
    const Text::TextCompareModel* model = m_comparison.textModelOf(text);
    return model && !model->isIdentical();
}

// Gathers the differing entries first, then demands that each one's name is on the ignore list.
// With "Position" and "Points" listed, a changed Position beside a section that holds a changed
// Points gives true; a changed "Gain" in that section gives false.
bool ElementPairProcessor::onlyIgnorableDifferences(const PairNode& node)
{
    const ParameterComparison* parameters = m_comparison.parameterComparisonOf(&node);
    // Without a parameter tree there is no difference to weigh.
    if (!parameters || !parameters->root())
        return true;
    // A section that differs only inside (a library link's instance values, a mask) holds
    // differences as much as an entry of the element itself does: its differing entries are
    // judged by their own names, at any depth. A section named on the list is left out whole.
    m_differing.clear();
    // An explicit stack replaces recursion. The order of the visit does not matter, because a
    // single entry off the list decides the result.
    std::vector<const PairNode*> pending {parameters->root()};
    while (!pending.empty()) {
        const PairNode* parent = pending.back();
        pending.pop_back();
        for (const auto& child : parent->children()) {
            if (child->state() == DiffKind::CHANGED || child->state() == DiffKind::ONE_SIDED) {
                m_differing.push_back(child.get());
            } else if (child->state() == DiffKind::CONTAINS_CHANGES) {
                // The left name stands for both sides: ParameterNodeMatcher only accepts nodes of
                // equal name as partners.
                const auto* section = child->left().as<Core::TreeNode>();
                if (!section || !m_ignoreNames.contains(section->name()))
                    pending.push_back(child.get());
            }
        }
    }
    for (const PairNode* child : m_differing) {
        QString key;
        const Core::KeyValueLeaf* left = leafOf(child->left());
        const Core::KeyValueLeaf* right = leafOf(child->right());
        if (child->state() == DiffKind::ONE_SIDED) {
            // A one-sided entry has a single leaf, so the name comes from whichever side holds it.
            if (left)
                key = left->name();
            else if (right)
                key = right->name();
            else
                return false;
        } else {
            if (!left || !right || left->name() != right->name())
                return false;
            key = left->name();
        }
        // The lookup is exact and heeds case: "position" on the list does not cover "Position".
        if (!m_ignoreNames.contains(key))
            return false;
    }
    return true;
}

// The kind test must come first, because the endsDiffer overrides use their casts unchecked. The
// base version answers false, so only lines and transitions can be turned to CHANGED here.
bool ElementPairProcessor::reviewEqual(PairNode& node)
{
    if (!isOfKind(elementOf(node.left())) || !isOfKind(elementOf(node.right()))
        || !endsDiffer(node))
        return false;
    node.setState(DiffKind::CHANGED);
    return true;
}

// The state is written only after the kind and decide both agree; otherwise the pair is left as it
// was and another processor can still be offered it.
bool ElementPairProcessor::review(PairNode& node)
{
    if (!isOfKind(elementOf(node.left())) || !isOfKind(elementOf(node.right())) || !decide(node))
        return false;
    node.setState(DiffKind::SAME);
    return true;
}

} // namespace Kelvane::BlockDiagram
