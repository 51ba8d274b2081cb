#include "diagramcomparison.h"

#include "pairprocessors.h"

#include <differs/blockdiagram/model/annotationelement.h>
#include <differs/blockdiagram/model/blockelement.h>
#include <differs/blockdiagram/model/chartobjects.h>
#include <differs/blockdiagram/model/connectionelement.h>
#include <differs/blockdiagram/model/elementcontentprovider.h>
#include <differs/blockdiagram/model/modeldocument.h>
#include <differs/blockdiagram/model/modelelement.h>
#include <differs/blockdiagram/model/modelformat.h>
#include <differs/blockdiagram/model/port.h>

#include <differs/text/textcomparemodel.h>
#include <differs/text/textinput.h>

#include <core/compare/comparisoncancelled.h>
#include <core/compare/diffkind.h>
#include <core/services/collections/keyvalueleaf.h>
#include <core/services/failures/checks.h>
#include <core/tree/pairs/pairnode.h>
#include <core/tree/pairs/scorematrixmatcher.h>
#include <core/tree/pairs/similaritypairer.h>

#include <algorithm>

namespace Kelvane::BlockDiagram {

using Compare::DiffKind;
using Tree::Element;
using Tree::PairNode;

namespace {

const QLatin1String s_model("model");
const QLatin1String s_chartPart("chart part");
const QLatin1String s_annotation("annotation");
const QLatin1String s_block("block");
const QLatin1String s_line("line");
const QLatin1String s_branch("branch");
const QLatin1String s_chartElement("chart element");
const QLatin1String s_pointNode("point node");
const QLatin1String s_transition("transition");
const QLatin1String s_document("document");
// The kind texts that the similarity compares besides names.
const QLatin1String s_annotationLabel("annotation");
const QLatin1String s_blockLabelSuffix(" block");
const QLatin1String s_chartElementLabel("chart element");
const QLatin1String s_pointNodeLabel("point node");
const QLatin1String s_transitionLabel("transition");
const QLatin1String s_foreignElement("The element \"%1\" belongs to neither model");

Element handle(const DiagramElement* element)
{
    return Element::of<DiagramElement>(element);
}

const DiagramElement* elementOf(Element element)
{
    return element.as<DiagramElement>();
}

// --- The strategies ------------------------------------------------------------------------

/// Throws ComparisonCancelled once the flag (set from any thread) is set.
void throwIfCancelled(const std::atomic<bool>* cancel)
{
    if (cancel && cancel->load(std::memory_order_relaxed))
        throw Compare::ComparisonCancelled();
}

/// The children of every element paired; asked once per element, which makes it where the
/// pairing looks at the cancel flag.
class ElementChildren : public Tree::ChildrenFunction
{
public:
    explicit ElementChildren(const std::atomic<bool>* cancel)
        : m_cancel(cancel)
    { }

