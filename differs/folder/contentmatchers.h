#pragma once

#include "entrycache.h"
#include "foldersettings.h"

#include <differs/folder/folder_export.h>

#include <core/tree/pairs/childmatcher.h>

#include <memory>

namespace Kelvane::Compare {
class ContentComparer;
}

namespace Kelvane::Folder {

namespace Internal {
class LocalContentComparer;
}

/// The content test of a folder pair, reading entries through the entry cache. Both
/// elements are cached items of the same kind.
class KELVANE_DIFFERS_FOLDER_EXPORT FolderContentMatcher : public Tree::ContentEquality
{
public:
    explicit FolderContentMatcher(EntryCache& cache);
    ~FolderContentMatcher() override;

    /// The matcher of a content mode.
    static std::unique_ptr<FolderContentMatcher> forMode(ContentMode mode, EntryCache& cache);
    /// Whether the matcher looks at what the items hold at all; one that does not never
    /// finds a pair different, whatever can or cannot be read.
    virtual bool judgesContent() const { return true; }
    /// Lets go of the folders kept open while their files were compared (an open folder
    /// keeps its drive from being unmounted); a later comparison opens them again.
    void closeFolders() const;

protected:
    EntryCache& cache() const { return m_cache; }
    /// Whether the two files have the same bytes: files whose entries give different sizes
    /// are different unread; files of local folders are read by their names in their open
    /// folders. A content that cannot be read, or fails while it is read, makes them
    /// different and is recorded in the cache as unreadable.
    bool sameBytes(const CachedItem& left, const CachedItem& right) const;

private:
    /// Whether the item's bytes can be read from the first to the last.
    bool readsToTheEnd(const CachedItem& item) const;

    EntryCache& m_cache;
    std::unique_ptr<Compare::ContentComparer> m_comparer;
    std::unique_ptr<Internal::LocalContentComparer> m_local;
};

/// Every pair is equal.
class KELVANE_DIFFERS_FOLDER_EXPORT NamesOnlyMatcher : public FolderContentMatcher
{
public:
    using FolderContentMatcher::FolderContentMatcher;
    bool equal(Tree::Element left, Tree::Element right) const override;
    bool judgesContent() const override { return false; }
};

/// Equal when the two entries' sizes are.
class KELVANE_DIFFERS_FOLDER_EXPORT SameSizeMatcher : public FolderContentMatcher
{
public:
    using FolderContentMatcher::FolderContentMatcher;
    bool equal(Tree::Element left, Tree::Element right) const override;
};

/// Equal for folders; for files of equal size, when their times are equal or else their
/// bytes are; files of different sizes are different.
class KELVANE_DIFFERS_FOLDER_EXPORT TimeOrContentMatcher : public FolderContentMatcher
{
public:
    using FolderContentMatcher::FolderContentMatcher;
    bool equal(Tree::Element left, Tree::Element right) const override;
};

/// Equal for folders; for files when their bytes are.
class KELVANE_DIFFERS_FOLDER_EXPORT SameContentMatcher : public FolderContentMatcher
{
public:
    using FolderContentMatcher::FolderContentMatcher;
    bool equal(Tree::Element left, Tree::Element right) const override;
};

} // namespace Kelvane::Folder
