/*
 * Pairs the entries of two folder trees by name, then decides which pairs differ in content. The
 * constructor makes the matchers from the settings, build() grows the tree through the expander,
 * and compareContents() turns SAME pairs that fail the test into CHANGED before the states are
 * propagated. The name pass must come first, since the content pass works on the states it leaves.
 * Progress sinks also carry stop requests: a false answer on the way ends the work with
 * ComparisonCancelled. The task runs all this with its own copy of the settings and publishes the
 * comparison under a mutex once it is complete.
 */
#include "foldercomparison.h"

#include <core/compare/comparisoncancelled.h>
#include <core/services/failures/checks.h>
#include <core/services/tasks/taskcontrol.h>
#include <core/tree/pairs/pairnode.h>

#include <algorithm>

namespace Kelvane::Folder {

using namespace Qt::StringLiterals;
using Compare::DiffKind;
using Tree::Element;

const QString FolderComparison::START_TEXT = u"Comparing the folders…"_s;
const QString FolderComparison::END_TEXT = u"The folders are compared."_s;

namespace Internal {

// Settings are read while the members are made, so a stored name that matches no constant throws
// here, before the tree exists.
FolderComparisonParts::FolderComparisonParts(const Core::FileItem& left,
                                             const Core::FileItem& right,
                                             const FolderDifferSettings& settings,
                                             EntryCache& entryCache)
    : cache(entryCache)
    , leftInputElement(entryCache.input(left).element())
    , rightInputElement(entryCache.input(right).element())
    , children(std::make_unique<FolderChildren>(entryCache, settings.ignorePatterns()))
    , kindKey(std::make_unique<EntryKindKey>(entryCache))
    , nameMatcher(FolderComparison::nameMatcherFor(settings.nameMatching()))
    , contentMatcher(FolderContentMatcher::forMode(settings.contentMode(), entryCache))
{ }

FolderComparisonParts::~FolderComparisonParts() = default;

} // namespace Internal

namespace {

/// Pairs the children of one node: grouped by kind (files, then folders), each group on both
/// sides through the name matcher, a group on one side as one-sided rows; sorted by name
/// after every group the matcher sorts.
class FolderPairExpander : public Tree::QueuedPairExpander
{
public:
    FolderPairExpander(FolderComparison& comparison, const FolderComparison::ProgressSink& sink)
        : m_comparison(comparison)
        , m_sink(sink)
    { }

protected:
    // Plans all rows of the node in m_planned first, then adds them as children in that order.
    void expandNow(Tree::PairNode& node) override
    {
        // Asks at every 256th node only. The percentage stays 0.0, as the number of nodes is
        // unknown while the tree still grows.
        if (m_sink && (++m_count & 255) == 0 && !m_sink(0.0, FolderComparison::START_TEXT))
            throw Compare::ComparisonCancelled();
        Groups left = grouped(node.left());
        Groups right = grouped(node.right());
        // pairGroup() only appends, so rows of the previous node have to go first.
        m_planned.clear();
        pairGroup(left.files, right.files);
        pairGroup(left.folders, right.folders);
        for (const PlannedPair& pair : m_planned) {
            Tree::PairNode& kid = node.addChild(pair.state, pair.left, pair.right);
            // The loop is still walking m_planned here, so expand() has to put the kid off: a
            // nested expandNow() would clear the list under it. One-sided rows are not expanded.
            if (pair.state == DiffKind::SAME)
                expand(kid);
        }
    }

private:
    struct Groups
    {
        std::vector<Element> files;
        std::vector<Element> folders;
    };

    // Splits the children and keeps their listing order within each group. A missing side gives
    // two empty groups, which pairGroup() turns into one-sided rows of the other side. Whatever
    // has another key than FOLDER_KEY counts as a file.
    Groups grouped(Element element) const
    {
        Groups groups;
        if (!element)
            return groups;
        const EntryKindKey& keys = m_comparison.kindKey();
        for (const Element& kid : m_comparison.folderChildren().children(element)) {
            if (keys.key(kid) == EntryKindKey::FOLDER_KEY)
                groups.folders.push_back(kid);
            else
                groups.files.push_back(kid);
        }
        return groups;
    }