    std::vector<Element> children(Element element) const override
    {
        throwIfCancelled(m_cancel);
        std::vector<Element> result;
        const DiagramElement* parent = elementOf(element);
        if (!parent)
            return result;
        const std::vector<DiagramElement*> kids
            = m_provider.children(const_cast<DiagramElement*>(parent));
        result.reserve(kids.size());
        for (DiagramElement* kid : kids)
            result.push_back(handle(kid));
        return result;
    }

private:
    const std::atomic<bool>* m_cancel;
    ElementContentProvider m_provider;
};

class KindKeys : public Tree::GroupKeyFunction
{
public:
    QString key(Element element) const override { return kindName(elementOf(element)); }
};

// States are set by the change detection, never by the tree's own content test.
class NoContentTest : public Tree::ContentEquality
{
public:
    bool equal(Element, Element) const override { return true; }
};

/// The features of one element, computed once per pairing of its kind. The counts of a
/// chart node are its child nodes and the transitions that leave it.
struct Features
{
    QString name;
    QString label;
    QRect bounds;
    int first = 0;
    int second = 0;
};

int connectedCount(const std::vector<Port*>& ports)
{
    return int(std::count_if(ports.begin(), ports.end(),
                             [](const Port* port) { return port && port->connection(); }));
}

/// Reads one feature; a value that cannot be read (a problem of its document, listed there)
/// leaves the feature empty, so that the element is still paired.
template<typename T, typename Read>
void readFeature(T& feature, Read read)
{
    try {
        feature = read();
    } catch (const std::exception&) {
        feature = T();
    }
}

Features featuresOf(const DiagramElement& element)
{
    Features f;
    if (const auto* annotation = dynamic_cast<const AnnotationElement*>(&element)) {
        readFeature(f.name, [&] { return annotation->name(); });
        f.label = s_annotationLabel;
        f.bounds = QRect(0, 0, 0, 0);
    } else if (const auto* constBlock = dynamic_cast<const BlockElement*>(&element)) {
        // The port lists are made on first use.
        auto* block = const_cast<BlockElement*>(constBlock);
        readFeature(f.name, [&] { return block->name(); });
        // A QString, not a string builder over the temporary type text.
        readFeature(f.label, [&]() -> QString { return block->blockType() + s_blockLabelSuffix; });
        readFeature(f.bounds, [&] { return block->position(); });
        f.first = connectedCount(block->outputPorts());
        f.second = connectedCount(block->inputPorts());
    } else if (const auto* chartElement = dynamic_cast<const ChartElement*>(&element)) {
        readFeature(f.name, [&] { return chartElement->label(); });
        f.label = s_chartElementLabel;
        readFeature(f.bounds, [&] { return chartElement->bounds(); });
        f.first = int(chartElement->children().size());
        f.second = int(chartElement->outgoing().size());
    } else if (const auto* pointNode = dynamic_cast<const ChartPointNode*>(&element)) {
        f.label = s_pointNodeLabel;
        readFeature(f.bounds, [&] { return QRect(pointNode->position(), QSize(0, 0)); });
        f.first = int(pointNode->children().size());
        f.second = int(pointNode->outgoing().size());
    } else if (const auto* transition = dynamic_cast<const TransitionElement*>(&element)) {
        readFeature(f.name, [&] { return transition->label(); });
        f.label = s_transitionLabel;
        readFeature(f.bounds, [&] { return transition->bounds(); });
        f.first = transition->sourceNode() ? 1 : 0;
        f.second = transition->destinationNode() ? 1 : 0;
    } else {
        throw Core::Checks::badArgument(&element);
    }
    return f;
}

/// A score matrix whose ties go to the lower row, then the lower column, so that pairs of
/// equal score keep the order of the files: for two equal models the pairs list the
/// elements as the files do. The plain matcher prefers the higher index on a tie, so the
/// indices are held mirrored.
class FileOrderMatcher
{
public:
    FileOrderMatcher(int rows, int columns)
        : m_rows(rows)
        , m_columns(columns)
        , m_matcher(rows, columns)
    { }

    void setScore(int row, int column, double score)
    {
        m_matcher.setScore(m_rows - 1 - row, m_columns - 1 - column, score);
    }
    bool hasNext() { return m_matcher.hasNext(); }
    Tree::ScoreCell takeBest()
    {
        const Tree::ScoreCell cell = m_matcher.takeBest();
        return Tree::ScoreCell(m_rows - 1 - cell.left(), m_columns - 1 - cell.right(),
                               cell.score());
    }
    bool isLeftAssigned(int row) const { return m_matcher.isLeftAssigned(m_rows - 1 - row); }
    bool isRightAssigned(int column) const
    {
        return m_matcher.isRightAssigned(m_columns - 1 - column);
    }

private:
    int m_rows;
    int m_columns;
    Tree::ScoreMatrixMatcher m_matcher;
};

/// A block's name and, where it states one, its SID; a null name when it cannot be read.
struct BlockIdentity
{
    QString name;
    QString key;
};

BlockIdentity identityOf(Element element)
{
    BlockIdentity identity;
    const auto* block = dynamic_cast<const BlockElement*>(elementOf(element));
    if (!block)
        return identity;
    readFeature(identity.name, [&] { return block->name(); });
    if (const Core::TreeNode* node = block->node()) {
        for (const auto& child : node->children()) {
            const auto* leaf = dynamic_cast<const Core::KeyValueLeaf*>(child.get());
            if (leaf && leaf->name() == ModelFormat::BLOCK_KEY_KEY) {
                identity.key = ParameterEquality::comparedText(leaf->value());
                break;
            }
        }
    }
    return identity;
}

// Above any similarity score (three weights of at most 1 each).
constexpr double s_sameNameBonus = 4.0;

/// Raises the score of every pair of blocks with the same name (and the same SID where both
/// state one), so that they are paired before similarity decides among the rest: a block
/// inserted among its neighbours moves them, and the distance moved must not outweigh a
/// name differing in one digit.
void preferSameNames(std::vector<double>& scores, std::span<const Element> left,
                     std::span<const Element> right)
{
    QHash<QString, std::vector<std::size_t>> rightByName;
    std::vector<BlockIdentity> rights;
    rights.reserve(right.size());
    for (std::size_t j = 0; j < right.size(); ++j) {
        rights.push_back(identityOf(right[j]));
        if (!rights.back().name.isEmpty())
            rightByName[rights.back().name].push_back(j);
    }
    if (rightByName.isEmpty())
        return;
    for (std::size_t i = 0; i < left.size(); ++i) {
        const BlockIdentity l = identityOf(left[i]);
        const auto found = rightByName.constFind(l.name);
        if (l.name.isEmpty() || found == rightByName.constEnd())
            continue;
        for (const std::size_t j : *found) {
            const BlockIdentity& r = rights[j];
            if (l.key.isEmpty() || r.key.isEmpty() || l.key == r.key)
                scores[i * right.size() + j] += s_sameNameBonus;
        }
    }
}

/// The similarity pairing, with ties going to the earlier elements of the files.
class FileOrderSimilarityPairer : public Tree::SimilarityPairer
{
public:
    FileOrderSimilarityPairer(const VisitorFactory& factory, bool sameNamesFirst)
        : Tree::SimilarityPairer(factory)
        , m_sameNamesFirst(sameNamesFirst)
    { }

