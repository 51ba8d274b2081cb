#include "tempfolder.h"

#include "localfiles.h"
#include "tempfile.h"

#include <core/services/corelogging.h>
#include <core/services/failures/failures.h>
#include <core/services/failures/problemhook.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QLockFile>
#include <QRandomGenerator>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Kelvane::Core {

namespace {

const QLatin1String s_runPrefix("run-");
const QLatin1String s_lockSuffix(".lock");
const QLatin1String s_notCreated("The temporary folder could not be created: ");
const QLatin1String s_notOwnLeadIn("The temporary folder '");
const QLatin1String s_notOwnTail("' is not a folder of the user's own (it is a symbolic link, a "
                                 "file or another user's folder), so it is not used.");
const QLatin1String s_attemptsLeadIn("The temporary folder took ");
const QLatin1String s_attemptsTail(" attempts to create.");
const QLatin1String s_fileNotCreated(": the temporary file could not be created (");
const QLatin1String s_noFolder("the temporary folder is not available");
const QLatin1String s_close(")");

constexpr int s_attempts = 100;
constexpr int s_nameAttempts = 100;
constexpr mode_t s_folderMode = 0700;
constexpr mode_t s_fileMode = 0600;

// A lock whose holder is alive is never taken, however old it is; a lock left by a
// process that ended is free.
std::unique_ptr<QLockFile> lockFor(const QString& folder)
{
    auto lock = std::make_unique<QLockFile>(folder + s_lockSuffix);
    lock->setStaleLockTime(0);
    return lock;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

TempFolder::TempFolder(const QString& parentPath)
    : m_parent(QDir::cleanPath(QFileInfo(parentPath).absoluteFilePath()))
{
    const QByteArray parent = QFile::encodeName(m_parent);
    int attempts = 0;
    bool created = false;
    bool refused = false;
    while (!created && !refused && attempts < s_attempts) {
        ++attempts;
        QDir().mkpath(QFileInfo(m_parent).path());
        ::mkdir(parent.constData(), s_folderMode);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (m_parentHandle < 0 && !openParent()) {
            // Something other than a folder of the user's own: trying again changes nothing.
            struct stat info
            {
            };
            refused = ::lstat(parent.constData(), &info) == 0;
            continue;
        }
        created = claimFolder();
    }
    if (attempts > 1 || !created)
        qCWarning(lcVfs).noquote() << s_attemptsLeadIn + QString::number(attempts) + s_attemptsTail;
    if (!created) {
        // The files of this folder then fail one by one, each naming its path.
        if (m_folder.isEmpty())
            m_folder = m_parent + u'/' + s_runPrefix
                + QString::number(QCoreApplication::applicationPid());
        const QString message = refused ? QString(s_notOwnLeadIn + m_parent + s_notOwnTail)
                                        : QString(s_notCreated + m_folder);
        ProblemHook::report(std::make_exception_ptr(CoreFailure(message)));
        return;
    }
    sweep();
}

TempFolder::~TempFolder()
{
    if (m_lock) {
        try {
            LocalFiles::deleteTreeAt(m_parentHandle,
                                     QFile::encodeName(QFileInfo(m_folder).fileName()), m_folder);
        } catch (const CoreFailure&) {
            // Left for the next start, which deletes it once this lock is free.
        }
        // When the parent folder went first (a test's home folder removed before the
        // process's last objects), there is no lock file left, and unlocking would only warn
        // that it found nothing to remove: the lock is kept, reachable, until the process ends.
        if (!QFileInfo::exists(m_folder + s_lockSuffix)) {
            static auto* const s_locksWithoutFile = new std::vector<std::unique_ptr<QLockFile>>;
            s_locksWithoutFile->push_back(std::move(m_lock));
        }
    }
    if (m_parentHandle >= 0)
        ::close(m_parentHandle);
}

bool TempFolder::openParent()
{
    const int handle = ::open(QFile::encodeName(m_parent).constData(),
                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0)
        return false;
    struct stat info
    {
    };
    if (::fstat(handle, &info) != 0 || info.st_uid != ::geteuid()) {
        ::close(handle);
        return false;
    }
    // The bytes of the user's items pass through here: for the user alone.
    if ((info.st_mode & 07777) != s_folderMode)
        ::fchmod(handle, s_folderMode);
    m_parentHandle = handle;
    return true;
}

bool TempFolder::claimFolder()
{
    // The lock is taken before the folder exists, so that another process's sweep never
    // sees the folder without its lock.
    const QString pid = QString::number(QCoreApplication::applicationPid());
    for (int i = 0; i < s_nameAttempts; ++i) {
        const QString name = s_runPrefix + pid + u'-'
            + QString::number(QRandomGenerator::global()->generate(), 36);
        const QString candidate = m_parent + u'/' + name;
        auto lock = lockFor(candidate);
        if (!lock->tryLock(0))
            continue;
        ::fchmodat(m_parentHandle, QFile::encodeName(name + s_lockSuffix).constData(), s_fileMode,
                   0);
        if (::mkdirat(m_parentHandle, QFile::encodeName(name).constData(), s_folderMode) == 0) {
            m_folder = candidate;
            m_lock = std::move(lock);
            return true;
        }
        if (errno != EEXIST) {
            m_folder = candidate;
            return false;
        }
    }
    return false;
}

void TempFolder::sweep()
{
    // Listed through a handle of its own: the walk must not move the parent's position.
    const int listed = ::openat(m_parentHandle, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0)
        return;
    DIR* listing = ::fdopendir(listed);
    if (!listing) {
        ::close(listed);
        return;
    }
    QList<QByteArray> locks;
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name.startsWith(s_runPrefix.data()) && name.endsWith(s_lockSuffix.data()))
            locks.append(name);
    }
    ::closedir(listing);

    const QString own = QFileInfo(m_folder).fileName();
    for (const QByteArray& lockName : std::as_const(locks)) {
        const QString lockText = QFile::decodeName(lockName);
        // A name that does not read back to its bytes is none of ours.
        if (QFile::encodeName(lockText) != lockName)
            continue;
        const QString base = lockText.chopped(s_lockSuffix.size());
        if (base == own)
            continue;
        // Only a lock file this program made: a regular file of the user's own. A link, a
        // FIFO or another user's file is left alone (and never opened).
        struct stat info
        {
        };
        if (::fstatat(m_parentHandle, lockName.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
            continue;
        const QString folder = m_parent + u'/' + base;
        auto lock = lockFor(folder);
        if (!lock->tryLock(0))
            continue;
        try {
            LocalFiles::deleteTreeAt(m_parentHandle, QFile::encodeName(base), folder);
        } catch (const CoreFailure&) {
            ProblemHook::report(std::current_exception());
        }
        lock->unlock();
    }
}

std::shared_ptr<TempFile> TempFolder::newTempFile()
{
    const std::lock_guard lock(m_mutex);
    for (;;) {
        const QString path = m_folder + u'/' + QString::number(m_counter++);
        if (!m_lock)
            throw CoreFailure(path + s_fileNotCreated + s_noFolder + s_close);
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, s_fileMode);
        if (fd >= 0) {
            ::close(fd);
            return std::make_shared<TempFile>(path);
        }
        if (errno != EEXIST)
            throw CoreFailure(path + s_fileNotCreated + systemError(errno) + s_close);
    }
}

} // namespace Kelvane::Core
