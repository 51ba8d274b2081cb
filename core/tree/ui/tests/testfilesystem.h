#pragma once

// A file system of the browser's tests and benchmarks: a table of folders and files in
// memory, listings that take a settable time (and end early when cancelled), listings and
// writes that fail on demand, and the create and write operations of a chooser.

#include <core/services/failures/failures.h>
#include <core/services/plugin/settingsinterface.h>
#include <core/services/tasks/progressmonitor.h>
#include <core/services/vfs/bytecontent.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/fileoperation.h>
#include <core/services/vfs/fileresolver.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/services/vfs/filesystemtype.h>
#include <core/services/vfs/foldercontents.h>
#include <core/services/vfs/operationsignature.h>

#include <QBuffer>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>

namespace Kelvane::Tree::Testing {

class TestFileSystem : public Core::FileSystemType
{
public:
    explicit TestFileSystem(const QString& id = QStringLiteral("test"))
        : Core::FileSystemType(id == QStringLiteral("test") ? QStringLiteral("Test disk")
                                                            : QStringLiteral("Test disk ") + id,
                               id)
    {
        putFolder(QString());
    }

    QString settingsFile() const override { return QString(); }
    std::unique_ptr<Core::SettingsInterface> createSettings() const override { return nullptr; }

    void putFolder(const QString& path)
    {
        const std::lock_guard lock(m_mutex);
        m_folders.insert(path);
    }
    void putFile(const QString& path, const QByteArray& bytes = {}, qint64 time = 1000)
    {
        const std::lock_guard lock(m_mutex);
        m_files.insert(path, File {bytes, time});
    }
    void removeFile(const QString& path)
    {
        const std::lock_guard lock(m_mutex);
        m_files.remove(path);
    }
    void removeFolder(const QString& path)
    {
        const std::lock_guard lock(m_mutex);
        m_folders.remove(path);
    }
    /// Listings of the path fail with a CoreFailure.
    void failListing(const QString& path)
    {
        const std::lock_guard lock(m_mutex);
        m_failingListings.insert(path);
    }
    /// Entries of the path fail as a remote file system's do: a CoreFailure wrapping the
    /// failure of the transfer.
    void failStat(const QString& path, const QString& reason)
    {
        const std::lock_guard lock(m_mutex);
        m_failingStats.insert(path, reason);
    }
    /// The inner texts asked for entries, in order.
    QStringList statted()
    {
        const std::lock_guard lock(m_mutex);
        return m_statted;
    }
    QByteArray bytes(const QString& path)
    {
        const std::lock_guard lock(m_mutex);
        return m_files.value(path).bytes;
    }
    bool hasFile(const QString& path)
    {
        const std::lock_guard lock(m_mutex);
        return m_files.contains(path);
    }