    void run(PairNode& parent, Tree::PairExpander& expander, std::span<const Element> left,
             std::span<const Element> right) override
    {
        if (left.empty() || right.empty())
            return;
        std::vector<double> mirrored = scores(left, right);
        if (m_sameNamesFirst)
            preferSameNames(mirrored, left, right);
        // Held mirrored, as FileOrderMatcher holds its cells: the reversed list puts cell
        // (i, j) on (rows - 1 - i, columns - 1 - j).
        std::reverse(mirrored.begin(), mirrored.end());
        const int rows = int(left.size());
        const int columns = int(right.size());
        std::vector<Tree::ScoreCell> taken
            = Tree::ScoreMatrixMatcher::takeAll(rows, columns, mirrored);
        for (Tree::ScoreCell& cell : taken)
            cell
                = Tree::ScoreCell(rows - 1 - cell.left(), columns - 1 - cell.right(), cell.score());
        Tree::ScoreMatrixMatcher::emitTaken(taken, parent, expander, left, right);
    }

private:
    bool m_sameNamesFirst;
};

/// Describes elements from features computed once per element and kept for the whole
/// comparison.
class FeatureVisitor : public Tree::PairVisitorAdapter<DiagramElement>
{
protected:
    void bindTyped(const DiagramElement& element) override
    {
        auto found = m_features.constFind(&element);
        if (found == m_features.constEnd())
            found = m_features.insert(&element, featuresOf(element));
        setName(found->name);
        setKind(found->label);
        setBounds(found->bounds);
        setCounts(found->first, found->second);
    }

private:
    QHash<const DiagramElement*, Features> m_features;
};

std::unique_ptr<Tree::SimilarityPairer> similarityPairer(bool sameNamesFirst = false)
{
    return std::make_unique<FileOrderSimilarityPairer>(
        [] { return std::unique_ptr<Tree::PairVisitor>(std::make_unique<FeatureVisitor>()); },
        sameNamesFirst);
}

/// Pairs connections by where they come from and where they go, against the block pairs of
/// their system.
class ConnectionScoreMatcher : public Tree::ChildMatcher
{
public:
    void run(PairNode& parent, Tree::PairExpander& expander, std::span<const Element> left,
             std::span<const Element> right) override
    {
        pairChildren(contextOf(parent), parent, expander, left, right);
    }

protected:
    virtual PairNode& contextOf(PairNode& parent) { return parent; }

private:
    /// One end of a connection as scoring needs it, worked out once per connection: for a
    /// left connection the right block paired with the end's block (null when that block
    /// has no pair), for a right one the end's own block (null without a port); and the
    /// end's position among its block's output (source) or input (destination) ports.
    struct End
    {
        const DiagramElement* block = nullptr;
        int position = -1;
    };
    struct Ends
    {
        bool hasSource = false;
        End source;
        std::vector<End> destinations;
    };

