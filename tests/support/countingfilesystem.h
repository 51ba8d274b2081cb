#pragma once

// A remote-like file system of the tests, in memory: it counts its questions per thread
// (the UI thread's apart), answers after a settable delay (ending early when the monitor
// says stop), and fails on demand. Registered beside the local disk by RemoteScope.

#include <core/tree/local/localfilesystemtype.h>

#include <core/services/failures/failures.h>
#include <core/services/plugin/settingsinterface.h>
#include <core/services/tasks/progressmonitor.h>
#include <core/services/vfs/bytecontent.h>
#include <core/services/vfs/fileentry.h>
#include <core/services/vfs/fileitem.h>
#include <core/services/vfs/fileresolver.h>
#include <core/services/vfs/filesystemdescriptor.h>
#include <core/services/vfs/filesystemtype.h>
#include <core/services/vfs/foldercontents.h>
#include <core/services/vfs/uithreadcheck.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QMap>
#include <QThread>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

namespace Kelvane::Testing {

class CountingFileSystem : public Core::FileSystemType
{
public:
    static constexpr const char* ID = "remote";

    CountingFileSystem()
        : Core::FileSystemType(QStringLiteral("Remote test"), QString::fromLatin1(ID))
    { }

    QString settingsFile() const override { return QString(); }
    std::unique_ptr<Core::SettingsInterface> createSettings() const override { return nullptr; }

    /// The item of a file of this file system.
    static Core::FileItem item(const QString& name)
    {
        return Core::FileItem(Core::ItemPath(QString::fromLatin1(ID) + u'|' + name));
    }
    void putFile(const QString& name, const QByteArray& bytes, qint64 time = 1000)
    {
        const std::lock_guard lock(m_mutex);
        m_files.insert(name, File {bytes, time});
    }
    /// Questions about the name fail with a CoreFailure of that message.
    void failWith(const QString& name, const QString& message)
    {
        const std::lock_guard lock(m_mutex);
        m_failures.insert(name, message);
    }

    std::shared_ptr<Core::FileEntry> stat(const QString& innerText,
                                          Core::ProgressMonitor& monitor) override
    {
        count();
        answerLater(monitor);
        const std::lock_guard lock(m_mutex);
        if (m_failures.contains(innerText))
            throw Core::CoreFailure(m_failures.value(innerText));
        const auto file = m_files.constFind(innerText);
        if (file == m_files.cend())
            return std::make_shared<Core::FileEntry>(Core::FileEntry::UNKNOWN_TIME, false, false,
                                                     0);
        // Like an object store's files, not writable unless a test says they are (it still
        // has no output for them).
        return std::make_shared<Core::FileEntry>(file->time, false, true, file->bytes.size(),
                                                 writableEntries.load());
    }
    std::shared_ptr<Core::StreamEntry> content(const QString& innerText,
                                               Core::ProgressMonitor& monitor) override
    {
        count();
        answerLater(monitor);
        File file;
        {
            const std::lock_guard lock(m_mutex);
            if (m_failures.contains(innerText))
                throw Core::CoreFailure(m_failures.value(innerText));
            file = m_files.value(innerText);
        }
        QBuffer buffer(&file.bytes);
        buffer.open(QIODevice::ReadOnly);
        return std::make_shared<Core::ByteContent>(file.time, qint32(file.bytes.size()), buffer);
    }
    std::shared_ptr<Core::FolderContents> listing(const QString& innerText,
                                                  Core::ProgressMonitor&) override
    {
        count();
        return Core::FolderContents::empty(Core::ItemPath(id() + u'|' + innerText));
    }
    bool canList() const override { return false; }
    bool canBrowse() const override { return false; }

    /// How long each question takes, in milliseconds.
    std::atomic<int> delayMs = 0;
    /// Whether entries say they are writable.
    std::atomic<bool> writableEntries = false;
    /// Questions asked on the UI thread, and on any other.
    std::atomic<int> uiThreadCalls = 0;
    std::atomic<int> workerCalls = 0;

protected:
    void declareOperations(std::vector<std::unique_ptr<Core::FileOperation>>&) override { }

private:
    struct File
    {
        QByteArray bytes;
        qint64 time = 0;
    };

    void count()
    {
        const QCoreApplication* application = QCoreApplication::instance();
        if (application && QThread::currentThread() == application->thread())
            ++uiThreadCalls;
        else
            ++workerCalls;
    }
    void answerLater(Core::ProgressMonitor& monitor) const
    {
        const auto until
            = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs.load());
        while (std::chrono::steady_clock::now() < until && monitor.shouldContinue())
            QThread::msleep(2);
    }

    std::mutex m_mutex;
    QMap<QString, File> m_files; // guarded by m_mutex
    QMap<QString, QString> m_failures; // guarded by m_mutex
};

/// The local disk and a CountingFileSystem registered for the life of a test, with the
/// check that fails a question of the UI thread to the counting one.
class RemoteScope
{
public:
    RemoteScope()
        : m_local(std::make_shared<Tree::LocalFileSystemType>())
        , m_remote(std::make_shared<CountingFileSystem>())
    {
        Core::FileSystemDescriptor::replaceAll(
            {std::make_shared<const Core::FileSystemDescriptor>(m_local->name(), m_local->id(),
                                                                QString(), m_local),
             std::make_shared<const Core::FileSystemDescriptor>(m_remote->name(), m_remote->id(),
                                                                QString(), m_remote)});
        Core::FileResolver::instance().clear();
        Core::UiThreadCheck::enable({Tree::LocalFileSystemType::ID});
    }
    ~RemoteScope()
    {
        Core::UiThreadCheck::disable();
        Core::FileSystemDescriptor::replaceAll({}, true);
        Core::FileResolver::instance().clear();
    }
    RemoteScope(const RemoteScope&) = delete;
    RemoteScope& operator=(const RemoteScope&) = delete;

    CountingFileSystem& remote() const { return *m_remote; }

private:
    std::shared_ptr<Tree::LocalFileSystemType> m_local;
    std::shared_ptr<CountingFileSystem> m_remote;
};

} // namespace Kelvane::Testing