    std::shared_ptr<Core::FileEntry> stat(const QString& innerText, Core::ProgressMonitor&) override
    {
        ++stats;
        const std::lock_guard lock(m_mutex);
        m_statted.append(innerText);
        if (m_failingStats.contains(innerText))
            throw Core::CoreFailure(std::make_exception_ptr(
                std::runtime_error(m_failingStats[innerText].toStdString())));
        if (m_folders.contains(innerText))
            return Core::FileEntry::folder(1000, true);
        const auto file = m_files.constFind(innerText);
        if (file != m_files.cend())
            return Core::FileEntry::file(file->time, true, file->bytes.size());
        return std::make_shared<Core::FileEntry>(Core::FileEntry::UNKNOWN_TIME, false, false, 0);
    }
    std::shared_ptr<Core::StreamEntry> content(const QString& innerText,
                                               Core::ProgressMonitor&) override
    {
        File file;
        {
            const std::lock_guard lock(m_mutex);
            file = m_files.value(innerText);
        }
        QBuffer buffer(&file.bytes);
        buffer.open(QIODevice::ReadOnly);
        return std::make_shared<Core::ByteContent>(file.time, qint32(file.bytes.size()), buffer);
    }
    std::shared_ptr<Core::FolderContents> listing(const QString& innerText,
                                                  Core::ProgressMonitor& monitor) override
    {
        ++listings;
        // A slow answer that gives up once nobody waits for it.
        const auto until
            = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs.load());
        while (std::chrono::steady_clock::now() < until) {
            if (!monitor.shouldContinue()) {
                ++cancelledListings;
                return Core::FolderContents::empty(Core::ItemPath(id() + u'|' + innerText));
            }
            QThread::msleep(2);
        }
        const std::lock_guard lock(m_mutex);
        if (m_failingListings.contains(innerText))
            throw Core::CoreFailure(innerText + QStringLiteral(": permission denied"));
        QStringList folders;
        QStringList files;
        const QString prefix = innerText.isEmpty() ? innerText : innerText + u'/';
        auto direct = [&](const QString& path, QString& name) {
            if (!path.startsWith(prefix) || path == innerText)
                return false;
            name = path.mid(prefix.size());
            return !name.isEmpty() && !name.contains(u'/');
        };
        QString name;
        for (const QString& path : m_folders) {
            if (direct(path, name))
                folders.append(name);
        }
        for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
            if (direct(it.key(), name))
                files.append(name);
        }
        folders.sort();
        files.sort();
        return std::make_shared<Core::FolderContents>(1000, folders, files);
    }
    bool canList() const override { return true; }
    bool canBrowse() const override { return true; }

    /// Every listing waits this long (milliseconds) before it answers.
    std::atomic<int> delayMs = 0;
    /// Writes fail (as on a full disk) once this many bytes were written; -1 never.
    std::atomic<qint64> writeLimit = -1;
    /// A write that finds this many bytes written already waits until releaseWrites is
    /// set, and says so in writesHeld; -1 never. A slow disk, seen mid-copy.
    std::atomic<qint64> holdWritesAt = -1;
    std::atomic<bool> writesHeld = false;
    std::atomic<bool> releaseWrites = false;
    std::atomic<int> stats = 0;
    std::atomic<int> listings = 0;
    std::atomic<int> cancelledListings = 0;
    std::atomic<int> creates = 0;

protected:
    void declareOperations(std::vector<std::unique_ptr<Core::FileOperation>>& list) override;

private:
    friend class TestCreateFile;
    friend class TestOutput;
    struct File
    {
        QByteArray bytes;
        qint64 time = 1000;
    };
    std::mutex m_mutex;
    QSet<QString> m_folders; // guarded by m_mutex
    QMap<QString, File> m_files; // guarded by m_mutex
    QSet<QString> m_failingListings; // guarded by m_mutex
    QHash<QString, QString> m_failingStats; // guarded by m_mutex
    QStringList m_statted; // guarded by m_mutex
};

/// Makes an empty file in a folder; an existing item of that name is left alone.
class TestCreateFile : public Core::FileOperation
{
public:
    explicit TestCreateFile(TestFileSystem& owner)
        : Core::FileOperation(Core::OperationSignature::CREATE_FILE, owner)
        , m_fs(owner)
    { }
    bool accepts(const Core::FileEntry& entry) const override { return entry.isFolder(); }
    void execute(const QString& innerText, const QVariantHash& arguments, QVariantHash&) override
    {
        const QString name = arguments.value(Core::OperationSignature::NAME_KEY).toString();
        const QString path = innerText.isEmpty() ? name : innerText + u'/' + name;
        ++m_fs.creates;
        const std::lock_guard lock(m_fs.m_mutex);
        if (!m_fs.m_files.contains(path) && !m_fs.m_folders.contains(path))
            m_fs.m_files.insert(path, TestFileSystem::File {});
    }

private:
    TestFileSystem& m_fs;
};