    void pairChildren(PairNode& context, PairNode& parent, Tree::PairExpander& expander,
                      std::span<const Element> left, std::span<const Element> right)
    {
        m_blockPairs.clear();
        for (const auto& child : context.children()) {
            if (child->state() != DiffKind::SAME)
                continue;
            const auto* block = dynamic_cast<const BlockElement*>(elementOf(child->left()));
            if (!block)
                continue;
            m_blockPairs.insert(block, child.get());
            if (const DiagramElement* rightBlock = elementOf(child->right()))
                m_blockPairs.insert(rightBlock, child.get());
        }
        const std::vector<Ends> leftEnds = endsOf(left, true);
        const std::vector<Ends> rightEnds = endsOf(right, false);
        // Only cells above 0 are held: scores are never negative, so the cells of 0 would be
        // taken last, lowest row and column first, each giving two one-sided nodes; they
        // are emitted so below, as the full matrix would, without a cell per pair of
        // unrelated lines.
        FileOrderMatcher matcher(int(left.size()), int(right.size()));
        for (std::size_t i = 0; i < left.size(); ++i) {
            for (std::size_t j = 0; j < right.size(); ++j) {
                const double value = score(leftEnds[i], rightEnds[j]);
                if (value > 0)
                    matcher.setScore(int(i), int(j), value);
            }
        }
        // The best scores are taken first (a line with branches scores higher than a plain
        // one), but the pairs are listed as the left file lists its lines.
        std::vector<std::pair<int, int>> taken;
        while (matcher.hasNext()) {
            const Tree::ScoreCell cell = matcher.takeBest();
            taken.emplace_back(cell.left(), cell.right());
        }
        std::sort(taken.begin(), taken.end());
        for (const auto& [row, column] : taken) {
            expander.expand(parent.addChild(DiffKind::SAME, left[std::size_t(row)],
                                            right[std::size_t(column)]));
        }
        std::vector<bool> leftTaken(left.size());
        std::vector<bool> rightTaken(right.size());
        std::size_t row = 0;
        std::size_t column = 0;
        while (true) {
            while (row < left.size() && matcher.isLeftAssigned(int(row)))
                ++row;
            while (column < right.size() && matcher.isRightAssigned(int(column)))
                ++column;
            if (row >= left.size() || column >= right.size())
                break;
            parent.addChild(DiffKind::ONE_SIDED, left[row], Element());
            parent.addChild(DiffKind::ONE_SIDED, Element(), right[column]);
            leftTaken[row++] = true;
            rightTaken[column++] = true;
        }
        for (std::size_t i = 0; i < left.size(); ++i) {
            if (!matcher.isLeftAssigned(int(i)) && !leftTaken[i])
                parent.addChild(DiffKind::ONE_SIDED, left[i], Element());
        }
        for (std::size_t j = 0; j < right.size(); ++j) {
            if (!matcher.isRightAssigned(int(j)) && !rightTaken[j])
                parent.addChild(DiffKind::ONE_SIDED, Element(), right[j]);
        }
    }

    std::vector<Ends> endsOf(std::span<const Element> connections, bool leftSide) const
    {
        const auto endOf = [&](const Port* port, bool input) {
            End end;
            if (!port)
                return end;
            end.block = leftSide ? pairedBlock(port) : &port->block();
            end.position = positionOf(port, input);
            return end;
        };
        std::vector<Ends> result;
        result.reserve(connections.size());
        for (const Element& element : connections) {
            const auto* connection = dynamic_cast<const ConnectionElement*>(elementOf(element));
            if (!connection)
                throw Core::Checks::badArgument(elementOf(element));
            Ends ends;
            ends.hasSource = connection->sourcePort() != nullptr;
            ends.source = endOf(connection->sourcePort(), false);
            for (const Port* port : connection->destinationPorts())
                ends.destinations.push_back(endOf(port, true));
            result.push_back(std::move(ends));
        }
        return result;
    }

    /// The right block paired with a left port's block; null when it has no pair.
    const DiagramElement* pairedBlock(const Port* port) const
    {
        const PairNode* node = m_blockPairs.value(&port->block());
        return node ? elementOf(node->right()) : nullptr;
    }

    /// 1 when the left end's block is paired with the right end's and the ends have the same
    /// position, 0.5 when only the blocks are paired, else 0.
    static double endScore(const End& l, const End& r)
    {
        if (!l.block || l.block != r.block)
            return 0;
        return l.position == r.position ? 1.0 : 0.5;
    }

