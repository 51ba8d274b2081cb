#pragma once

// An in-memory file system for the tests of the resolver and of items: a table of items
// with settable times and bytes, counters of the questions asked, and two operations.

#include <core/services/plugin/settingsinterface.h>
#include <core/services/tasks/progressmonitor.h>
#include <core/services/vfs/bytecontent.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/fileoperation.h>
#include <core/services/vfs/fileresolver.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/services/vfs/filesystemtype.h>
#include <core/services/vfs/foldercontents.h>

#include <QBuffer>
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>

namespace Kelvane::Core::Testing {

class FakeFileSystem : public FileSystemType
{
public:
    struct Item
    {
        bool folder = false;
        qint64 time = 1000;
        QByteArray bytes;
    };

    explicit FakeFileSystem(const QString& id = QStringLiteral("fake"))
        : FileSystemType(QStringLiteral("Fake ") + id, id)
    { }

    QString settingsFile() const override { return QString(); }
    std::unique_ptr<SettingsInterface> createSettings() const override { return nullptr; }

    void putFile(const QString& path, const QByteArray& bytes, qint64 time = 1000)
    {
        const std::lock_guard lock(m_mutex);
        m_items.insert(path, Item {false, time, bytes});
    }
    void putFolder(const QString& path, qint64 time = 1000)
    {
        const std::lock_guard lock(m_mutex);
        m_items.insert(path, Item {true, time, {}});
    }
    void setTime(const QString& path, qint64 time)
    {
        const std::lock_guard lock(m_mutex);
        m_items[path].time = time;
    }

    std::shared_ptr<FileEntry> stat(const QString& innerText, ProgressMonitor&) override
    {
        ++stats;
        const std::lock_guard lock(m_mutex);
        const auto found = m_items.constFind(innerText);
        if (found == m_items.cend())
            return std::make_shared<FileEntry>(FileEntry::UNKNOWN_TIME, false, false, -1, false);
        if (found->folder)
            return FileEntry::folder(found->time, true);
        return FileEntry::file(found->time, true, found->bytes.size());
    }
    std::shared_ptr<StreamEntry> content(const QString& innerText, ProgressMonitor&) override
    {
        ++contents;
        if (beforeContent)
            beforeContent(innerText);
        Item item;
        {
            const std::lock_guard lock(m_mutex);
            item = m_items.value(innerText);
        }
        QBuffer buffer(&item.bytes);
        buffer.open(QIODevice::ReadOnly);
        auto content = std::make_shared<ByteContent>(item.time, qint32(item.bytes.size()), buffer);
        if (afterContent)
            afterContent(innerText);
        return content;
    }
    std::shared_ptr<FolderContents> listing(const QString& innerText,
                                            ProgressMonitor& monitor) override
    {
        ++listings;
        if (beforeListing)
            beforeListing(monitor);
        // As a slow file system does: a listing nobody waits for any more gives up early.
        if (!monitor.shouldContinue())
            return std::make_shared<FolderContents>(0, QStringList(), QStringList());
        const std::lock_guard lock(m_mutex);
        QStringList folders;
        QStringList files;
        const QString prefix = innerText.isEmpty() ? innerText : innerText + u'/';
        for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
            if (!it.key().startsWith(prefix) || it.key() == innerText)
                continue;
            const QString rest = it.key().mid(prefix.size());
            if (rest.contains(u'/'))
                continue;
            (it->folder ? folders : files).append(rest);
        }
        return std::make_shared<FolderContents>(m_items.value(innerText).time, folders, files);
    }
    bool canList() const override { return true; }
    bool canBrowse() const override { return false; }

    std::atomic<int> stats = 0;
    std::atomic<int> contents = 0;
    std::atomic<int> listings = 0;
    std::atomic<int> renames = 0;
    QVariantHash lastArguments; // written by the rename operation
    /// Called at the start of listing(), outside every lock.
    std::function<void(ProgressMonitor&)> beforeListing;
    /// Called at the start of content(), outside every lock.
    std::function<void(const QString&)> beforeContent;
    /// Called when content() has read the bytes and is about to return them, outside every
    /// lock.
    std::function<void(const QString&)> afterContent;

protected:
    void declareOperations(std::vector<std::unique_ptr<FileOperation>>& list) override;

private:
    std::mutex m_mutex;
    QMap<QString, Item> m_items; // guarded by m_mutex
};

// Renames nothing: records its arguments. Accepts existing items.
class FakeRename : public FileOperation
{
public:
    explicit FakeRename(FakeFileSystem& owner)
        : FileOperation(OperationSignature::RENAME, owner)
        , m_fake(owner)
    { }
    bool accepts(const FileEntry& entry) const override { return entry.exists(); }
    void execute(const QString&, const QVariantHash& arguments, QVariantHash&) override
    {
        ++m_fake.renames;
        m_fake.lastArguments = arguments;
    }

private:
    FakeFileSystem& m_fake;
};

// Claims to open an output but gives none: a faulty operation.
class FakeForgetfulOutput : public FileOperation
{
public:
    explicit FakeForgetfulOutput(FakeFileSystem& owner)
        : FileOperation(OperationSignature::OPEN_OUTPUT, owner)
    { }
    bool accepts(const FileEntry& entry) const override { return entry.exists(); }
    void execute(const QString&, const QVariantHash&, QVariantHash&) override { }
};

inline void FakeFileSystem::declareOperations(std::vector<std::unique_ptr<FileOperation>>& list)
{
    list.push_back(std::make_unique<FakeRename>(*this));
    list.push_back(std::make_unique<FakeForgetfulOutput>(*this));
}

/// Registers the file systems as the only ones for the test's life, and forgets what the
/// resolver cached. They name no icon, so that lists showing them take the default image.
class RegisteredFileSystems
{
public:
    explicit RegisteredFileSystems(const QList<std::shared_ptr<FileSystemType>>& fileSystems)
    {
        QList<std::shared_ptr<const FileSystemDescriptor>> descriptors;
        for (const auto& fileSystem : fileSystems)
            descriptors.append(std::make_shared<const FileSystemDescriptor>(
                fileSystem->name(), fileSystem->id(), QString(), fileSystem));
        FileSystemDescriptor::replaceAll(descriptors);
        FileResolver::instance().clear();
    }
    ~RegisteredFileSystems()
    {
        FileSystemDescriptor::replaceAll({}, true);
        FileResolver::instance().clear();
    }
    RegisteredFileSystems(const RegisteredFileSystems&) = delete;
    RegisteredFileSystems& operator=(const RegisteredFileSystems&) = delete;
};

} // namespace Kelvane::Core::Testing
