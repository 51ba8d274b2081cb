/*
 * Gives folder comparison tests a file tree held in memory, a scope that registers it next to the
 * local disk, and ready-made settings. A test opens the scope, fills the tree, marks the paths
 * that are to fail, runs its comparison, and then reads the counters to see what was asked of
 * which path. The descriptor list and the file resolver are shared by the whole process, so the
 * scope has to outlive the work that resolves "mem" items.
 */
#pragma once

#include <differs/folder/foldercomparison.h>

#include <core/services/failures/failures.h>
#include <core/services/vfs/bytecontent.h>
#include <core/services/vfs/fileresolver.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/services/vfs/filesystemtype.h>
#include <core/tree/local/localfilesystemtype.h>

#include <QBuffer>
#include <QMap>
#include <QSet>

#include <memory>
#include <mutex>

namespace Kelvane::Folder::Testing {

using namespace Qt::StringLiterals;

/// An in-memory file system ("mem"): files with bytes and times, folders, paths whose every
/// question fails, and a count of the questions asked per path.
class MemoryFileSystem : public Core::FileSystemType
{
public:
    MemoryFileSystem()
        : FileSystemType(u"Memory"_s, u"mem"_s)
    { }

    QString settingsFile() const override { return QString(); }
    std::unique_ptr<Core::SettingsInterface> createSettings() const override { return nullptr; }

    // Putting a path again replaces the earlier item. Parent folders are not added: after putting
    // "/f/a.txt" alone, a listing of "/f" shows a.txt while stat of "/f" still takes the branch
    // for a missing path.
    void putFile(const QString& path, const QByteArray& bytes, qint64 time = 1000)
    {
        m_items.insert(path, Item {false, time, bytes});
    }
    void putFolder(const QString& path) { m_items.insert(path, Item {true, 1000, {}}); }
    // The path need not have been put. The mark makes stat, content and listing throw, and it
    // stays for the life of the object.
    void failOn(const QString& path) { m_failing.insert(path); }
    /// Only the listing of the path fails.
    void failListingOn(const QString& path) { m_unlistable.insert(path); }
    /// Only the bytes of the path fail: its entry is read.
    void failContentOn(const QString& path) { m_unopenable.insert(path); }
    // A path that was never asked for counts as 0, and reading the count adds no entry.
    int stats(const QString& path) const { return m_stats.value(path); }
    int listings(const QString& path) const { return m_listings.value(path); }
    /// How often the bytes of the path were asked for.
    int contents(const QString& path) const { return m_contents.value(path); }
    QStringList paths() const { return m_items.keys(); }