    static double score(const Ends& l, const Ends& r)
    {
        double source = 0;
        if (!l.hasSource && !r.hasSource)
            source = 0.5;
        else if (l.hasSource && r.hasSource)
            source = endScore(l.source, r.source);
        return source + destinationTerm(l.destinations, r.destinations);
    }

    static double destinationTerm(const std::vector<End>& l, const std::vector<End>& r)
    {
        if (l.empty() || r.empty())
            return 0;
        if (l.size() == 1 || r.size() == 1) {
            // One row or column: the greedy pick is the best cell.
            double best = 0;
            for (const End& p : l) {
                for (const End& q : r)
                    best = std::max(best, endScore(p, q));
            }
            return best;
        }
        Tree::ScoreMatrixMatcher matrix(int(l.size()), int(r.size()));
        for (std::size_t i = 0; i < l.size(); ++i) {
            for (std::size_t j = 0; j < r.size(); ++j)
                matrix.setScore(int(i), int(j), endScore(l[i], r[j]));
        }
        double sum = 0;
        while (matrix.hasNext())
            sum += matrix.takeBest().score();
        return sum;
    }

    /// The position of a port among its block's input (output) ports; -1 when it is not
    /// found there, so that two such ports count as alike.
    static int positionOf(const Port* port, bool inputs)
    {
        auto& block = port->block();
        const std::vector<Port*>& ports = inputs ? block.inputPorts() : block.outputPorts();
        const auto found = std::find(ports.begin(), ports.end(), port);
        return found == ports.end() ? -1 : int(found - ports.begin());
    }

private:
    QHash<const DiagramElement*, const PairNode*> m_blockPairs;
};

/// Scores the branches of a line, at any depth, against the block pairs of the line's
/// system.
class BranchScoreMatcher : public ConnectionScoreMatcher
{
protected:
    PairNode& contextOf(PairNode& parent) override
    {
        PairNode* node = &parent;
        while (node && !dynamic_cast<const LineElement*>(elementOf(node->left()))
               && !dynamic_cast<const LineElement*>(elementOf(node->right())))
            node = node->parent();
        return node && node->parent() ? *node->parent() : parent;
    }
};

// The model reads the text with its line breaks decoded; a "\n" still in it is the text's
// own (a format string of the script), not a line end.
QString linesOf(const ChartLookup& text)
{
    return text.fullText();
}

} // namespace

// --- kindName ----------------------------------------------------------------------------------

QString kindName(const DiagramElement* element)
{
    if (dynamic_cast<const BlockElement*>(element))
        return s_block;
    if (dynamic_cast<const LineElement*>(element))
        return s_line;
    if (dynamic_cast<const BranchElement*>(element))
        return s_branch;
    if (dynamic_cast<const AnnotationElement*>(element))
        return s_annotation;
    if (dynamic_cast<const ChartElement*>(element))
        return s_chartElement;
    if (dynamic_cast<const ChartPointNode*>(element))
        return s_pointNode;
    if (dynamic_cast<const TransitionElement*>(element))
        return s_transition;
    if (dynamic_cast<const ModelElement*>(element))
        return s_model;
    if (dynamic_cast<const ChartSection*>(element))
        return s_chartPart;
    if (dynamic_cast<const ModelDocument*>(element))
        return s_document;
    if (!element)
        return {};
    return QString::fromLatin1(typeid(*element).name());
}

// --- DiagramComparison -------------------------------------------------------------------------

struct DiagramComparison::Strategies
{
    explicit Strategies(const std::atomic<bool>* cancel)
        : children(cancel)
    { }

    ElementChildren children;
    KindKeys keys;
    NoContentTest equality;
    Tree::SingleChildMatcher single;
    std::unique_ptr<Tree::SimilarityPairer> annotations = similarityPairer();
    std::unique_ptr<Tree::SimilarityPairer> blocks = similarityPairer(true);
    ConnectionScoreMatcher lines;
    BranchScoreMatcher branches;
    std::unique_ptr<Tree::SimilarityPairer> chartElements = similarityPairer();
    std::unique_ptr<Tree::SimilarityPairer> pointNodes = similarityPairer();
    std::unique_ptr<Tree::SimilarityPairer> transitions = similarityPairer();

