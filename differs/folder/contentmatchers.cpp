/*
 * Decides whether two paired items of a folder comparison count as equal, by one of four rules
 * picked with a ContentMode. The rules that look at the items turn the two tree elements into
 * cached records, take sizes and times from the entry cache and, where bytes must decide, go
 * through sameBytes. There, files of local folders go to the local comparer and other files to the
 * stream comparer, while read failures are written back to the cache as problems.
 */
#include "contentmatchers.h"

#include "localcontentcomparer.h"

#include <core/compare/contentcomparer.h>
#include <core/services/failures/checks.h>
#include <core/services/failures/failures.h>
#include <core/services/vfs/streamentry.h>

#include <QByteArray>
#include <QIODevice>

namespace Kelvane::Folder {

FolderContentMatcher::FolderContentMatcher(EntryCache& cache)
    : m_cache(cache)
    , m_comparer(std::make_unique<Compare::ContentComparer>(1024))
    , m_local(std::make_unique<Internal::LocalContentComparer>())
{ }

// The destructor stands here because the unique_ptr members need the complete comparer types,
// which the header only declares.
FolderContentMatcher::~FolderContentMatcher() = default;

std::unique_ptr<FolderContentMatcher> FolderContentMatcher::forMode(ContentMode mode,
                                                                    EntryCache& cache)
{
    switch (mode) {
    case ContentMode::NAMES_ONLY:
        return std::make_unique<NamesOnlyMatcher>(cache);
    case ContentMode::SAME_SIZE:
        return std::make_unique<SameSizeMatcher>(cache);
    case ContentMode::SAME_TIME_OR_CONTENT:
        return std::make_unique<TimeOrContentMatcher>(cache);
    case ContentMode::SAME_CONTENT:
        return std::make_unique<SameContentMatcher>(cache);
    }
    // The switch has no default label, so that a compiler can warn about a mode without a case; a
    // value outside the four ends up here.
    throw Core::Checks::unhandledValue(mode);
}

void FolderContentMatcher::closeFolders() const
{
    m_local->closeFolders();
}

bool FolderContentMatcher::sameBytes(const CachedItem& left, const CachedItem& right) const
{
    // The entries came with the listings: files of different sizes differ unopened.
    const qint64 sizeA = m_cache.entryOf(left)->size();
    const qint64 sizeB = m_cache.entryOf(right)->size();
    // A negative size settles nothing: 10 against 12 is different at once, while -1 against 12
    // goes on to the bytes.
    if (sizeA >= 0 && sizeB >= 0 && sizeA != sizeB)
        return false;
    try {
        // An item given from outside has no parent record, and a null path means a folder that is
        // not directly on the local file system; either way the pair is read as streams.
        if (left.parent() && right.parent()) {
            const QString leftFolder = m_cache.localFolderPath(*left.parent());
            const QString rightFolder = m_cache.localFolderPath(*right.parent());
            if (!leftFolder.isNull() && !rightFolder.isNull())
                return m_local->sameBytes(left.parent(), leftFolder, left.name(), right.parent(),
                                          rightFolder, right.name());
        }
        const std::shared_ptr<Core::StreamEntry> contentA = m_cache.contentOf(left);
        const std::shared_ptr<Core::StreamEntry> contentB = m_cache.contentOf(right);
        return m_comparer->sameContent(*contentA, *contentB);
    } catch (const Core::CoreFailure&) {
        // The failure does not say whose bytes failed: each side is read once more on its
        // own, so that the one that cannot be read shows as such.
        for (const CachedItem* item : {&left, &right}) {
            // contentOf throws for an item that already has a problem, which also counts as not
            // read; setUnreadable then leaves that first problem as it is.
            if (!readsToTheEnd(*item))
                m_cache.setUnreadable(*item);
        }
        return false;
    }
}

bool FolderContentMatcher::readsToTheEnd(const CachedItem& item) const
{
    try {
        const std::unique_ptr<QIODevice> input = m_cache.contentOf(item)->openInput();
        QByteArray buffer(64 * 1024, Qt::Uninitialized);
        for (;;) {
            const qint64 count = input->read(buffer.data(), buffer.size());
            if (count < 0)
                return false;
            // Zero bytes alone do not mean the end: a device that is not at its end is waited on
            // without a time limit, and a wait that fails is taken as the end.
            if (count == 0 && (input->atEnd() || !input->waitForReadyRead(-1)))
                return true;
        }
    } catch (const Core::CoreFailure&) {
        return false;
    }
}

namespace {

struct Pair
{
    const CachedItem& left;
    const CachedItem& right;
};

Pair cachedPair(Tree::Element left, Tree::Element right)
{
    const CachedItem* a = EntryCache::cached(left);
    const CachedItem* b = EntryCache::cached(right);
    // An element without a record has no size, time or bytes to judge, so it raises a failure
    // instead of an answer.
    if (!a || !b)
        throw Core::Checks::badObject(QStringLiteral("a pair without two cached items"));
    return {*a, *b};
}

} // namespace

bool NamesOnlyMatcher::equal(Tree::Element, Tree::Element) const
{
    return true;
}

bool SameSizeMatcher::equal(Tree::Element left, Tree::Element right) const
{
    const Pair pair = cachedPair(left, right);
    return cache().entryOf(pair.left)->size() == cache().entryOf(pair.right)->size();
}

bool TimeOrContentMatcher::equal(Tree::Element left, Tree::Element right) const
{
    const Pair pair = cachedPair(left, right);
    const auto entryA = cache().entryOf(pair.left);
    const auto entryB = cache().entryOf(pair.right);
    if (entryA->isFolder() || entryB->isFolder())
        return true;
    // Equal times vouch for equal contents only when the sizes agree as well.
    if (entryA->size() != entryB->size())
        return false;
    if (entryA->time() == entryB->time())
        return true;
    // Here the sizes agree and only the times differ, so the bytes decide.
    return sameBytes(pair.left, pair.right);
}

bool SameContentMatcher::equal(Tree::Element left, Tree::Element right) const
{
    const Pair pair = cachedPair(left, right);
    if (cache().entryOf(pair.left)->isFolder() || cache().entryOf(pair.right)->isFolder())
        return true;
    return sameBytes(pair.left, pair.right);
}

} // namespace Kelvane::Folder