    std::shared_ptr<Core::FileEntry> stat(const QString& innerText, Core::ProgressMonitor&) override
    {
        // Counted before the failure check, so an attempt that throws is counted too; content and
        // listing do the same.
        ++m_stats[innerText];
        if (m_failing.contains(innerText))
            throw Core::CoreFailure(innerText + u": the disk is gone"_s);
        const auto found = m_items.constFind(innerText);
        // A missing path is an answer, not a failure: the entry has size 0 and its flags false.
        // Tests that need an exception use failOn.
        if (found == m_items.cend())
            return std::make_shared<Core::FileEntry>(0, false, false, 0, false);
        if (found->folder)
            return Core::FileEntry::folder(found->time, true);
        return Core::FileEntry::file(found->time, true, found->bytes.size());
    }
    std::shared_ptr<Core::StreamEntry> content(const QString& innerText,
                                               Core::ProgressMonitor&) override
    {
        ++m_contents[innerText];
        if (m_failing.contains(innerText) || m_unopenable.contains(innerText))
            throw Core::CoreFailure(innerText + u": the disk is gone"_s);
        // A path that was not put yields a default Item, so the caller gets empty bytes with time
        // 1000 instead of an exception.
        const Item item = m_items.value(innerText);
        QBuffer buffer;
        // The data must be set before the buffer is opened, because QBuffer ignores setData while
        // it is open.
        buffer.setData(item.bytes);
        buffer.open(QIODevice::ReadOnly);
        return std::make_shared<Core::ByteContent>(item.time, qint32(item.bytes.size()), buffer);
    }
    std::shared_ptr<Core::FolderContents> listing(const QString& innerText,
                                                  Core::ProgressMonitor&) override
    {
        ++m_listings[innerText];
        if (m_failing.contains(innerText) || m_unlistable.contains(innerText))
            throw Core::CoreFailure(innerText + u": the disk is gone"_s);
        QStringList folders;
        QStringList files;
        // The slash confines the match to what lies inside the folder: for "/f", the key
        // "/f/a.txt" leaves "a.txt" and is listed, "/f/sub/b.txt" leaves a rest with a slash and
        // is skipped, and "/fx" does not match. Paths are therefore asked for without a trailing
        // slash.
        const QString prefix = innerText + u'/';
        for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
            const QString rest = it.key().mid(prefix.size());
            if (it.key().startsWith(prefix) && !rest.contains(u'/'))
                (it->folder ? folders : files).append(rest);
        }
        return std::make_shared<Core::FolderContents>(1000, folders, files);
    }
    bool canList() const override { return true; }
    bool canBrowse() const override { return false; }

protected:
    void declareOperations(std::vector<std::unique_ptr<Core::FileOperation>>&) override { }

private:
    struct Item
    {
        bool folder = false;
        qint64 time = 1000;
        QByteArray bytes;
    };
    // The map iterates in key order, so a listing hands out its names sorted, whatever the order
    // in which they were put.
    QMap<QString, Item> m_items;
    QSet<QString> m_failing;
    QSet<QString> m_unlistable;
    QSet<QString> m_unopenable;
    QHash<QString, int> m_stats;
    QHash<QString, int> m_listings;
    QHash<QString, int> m_contents;
};

/// Registers the local disk and a memory file system for the life of the scope.
class FileSystemsScope
{
public:
    // The scope and the descriptor share one memory file system, so files put after registration
    // are seen as well. The resolver is cleared after the descriptors change, so that nothing it
    // held from before remains in use.
    FileSystemsScope()
        : m_local(std::make_shared<Tree::LocalFileSystemType>())
        , m_memory(std::make_shared<MemoryFileSystem>())
    {
        Core::FileSystemDescriptor::replaceAll(
            {std::make_shared<const Core::FileSystemDescriptor>(m_local->name(), m_local->id(),
                                                                QString(), m_local),
             std::make_shared<const Core::FileSystemDescriptor>(m_memory->name(), m_memory->id(),
                                                                QString(), m_memory)});
        Core::FileResolver::instance().clear();
    }
    // Hands over an empty list, not the one that was there before, so scopes must not be nested.
    ~FileSystemsScope()
    {
        Core::FileSystemDescriptor::replaceAll({}, true);
        Core::FileResolver::instance().clear();
    }
    MemoryFileSystem& memory() const { return *m_memory; }
    static Core::FileItem local(const QString& path)
    {
        return Core::FileItem(Tree::LocalFileSystemType::localItemPath(path));
    }
    // The id given here must equal the one MemoryFileSystem passes to its base class, or the item
    // would not lead to the registered type.
    static Core::FileItem memoryItem(const QString& path)
    {
        return Core::FileItem(Core::ItemPath::topLevel(u"mem"_s, path));
    }

private:
    std::shared_ptr<Tree::LocalFileSystemType> m_local;
    std::shared_ptr<MemoryFileSystem> m_memory;
};

/// The settings of one comparison.
inline std::unique_ptr<FolderDifferSettings> settingsOf(NameMatching matching, ContentMode mode,
                                                        const QString& patterns = QString())
{
    auto settings = std::make_unique<FolderDifferSettings>();
    settings->setNameMatching(matching);
    settings->setContentMode(mode);
    settings->setIgnorePatterns(patterns);
    return settings;
}

} // namespace Kelvane::Folder::Testing