/// A write that replaces the file's bytes only when it is closed, and fails past the file
/// system's write limit.
class TestOutputDevice : public QIODevice
{
public:
    TestOutputDevice(TestFileSystem& fs, QString path,
                     std::function<void(const QByteArray&)> commit)
        : m_fs(fs)
        , m_path(std::move(path))
        , m_commit(std::move(commit))
    {
        open(QIODevice::WriteOnly);
    }
    void close() override
    {
        if (isOpen() && !m_failed)
            m_commit(m_bytes);
        QIODevice::close();
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        const qint64 limit = m_fs.writeLimit.load();
        if (limit >= 0 && m_bytes.size() + size > limit) {
            m_failed = true;
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        const qint64 holdAt = m_fs.holdWritesAt.load();
        if (holdAt >= 0 && m_bytes.size() >= holdAt) {
            m_fs.writesHeld = true;
            while (!m_fs.releaseWrites)
                QThread::msleep(2);
        }
        m_bytes.append(data, size);
        return size;
    }

private:
    TestFileSystem& m_fs;
    QString m_path;
    std::function<void(const QByteArray&)> m_commit;
    QByteArray m_bytes;
    bool m_failed = false;
};

class TestOutput : public Core::FileOperation
{
public:
    explicit TestOutput(TestFileSystem& owner)
        : Core::FileOperation(Core::OperationSignature::OPEN_OUTPUT, owner)
        , m_fs(owner)
    { }
    bool accepts(const Core::FileEntry& entry) const override { return entry.exists(); }
    void execute(const QString& innerText, const QVariantHash&, QVariantHash& results) override
    {
        TestFileSystem& fs = m_fs;
        const QString path = innerText;
        std::shared_ptr<QIODevice> output = std::make_shared<TestOutputDevice>(
            fs, path, [&fs, path](const QByteArray& bytes) { fs.putFile(path, bytes); });
        results.insert(Core::OperationSignature::OUTPUT_KEY, QVariant::fromValue(output));
    }

private:
    TestFileSystem& m_fs;
};

/// Deletes a file.
class TestDelete : public Core::FileOperation
{
public:
    explicit TestDelete(TestFileSystem& owner)
        : Core::FileOperation(Core::OperationSignature::DELETE, owner)
        , m_fs(owner)
    { }
    bool accepts(const Core::FileEntry& entry) const override { return entry.exists(); }
    void execute(const QString& innerText, const QVariantHash&, QVariantHash&) override
    {
        m_fs.removeFile(innerText);
    }

private:
    TestFileSystem& m_fs;
};

inline void
TestFileSystem::declareOperations(std::vector<std::unique_ptr<Core::FileOperation>>& list)
{
    list.push_back(std::make_unique<TestDelete>(*this));
    list.push_back(std::make_unique<TestCreateFile>(*this));
    list.push_back(std::make_unique<TestOutput>(*this));
}

/// Registers the file systems as the only ones for the scope's life.
class FileSystemsScope
{
public:
    /// The icon paths of the descriptors: the local disk's own, and one image for the
    /// test's file systems.
    static constexpr const char* LOCAL_ICON = "kelvane.core/icons/localdisk.png";
    static constexpr const char* TEST_ICON = "kelvane.test/icons/testfs.png";

    static QString iconOf(const Core::FileSystemType& fileSystem)
    {
        return QString::fromLatin1(fileSystem.id() == QLatin1String("local") ? LOCAL_ICON
                                                                             : TEST_ICON);
    }

    explicit FileSystemsScope(const QList<std::shared_ptr<Core::FileSystemType>>& fileSystems)
    {
        QList<std::shared_ptr<const Core::FileSystemDescriptor>> descriptors;
        for (const auto& fileSystem : fileSystems)
            descriptors.append(std::make_shared<const Core::FileSystemDescriptor>(
                fileSystem->name(), fileSystem->id(), iconOf(*fileSystem), fileSystem));
        Core::FileSystemDescriptor::replaceAll(descriptors);
        Core::FileResolver::instance().clear();
    }
    ~FileSystemsScope()
    {
        Core::FileSystemDescriptor::replaceAll({}, true);
        Core::FileResolver::instance().clear();
    }
    FileSystemsScope(const FileSystemsScope&) = delete;
    FileSystemsScope& operator=(const FileSystemsScope&) = delete;
};

} // namespace Kelvane::Tree::Testing