    std::vector<Tree::PairTree::GroupEntry> table()
    {
        return {{QString(s_model), &single},
                {QString(s_chartPart), &single},
                {QString(s_annotation), annotations.get()},
                {QString(s_block), blocks.get()},
                {QString(s_line), &lines},
                {QString(s_branch), &branches},
                {QString(s_chartElement), chartElements.get()},
                {QString(s_pointNode), pointNodes.get()},
                {QString(s_transition), transitions.get()}};
    }
};

DiagramComparison::DiagramComparison(const ModelDocument& left, const ModelDocument& right,
                                     DiagramComparisonOptions options,
                                     const std::atomic<bool>* cancel)
    : DiagramComparison(left, right, std::move(options), std::make_unique<Strategies>(cancel),
                        cancel)
{ }

DiagramComparison::DiagramComparison(const ModelDocument& left, const ModelDocument& right,
                                     DiagramComparisonOptions options,
                                     std::unique_ptr<Strategies> strategies,
                                     const std::atomic<bool>* cancel)
    : PairTree(handle(&left), handle(&right), strategies->children, strategies->table(),
               strategies->keys, strategies->equality)
    , m_left(left)
    , m_right(right)
    , m_options(std::move(options))
    , m_strategies(std::move(strategies))
    , m_cancel(cancel)
{
    build();
    compareChartTexts();
    reviewChanges();
    root()->propagateStates();
}

DiagramComparison::~DiagramComparison() = default;

void DiagramComparison::compareChartTexts()
{
    for (PairNode* node : PairNode::allNodes(root())) {
        throwIfCancelled(m_cancel);
        const DiagramElement* left = elementOf(node->left());
        const DiagramElement* right = elementOf(node->right());
        if (!dynamic_cast<const ModelDocument*>(left)
            && !dynamic_cast<const ModelDocument*>(right)) {
            auto parameters = std::make_shared<ParameterComparison>(left, right);
            if (node->state() == DiffKind::SAME && parameters->root()->state() != DiffKind::SAME)
                node->setState(DiffKind::CHANGED);
            m_parameterComparisons.insert(node, parameters);
        }
        const ChartLookup* leftText = ChartLookup::chartTextOf(left);
        const ChartLookup* rightText = ChartLookup::chartTextOf(right);
        if (leftText && rightText) {
            auto model = std::make_shared<Text::TextCompareModel>(
                m_options.ignoreWhitespace, std::make_shared<Text::TextInput>(linesOf(*leftText)),
                std::make_shared<Text::TextInput>(linesOf(*rightText)));
            if (!model->isIdentical() && node->state() == DiffKind::SAME)
                node->setState(DiffKind::CHANGED);
            m_textModels.insert(leftText, model);
            m_textModels.insert(rightText, model);
        }
        if (left)
            m_pairNodes.insert(left, node);
        if (right)
            m_pairNodes.insert(right, node);
    }
}

void DiagramComparison::reviewChanges()
{
    std::vector<std::unique_ptr<ElementPairProcessor>> processors
        = ElementPairProcessor::createAll(*this);
    for (PairNode* node : PairNode::allNodes(root())) {
        throwIfCancelled(m_cancel);
        if (node->state() == DiffKind::SAME) {
            // Equal parameters, but joined to other blocks or states: a change all the same.
            for (const auto& processor : processors) {
                if (processor->reviewEqual(*node))
                    break;
            }
            continue;
        }
        if (node->state() != DiffKind::CHANGED)
            continue;
        for (const auto& processor : processors) {
            if (processor->review(*node))
                break;
        }
    }
}

ParameterComparison* DiagramComparison::parameterComparisonOf(const PairNode* node) const
{
    return m_parameterComparisons.value(node).get();
}

PairNode* DiagramComparison::pairNodeOf(const DiagramElement* element) const
{
    return m_pairNodes.value(element);
}

Text::TextCompareModel* DiagramComparison::textModelOf(const ChartLookup* text) const
{
    return m_textModels.value(text).get();
}

Compare::DiffSide DiagramComparison::sideOf(const DiagramElement* element) const
{
    for (const DiagramElement* above = element; above; above = above->parent()) {
        if (above == &m_left)
            return Compare::DiffSide::LEFT;
        if (above == &m_right)
            return Compare::DiffSide::RIGHT;
    }
    QString name;
    try {
        name = element ? element->path() : QString();
    } catch (const std::exception&) {
        name = element ? element->name() : QString();
    }
    throw Core::IllegalArgument(QString(s_foreignElement).arg(name));
}

} // namespace Kelvane::BlockDiagram