    void pairGroup(const std::vector<Element>& left, const std::vector<Element>& right)
    {
        if (!left.empty() && !right.empty()) {
            FolderNameMatcher& matcher = m_comparison.nameMatcher();
            // An index, not an iterator, because plan() appends and may reallocate the vector.
            // With three file rows already planned it is 3, and the folders are sorted from there
            // on.
            const auto groupStart = std::ptrdiff_t(m_planned.size());
            matcher.plan(left, right, m_planned);
            // Only this group: files stay before folders whatever the name matching.
            if (matcher.sortsByName())
                std::stable_sort(m_planned.begin() + groupStart, m_planned.end(), PairNameOrder());
            return;
        }
        // At least one side is empty here, so at most one of the two loops adds rows, in listing
        // order.
        for (const Element& kid : left)
            m_planned.push_back({DiffKind::ONE_SIDED, kid, Element()});
        for (const Element& kid : right)
            m_planned.push_back({DiffKind::ONE_SIDED, Element(), kid});
    }

    FolderComparison& m_comparison;
    // Refers to the sink stored in the comparison, so the expander must not outlive it.
    const FolderComparison::ProgressSink& m_sink;
    std::vector<PlannedPair> m_planned;
    unsigned m_count = 0;
};

// Both kinds share one matcher, which the list does not own. The order, files before folders, is
// the one the expander uses.
std::vector<Tree::PairTree::GroupEntry> groupList(Tree::ChildMatcher* matcher)
{
    return {{EntryKindKey::FILE_KEY, matcher}, {EntryKindKey::FOLDER_KEY, matcher}};
}

} // namespace

// The parts are the first base, so they are complete when PairTree receives them and are destroyed
// after it. The qualified names reach the members, which the accessor functions of the same name
// hide.
FolderComparison::FolderComparison(const Core::FileItem& left, const Core::FileItem& right,
                                   const FolderDifferSettings& settings, EntryCache& entryCache)
    : FolderComparisonParts(left, right, settings, entryCache)
    , PairTree(leftInputElement, rightInputElement, *children,
               groupList(Internal::FolderComparisonParts::nameMatcher.get()),
               *Internal::FolderComparisonParts::kindKey,
               *Internal::FolderComparisonParts::contentMatcher)
{ }

FolderComparison::~FolderComparison() = default;

// Makes a new matcher for the caller to own. The throw is reached only by a value outside the
// enumeration.
std::unique_ptr<FolderNameMatcher> FolderComparison::nameMatcherFor(NameMatching matching)
{
    switch (matching) {
    case NameMatching::EXACT:
        return std::make_unique<ExactNameMatcher>();
    case NameMatching::SIMILAR:
        return std::make_unique<NameSimilarityPairer>();
    }
    throw Core::Checks::unhandledValue(matching);
}

// The entry is dereferenced untested: it belongs to the element that the constructor took from the
// cache, which must outlive the comparison.
const Core::FileItem& FolderComparison::leftInput() const
{
    return EntryCache::cached(leftInputElement)->item();
}

const Core::FileItem& FolderComparison::rightInput() const
{
    return EntryCache::cached(rightInputElement)->item();
}

namespace {

// An element without a cached entry becomes "-". The root is dereferenced untested and must have
// one.
QString relativePath(Element element, Element root)
{
    const CachedItem* item = EntryCache::cached(element);
    return item ? item->pathBelow(*EntryCache::cached(root)) : u"-"_s;
}

} // namespace

// Gives an empty list as long as there is no root. A file a.txt found only on the left gives its
// state name, a tab, a.txt, a tab and "-".
QStringList FolderComparison::pairLines() const
{
    QStringList lines;
    Tree::PairNode* top = root();
    if (!top)
        return lines;
    for (Tree::PairNode* node : Tree::PairNode::allNodes(top)) {
        if (node == top)
            continue;
        // A string_view need not end in a null character, so its size is passed along.
        const std::string_view state = Core::enumName(node->state());
        lines.append(QLatin1String(state.data(), qsizetype(state.size())) + u'\t'
                     + relativePath(node->left(), leftInputElement) + u'\t'
                     + relativePath(node->right(), rightInputElement));
    }
    return lines;
}

std::unique_ptr<Tree::PairExpander> FolderComparison::createExpander()
{
    return std::make_unique<FolderPairExpander>(*this, m_progress);
}

void FolderComparison::recompute(const ProgressSink& progress)
{
    // Stored before build(), because the expander and the matcher's stop check both read this
    // member rather than the parameter.
    m_progress = progress;
    if (progress && !progress(0.0, START_TEXT))
        throw Compare::ComparisonCancelled();
    // Pairing one large folder by similar names can take long: it asks on its way too.
    if (progress)
        nameMatcher().setStopCheck([this] { return !m_progress(0.0, START_TEXT); });
    else
        nameMatcher().setStopCheck({});
    build();
    compareContents(progress);
    // The answer is ignored: the tree is complete, so there is nothing left to stop.
    if (progress)
        progress(100.0, END_TEXT);
}

// Collects the SAME nodes, tests each pair from the cheapest evidence to the content matcher, and
// propagates the states at the end.
void FolderComparison::compareContents(const ProgressSink& progress)
{
    Tree::PairNode* top = root();
    if (!top)
        return;
    if (progress && !progress(0.0, u"Comparing the contents…"_s))
        throw Compare::ComparisonCancelled();
    // However the comparison ends, no folder stays open behind the finished tree.
    struct FoldersClosed
    {
        const FolderContentMatcher& matcher;
        ~FoldersClosed() { matcher.closeFolders(); }
    } foldersClosed {contentMatcher()};
    // Collected beforehand so that the total is known for the percentages. Files precede folders
    // under each node, so the files of one folder stay neighbours and can share its open
    // descriptor.
    std::vector<Tree::PairNode*> same;
    // Comparing names only, no content is ever judged: nothing read or unreadable counts.
    if (contentMatcher().judgesContent()) {
        for (Tree::PairNode* node : Tree::PairNode::allNodes(top)) {
            if (node->state() == DiffKind::SAME)
                same.push_back(node);
        }
    }
    const std::size_t count = same.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Reports at every 64th pair: with 200 pairs, i = 64 gives "Comparing pair 65 of 200" at
        // 32 percent.
        if (progress && (i & 63) == 0) {
            const QString text = u"Comparing pair %1 of %2"_s.arg(i + 1).arg(count);
            if (!progress(double(i) * 100.0 / double(count), text))
                throw Compare::ComparisonCancelled();
        }
        // Both entries are dereferenced untested, which relies on a SAME node having an item on
        // each side.
        Tree::PairNode& node = *same[i];
        const CachedItem& left = *EntryCache::cached(node.left());
        const CachedItem& right = *EntryCache::cached(node.right());
        // Two links with the same target text are the same link, wherever (and whether)
        // it leads; links to different targets are judged by what they lead to.
        if (!left.linkTarget().isNull() && left.linkTarget() == right.linkTarget())
            continue;
        // Special items are never opened: two of the same kind (two FIFOs, two sockets, the
        // same device) are the same item.
        if (!left.specialKind().isNull() && left.specialKind() == right.specialKind()
            && cache.problemOf(left) == EntryProblem::NOT_COMPARABLE
            && cache.problemOf(right) == EntryProblem::NOT_COMPARABLE)
            continue;
        // What could not be read, or must not be opened, never passes for equal.
        if (cache.problemOf(left) != EntryProblem::NONE
            || cache.problemOf(right) != EntryProblem::NONE
            || !contentMatcher().equal(node.left(), node.right())) {
            // The problems are tested first, so equal() is called only for two entries without
            // any. It also receives folder pairs, as those can be SAME too.
            node.setState(DiffKind::CHANGED);
        }
    }
    if (progress && !progress(100.0, u"The contents are compared."_s))
        throw Compare::ComparisonCancelled();
    // Has to follow the last setState(), and runs in names-only mode as well, where one-sided rows
    // still count.
    top->propagateStates();
}

