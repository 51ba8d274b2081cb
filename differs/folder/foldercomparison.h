#pragma once

#include "contentmatchers.h"
#include "entrycache.h"
#include "folderchildren.h"
#include "foldersettings.h"
#include "namematchers.h"

#include <differs/folder/folder_export.h>

#include <core/services/tasks/backgroundtask.h>
#include <core/tree/pairs/pairtreemodel.h>

#include <functional>
#include <memory>

namespace Kelvane::Folder {

namespace Internal {
/// The functions a folder comparison hands to its pair tree, made before the tree.
struct KELVANE_DIFFERS_FOLDER_EXPORT FolderComparisonParts
{
    FolderComparisonParts(const Core::FileItem& left, const Core::FileItem& right,
                          const FolderDifferSettings& settings, EntryCache& cache);
    ~FolderComparisonParts();

    EntryCache& cache;
    Tree::Element leftInputElement;
    Tree::Element rightInputElement;
    std::unique_ptr<FolderChildren> children;
    std::unique_ptr<EntryKindKey> kindKey;
    std::unique_ptr<FolderNameMatcher> nameMatcher;
    std::unique_ptr<FolderContentMatcher> contentMatcher;
};
} // namespace Internal

/// The comparison of two folder trees: the children of every paired folder are grouped into
/// files and folders, each group paired by the name matcher of the settings; then every
/// SAME pair is tested by the content matcher of the settings, and the folders above the
/// differences are marked. An item that could not be read, or that is special, makes its
/// pair CHANGED whatever the mode. Built on one thread, read afterwards.
class KELVANE_DIFFERS_FOLDER_EXPORT FolderComparison : private Internal::FolderComparisonParts,
                                                       public Tree::PairTree
{
public:
    /// Where progress goes: a percentage and a text. Answers false to stop the work, which
    /// then throws ComparisonCancelled.
    using ProgressSink = std::function<bool(double percent, const QString& text)>;

    static const QString START_TEXT;
    static const QString END_TEXT;

    /// Reads the settings (IllegalArgument for a stored name of no constant); builds no
    /// nodes yet. The cache must outlive the comparison.
    FolderComparison(const Core::FileItem& left, const Core::FileItem& right,
                     const FolderDifferSettings& settings, EntryCache& cache);
    ~FolderComparison() override;

    /// Builds the tree, compares the contents and marks the folders.
    void recompute(const ProgressSink& progress);
    /// Tests every SAME node, in pre-order, and propagates the states.
    void compareContents(const ProgressSink& progress);

    const Core::FileItem& leftInput() const;
    const Core::FileItem& rightInput() const;
    EntryCache& entryCache() const { return cache; }
    const FolderChildren& folderChildren() const { return *children; }
    const EntryKindKey& kindKey() const { return *Internal::FolderComparisonParts::kindKey; }
    FolderNameMatcher& nameMatcher() const { return *Internal::FolderComparisonParts::nameMatcher; }
    const FolderContentMatcher& contentMatcher() const
    {
        return *Internal::FolderComparisonParts::contentMatcher;
    }

    /// The pair tree below the root in pre-order, one line per node: the state's name, a
    /// tab, the left path relative to the left input or "-", a tab, the right path or "-".
    QStringList pairLines() const;

    /// The name matcher of a name matching.
    static std::unique_ptr<FolderNameMatcher> nameMatcherFor(NameMatching matching);

protected:
    std::unique_ptr<Tree::PairExpander> createExpander() override;

private:
    ProgressSink m_progress;
};

/// Builds a FolderComparison on its own thread; result() gives it once the task has ended.
class KELVANE_DIFFERS_FOLDER_EXPORT FolderComparisonTask : public Core::BackgroundTask
{
public:
    /// The settings are copied; the cache must outlive the task and its result.
    FolderComparisonTask(const Core::FileItem& left, const Core::FileItem& right,
                         const FolderDifferSettings& settings, EntryCache& cache);
    ~FolderComparisonTask() override;

    /// The comparison; null until the task has finished.
    std::shared_ptr<FolderComparison> result() const;

protected:
    void work() override;

private:
    Core::FileItem m_left;
    Core::FileItem m_right;
    std::unique_ptr<FolderDifferSettings> m_settings;
    EntryCache& m_cache;
    mutable std::mutex m_mutex;
    std::shared_ptr<FolderComparison> m_result; // guarded by m_mutex
};

} // namespace Kelvane::Folder
