#pragma once

#include <core/services/services_export.h>

#include <QString>

#include <memory>
#include <mutex>

class QLockFile;

namespace Kelvane::Core {

class TempFile;

/// The process's own temporary folder. Every process that runs has one folder inside a
/// shared parent, guarded by a lock file it holds while it runs; a new one deletes the
/// folders whose lock is free (left by processes that ended), never a running
/// process's. It hands out numbered files 0, 1, 2, … Any thread.
///
/// The parent must be a real folder of the user's own (mode 0700, tightened when looser):
/// one replaced by a symbolic link, or owned by someone else, is reported and not used.
/// The start-up sweep works on the parent's open handle, never following a link, and
/// deletes only the folders of its own lock files (regular files of the user's, mode
/// 0600), each with its lock file; nothing else in the parent is touched.
class KELVANE_CORE_SERVICES_EXPORT TempFolder
{
public:
    /// Prepares the parent folder `parentPath` and makes this process's folder in it. A
    /// folder that can't be made or used is reported through ProblemHook, naming it; the
    /// object is made all the same and its files fail when they are created.
    explicit TempFolder(const QString& parentPath);
    /// Deletes this process's folder and releases its lock.
    virtual ~TempFolder();

    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    /// This process's folder.
    QString folder() const { return m_folder; }

    /// A new empty file named by the next number. A name that exists already is left
    /// alone and the next number tried, so two callers never share a file. Throws
    /// CoreFailure naming the file when it can't be made.
    virtual std::shared_ptr<TempFile> newTempFile();

private:
    bool openParent();
    void sweep();
    bool claimFolder();

    QString m_parent;
    int m_parentHandle = -1; // the parent folder, open for the process's life
    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    std::mutex m_mutex;
    qint32 m_counter = 0; // guarded by m_mutex
};

} // namespace Kelvane::Core