// The downcast holds because copy() makes a FolderDifferSettings; an override returning another
// type would break it.
FolderComparisonTask::FolderComparisonTask(const Core::FileItem& left, const Core::FileItem& right,
                                           const FolderDifferSettings& settings, EntryCache& cache)
    : m_left(left)
    , m_right(right)
    , m_settings(static_cast<FolderDifferSettings*>(settings.copy().release()))
    , m_cache(cache)
{ }

FolderComparisonTask::~FolderComparisonTask() = default;

// Returns a shared pointer copied under the lock, so the caller keeps the comparison alive on its
// own.
std::shared_ptr<FolderComparison> FolderComparisonTask::result() const
{
    const std::lock_guard lock(m_mutex);
    return m_result;
}

// The comparison stays local until recompute() returns. If that throws, m_result remains null and
// finish() is not reached.
void FolderComparisonTask::work()
{
    auto comparison = std::make_shared<FolderComparison>(m_left, m_right, *m_settings, m_cache);
    comparison->recompute([this](double percent, const QString& text) {
        control().report(percent, text);
        return control().proceed();
    });
    {
        // Published before finish(), so whoever learns of the end finds the result, and in a scope
        // of its own, so the lock is free by then.
        const std::lock_guard lock(m_mutex);
        m_result = comparison;
    }
    control().finish(true);
}

} // namespace Kelvane::Folder
